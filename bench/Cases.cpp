/*
 * Turns the command line of a case process into a call. FindCase looks the name up in a fixed
 * table, and the function it returns reads its parameters by position through Param and Number. A
 * missing parameter or an unknown name raises, which main prints before it exits with 1.
 */
#include "Cases.h"

#include "Tables.h"

#include <QApplication>

#include <map>
#include <stdexcept>

const std::string& TCaseArgs::Param(std::size_t index) const {
    // Positions count from 0 here but from 1 in the message: a missing Params[1] is reported as
    // parameter 2.
    if (index >= Params.size())
        throw std::runtime_error("the case lacks its parameter " + std::to_string(index + 1));
    return Params[index];
}

long long TCaseArgs::Number(std::size_t index) const {
    return std::stoll(Param(index));
}

void MakeSqliteTable(TCaseArgs& args) {
    EnsureSqliteTable(args.Param(0), args.Number(1));
}

void MakeSqlFile(TCaseArgs& args) {
    EnsureSqlFile(args.Param(0), args.Number(1));
}

// The mere presence of a third parameter sets the flag; its text is not looked at.
void MakeScript(TCaseArgs& args) {
    EnsureScript(args.Param(0), args.Number(1), args.Params.size() > 2);
}

// Without a parameter no Qt object is made, so the two forms differ by the cost of starting a
// QApplication.
void Idle(TCaseArgs& args) {
    if (!args.Params.empty()) {
        QApplication application(args.argc, args.argv);
        QApplication::processEvents();
    }
}

TCase FindCase(const std::string& name) {
    // Built on the first call; a new case needs its entry here as well as its declaration in
    // Cases.h.
    static const std::map<std::string, TCase> cases = {
        {"grid-first", GridFirstBlock},
        {"grid-scroll", GridScroll},
        {"sqlite-first", SqliteFirstBlock},
        {"sqlite-scroll", SqliteScroll},
        {"pg-first", PostgresFirstBlock},
        {"pg-scroll", PostgresScroll},
        {"odbc-first", OdbcFirstBlock},
        {"odbc-scroll", OdbcScroll},
        {"mariadb-first", MariaDbFirstBlock},
        {"mariadb-scroll", MariaDbScroll},
        {"start-log", StartLog},
        {"start-up", StartUp},
        {"start-up-qt", StartUpQt},
        {"load-sql", LoadSql},
        {"load-sql-qt", LoadSqlQt},
        {"type-at-end", TypeAtEnd},
        {"history", History},
        {"grid-copy", GridCopy},
        {"sqlite-copy", SqliteCopy},
        {"grid-csv", GridCsv},
        {"sqlite3-csv", Sqlite3Csv},
        {"script-start", ScriptStart},
        {"file-start", FileStart},
        {"script-open", ScriptOpen},
        {"raw-sqlite-script", RawSqliteScript},
        {"shell-script", ShellScript},
        {"make-table", MakeSqliteTable},
        {"make-script", MakeScript},
        {"make-sql-file", MakeSqlFile},
        {"idle", Idle},
    };
    const auto found = cases.find(name);
    if (found == cases.end())
        throw std::runtime_error("no case '" + name + "'");
    return found->second;
}
