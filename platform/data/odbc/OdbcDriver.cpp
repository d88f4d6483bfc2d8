#include "OdbcDriver.h"

#include "DatabaseError.h"
#include "OdbcConnection.h"
#include "OdbcEngine.h"
#include "OdbcErrors.h"
#include "OdbcText.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {
// Overwrites a copy of the connection string once the driver has it: it holds the password.
template <typename T> class TWiped {
public:
    explicit TWiped(T& secret) : secret_(secret) {}
    ~TWiped() { explicit_bzero(secret_.data(), secret_.size() * sizeof(secret_[0])); }
    TWiped(const TWiped&) = delete;
    TWiped& operator=(const TWiped&) = delete;

private:
    T& secret_;
};

// A value with a character of the string's syntax goes in braces, a '}' in it doubled; a plain
// one stays bare, since some drivers (psqlODBC for UID) keep the braces of a plain value.
bool NeedsBraces(const std::string& value) {
    return value.find_first_of(";{}=") != std::string::npos ||
           (!value.empty() && (value.front() == ' ' || value.back() == ' '));
}

void AppendValue(std::string& text, const std::string& value) {
    if (!NeedsBraces(value)) {
        text += value;
        return;
    }
    text += '{';
    for (char c : value) {
        text += c;
        if (c == '}')
            text += '}';
    }
    text += '}';
}

std::size_t ValueSize(const std::string& value) {
    return value.size() + static_cast<std::size_t>(std::count(value.begin(), value.end(), '}')) + 2;
}

// The whole string is reserved at once, so no shorter copy of the password is left in memory.
void BuildConnectString(std::string& text, std::string connect, const std::string& userName,
                        const std::string& password) {
    while (!connect.empty() && (connect.back() == ';' || connect.back() == ' '))
        connect.pop_back();
    text.reserve(connect.size() + 10 + ValueSize(userName) + ValueSize(password));
    text += connect;
    text += ";UID=";
    AppendValue(text, userName);
    text += ";PWD=";
    AppendValue(text, password);
}

// The value of the string's attribute `name` (of six letters or fewer), empty where it has none.
std::string ConnectValue(const std::string& connect, const std::string& name) {
    std::size_t pos = 0;
    while (pos < connect.size()) {
        const std::size_t equals = connect.find('=', pos);
        if (equals == std::string::npos)
            break;
        std::string key = connect.substr(pos, equals - pos);
        std::erase(key, ' ');
        std::string value;
        pos = equals + 1;
        if (pos < connect.size() && connect[pos] == '{') {
            for (++pos; pos < connect.size(); ++pos) {
                if (connect[pos] == '}' && (pos + 1 >= connect.size() || connect[pos + 1] != '}'))
                    break;
                value += connect[pos];
                pos += connect[pos] == '}' ? 1 : 0;
            }
            pos = connect.find(';', pos);
        } else {
            const std::size_t end = connect.find(';', pos);
            value = connect.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end;
        }
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
        pos = pos == std::string::npos ? connect.size() : pos + 1;
    }
    return {};
}

TOdbcEnvHandle NewEnvironment() {
    SQLHANDLE env = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDatabaseError("The ODBC driver manager (unixODBC) cannot be started");
    TOdbcEnvHandle handle(env);
    const SQLRETURN rc =
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(rc))
        throw DiagnosticError(SQL_HANDLE_ENV, env);
    return handle;
}
} // namespace

const TSqlDialect& TOdbcDriver::Dialect(const TAliasDef& alias) const {
    // The DRIVER attribute ("MariaDB Unicode"); empty for a string that names a data source.
    return *OdbcEngine(ConnectValue(alias.Key("CONNECT"), "DRIVER")).Dialect;
}

bool TOdbcDriver::TakesUserName(const TAliasDef& alias) const {
    return !alias.Key("USER NAME").empty();
}

std::unique_ptr<TDriverConnection> TOdbcDriver::Connect(const TAliasDef& alias,
                                                        const std::string& userName,
                                                        const std::string& password,
                                                        const TCancelSignal&) const {
    const std::string connect = alias.Key("CONNECT");
    if (connect.empty())
        throw EDatabaseError("Alias '" + alias.Name +
                             "' has no CONNECT key with its ODBC connection string");
    TOdbcEnvHandle env = NewEnvironment();
    SQLHANDLE raw = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env.get(), &raw)))
        throw DiagnosticError(SQL_HANDLE_ENV, env.get());
    TOdbcDbcHandle dbc(raw);

    std::string text;
    const TWiped wipeText(text);
    if (TakesUserName(alias))
        BuildConnectString(text, connect, userName, password);
    else
        text = connect;
    std::vector<SQLWCHAR> wide = ToWide(text);
    const TWiped wipeWide(wide);
    // A driver that cannot bound its connect says so here and connects unbounded: what it offers.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(alias.ConnectTimeout())),
                      0);
    const SQLRETURN rc = SQLDriverConnectW(dbc.get(), nullptr, wide.data(), SQL_NTS, nullptr, 0,
                                           nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        throw DiagnosticError(SQL_HANDLE_DBC, dbc.get());
    return std::make_unique<TOdbcConnection>(
        std::move(env), std::move(dbc),
        TOdbcSession{alias.Flag("READ ONLY"), ConnectValue(connect, "PORT")});
}
