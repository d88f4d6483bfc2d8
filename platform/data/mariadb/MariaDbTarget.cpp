/*
 * Turns an alias's keys into a connect target and puts that target on a client handle. The alias
 * is read once, its server list split into nodes and its TLS keys checked, so that a bad value is
 * refused before a handle is touched. The options are applied separately, from the finished target
 * alone, which lets the same target serve more than one handle.
 */
#include "MariaDbTarget.h"

#include "DatabaseError.h"
#include "Strings.h"

#include <charconv>
#include <string_view>

namespace {
[[noreturn]] void Refuse(const TAliasDef& alias, const std::string& key, const std::string& why) {
    throw EDatabaseError("Alias '" + alias.Name + "': " + key + " " + why);
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    // Text of blanks alone gives an empty view; past this check the search from the end must find
    // a character too.
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") + 1 - begin);
}

// "host", "host:port", or "[v6 address]:port".
TMariaDbNode NodeOf(const TAliasDef& alias, std::string_view text) {
    TMariaDbNode node;
    // The closing bracket ends a v6 address, whose own colons must not be taken for the one before
    // the port.
    const std::size_t bracket = text.starts_with('[') ? text.find(']') : std::string_view::npos;
    const std::size_t colon = text.rfind(':');
    // After a bracket the last colon counts only directly behind it; without one it must be the
    // sole colon. So "[::1]:3307" has its bracket at 4 and its colon at 5, giving host ::1 and
    // port 3307, while a bare "::1" has two colons and is a host whole.
    const bool hasPort =
        colon != std::string_view::npos &&
        (bracket != std::string_view::npos ? colon == bracket + 1 : text.find(':') == colon);
    const std::string_view host = hasPort ? text.substr(0, colon) : text;
    node.Host = std::string(bracket != std::string_view::npos ? host.substr(1, bracket - 1) : host);
    // Without a port the node keeps its default, 3306.
    if (hasPort) {
        const std::string_view port = text.substr(colon + 1);
        const auto [end, failed] =
            std::from_chars(port.data(), port.data() + port.size(), node.Port);
        // The conversion stops at the first character that is no digit, so "3306x" is caught by
        // the end check; "host:" with nothing after the colon, or a number too large for the type,
        // sets the error code.
        if (failed != std::errc() || end != port.data() + port.size() || node.Port == 0 ||
            node.Port > 65535)
            Refuse(alias, "SERVER",
                   "names a port that is not a number from 1 to 65535: " + std::string(text));
    }
    if (node.Host.empty())
        Refuse(alias, "SERVER", "names a server without a host: '" + std::string(text) + "'");
    return node;
}

std::vector<TMariaDbNode> NodesOf(const TAliasDef& alias) {
    const std::string servers = alias.Key("SERVER");
    if (Trimmed(servers).empty())
        Refuse(alias, "SERVER", "is missing: it names the server as host:port");
    std::vector<TMariaDbNode> nodes;
    // The bound is inclusive so that a trailing comma yields one more, empty entry, which NodeOf
    // refuses. For "a:1,b" begin goes 0, 4, 6 and the loop ends past the length of 5.
    for (std::size_t begin = 0; begin <= servers.size();) {
        const std::size_t end = std::min(servers.find(',', begin), servers.size());
        nodes.push_back(
            NodeOf(alias, Trimmed(std::string_view(servers).substr(begin, end - begin))));
        begin = end + 1;
    }
    return nodes;
}

void ReadTlsMode(const TAliasDef& alias, TMariaDbTarget& target) {
    const std::string mode = alias.Key("SSL MODE");
    // Both flags stay false here, so the connect neither enforces TLS nor asks for a check of the
    // server.
    if (mode.empty() || SameText(mode, "DISABLED"))
        return;
    target.RequireTls = SameText(mode, "REQUIRED") || SameText(mode, "VERIFY_CA") ||
                        SameText(mode, "VERIFY_IDENTITY");
    if (!target.RequireTls)
        Refuse(alias, "SSL MODE",
               "is '" + mode + "'; it takes DISABLED, REQUIRED, VERIFY_CA or VERIFY_IDENTITY");
    // The library checks the certificate and the host's name together.
    target.VerifyServer = !SameText(mode, "REQUIRED");
}
} // namespace

TMariaDbTarget MariaDbTarget(const TAliasDef& alias) {
    TMariaDbTarget target;
    target.Alias = alias.Name;
    target.Nodes = NodesOf(alias);
    target.Database = alias.Key("DATABASE");
    target.TimeoutSeconds = alias.ConnectTimeout();
    target.ReadOnly = alias.Flag("READ ONLY");
    ReadTlsMode(alias, target);
    static const std::pair<const char*, mysql_option> files[] = {
        {"SSL CA", MYSQL_OPT_SSL_CA},           {"SSL CAPATH", MYSQL_OPT_SSL_CAPATH},
        {"SSL CERT", MYSQL_OPT_SSL_CERT},       {"SSL KEY", MYSQL_OPT_SSL_KEY},
        {"SSL CIPHER", MYSQL_OPT_SSL_CIPHER},   {"SSL CRL", MYSQL_OPT_SSL_CRL},
        {"SSL CRLPATH", MYSQL_OPT_SSL_CRLPATH}, {"TLS VERSION", MARIADB_OPT_TLS_VERSION}};
    // Keys left out are skipped, so the library's own defaults hold for them.
    for (const auto& [key, option] : files)
        if (const std::string value = alias.Key(key); !value.empty())
            target.TlsFiles.emplace_back(option, value);
    // Just a written DISABLED clashes with TLS files; with the mode left out they are accepted and
    // passed on.
    if (SameText(alias.Key("SSL MODE"), "DISABLED") && !target.TlsFiles.empty())
        Refuse(alias, "SSL MODE", "is DISABLED, yet the alias names TLS files");
    return target;
}

void SetTargetOptions(MYSQL* mysql, const TMariaDbTarget& target) {
    const my_bool on = 1;
    if (target.RequireTls)
        mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    if (target.VerifyServer)
        mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    for (const auto& [option, value] : target.TlsFiles)
        mysql_optionsv(mysql, option, value.c_str());
    const unsigned int seconds = static_cast<unsigned int>(target.TimeoutSeconds);
    // Zero sets no limit here and leaves the library's default in force.
    if (seconds > 0)
        mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
    // Four-byte UTF-8 characters need utf8mb4; the server's older three-byte set cannot carry
    // them.
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
}
