#include "SqlScan.h"

#include <cctype>

namespace {
bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Index just past the quoted text that starts at i (a doubled quote stays inside).
std::size_t SkipQuoted(const std::string& sql, std::size_t i) {
    const char quote = sql[i];
    for (++i; i < sql.size(); ++i) {
        if (sql[i] != quote)
            continue;
        if (i + 1 < sql.size() && sql[i + 1] == quote)
            ++i;
        else
            return i + 1;
    }
    return sql.size();
}

// The "$tag$" that opens a dollar-quoted string at i (tag empty or a name), or "" when none does.
std::string DollarTag(const std::string& sql, std::size_t i) {
    if (sql[i] != '$' || (i > 0 && IsNameChar(sql[i - 1])))
        return {};
    std::size_t end = i + 1;
    while (end < sql.size() && IsNameChar(sql[end]) &&
           !(end == i + 1 && std::isdigit(static_cast<unsigned char>(sql[end]))))
        ++end;
    return end < sql.size() && sql[end] == '$' ? sql.substr(i, end - i + 1) : std::string();
}

std::size_t SkipComment(const std::string& sql, std::size_t i) {
    if (sql.compare(i, 2, "--") == 0) {
        const auto end = sql.find('\n', i);
        return end == std::string::npos ? sql.size() : end + 1;
    }
    const auto end = sql.find("*/", i + 2);
    return end == std::string::npos ? sql.size() : end + 2;
}
} // namespace

TSqlScan ScanSql(const std::string& sql) {
    TSqlScan scan;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (sql.compare(i, 2, "--") == 0 || sql.compare(i, 2, "/*") == 0) {
            i = SkipComment(sql, i);
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == ';') {
            ++i;
        } else if (c == '\'' || c == '"') {
            scan.HasStatement = true;
            i = SkipQuoted(sql, i);
        } else if (const std::string tag = DollarTag(sql, i); !tag.empty()) {
            scan.HasStatement = true;
            const auto end = sql.find(tag, i + tag.size());
            i = end == std::string::npos ? sql.size() : end + tag.size();
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            scan.HasStatement = true;
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
            scan.HasStatement = true;
            std::size_t end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
                ++end;
            scan.Params.push_back(sql.substr(i + 1, end - i - 1));
            i = end;
        } else {
            scan.HasStatement = true;
            ++i;
        }
    }
    return scan;
}
