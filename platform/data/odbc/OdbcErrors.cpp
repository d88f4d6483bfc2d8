/*
 * Reads the diagnostic records ODBC keeps on a handle into one EDatabaseError, and sorts such
 * errors by SQLSTATE. The sorting looks only at the engine code, which comes from the first
 * record, so later records add text but do not change how a failure is classed. The next ODBC call
 * on a handle may replace its records, so they must be read straight after the call that failed.
 */
#include "OdbcErrors.h"

#include "OdbcText.h"

#include <sqlext.h>

namespace {
// "[unixODBC][Driver Manager]text" and "[FreeTDS][SQL Server]text" name who spoke, which the
// layer's other drivers never show: the text alone is what the user can act on.
std::string WithoutComponents(std::string text) {
    // For "[unixODBC][Driver Manager]text" start moves from 0 to 10 to 26; a bracket left unclosed
    // is kept as text.
    std::size_t start = 0;
    while (start < text.size() && text[start] == '[') {
        const std::size_t close = text.find(']', start);
        if (close == std::string::npos)
            break;
        start = close + 1;
    }
    while (start < text.size() && text[start] == ' ')
        ++start;
    text.erase(0, start);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

EDatabaseError DiagnosticError(SQLSMALLINT type, SQLHANDLE handle) {
    std::string message;
    std::string firstState;
    // Records are numbered from 1, and the first number that cannot be read ends the loop.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[SQL_MAX_MESSAGE_LENGTH * 2] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text,
                                            static_cast<SQLSMALLINT>(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        const std::string line = WithoutComponents(BufferText(text, std::size(text)));
        if (record == 1)
            firstState = BufferText(state, 5);
        // A line the message already contains, even inside a longer one, is not added again.
        if (!line.empty() && message.find(line) == std::string::npos)
            message += (message.empty() ? "" : "\n") + line;
    }
    if (message.empty())
        message = "The ODBC driver reported a failure but gave no diagnostic";
    return EDatabaseError(message, firstState);
}

bool IsConnectionLoss(const EDatabaseError& error) {
    return error.EngineCode().starts_with("08");
}

bool LacksAttribute(const EDatabaseError& error) {
    return error.EngineCode() == "HY092" || error.EngineCode() == "HYC00";
}

bool LacksFunction(const EDatabaseError& error) {
    return error.EngineCode() == "IM001";
}

bool LacksInformation(const EDatabaseError& error) {
    return error.EngineCode() == "HY096" || error.EngineCode() == "HYC00";
}

// Record 0 is the header, which holds the number of records; asking for it leaves them in place.
bool HasDiagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    SQLINTEGER records = 0;
    return SQL_SUCCEEDED(
               SQLGetDiagFieldW(type, handle, 0, SQL_DIAG_NUMBER, &records, 0, nullptr)) &&
           records > 0;
}
