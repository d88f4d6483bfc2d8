#include "DatabaseError.h"
#include "SqlScan.h"
#include "StatementCutsCheck.h"
#include "odbc/OdbcEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {
// A part as a reader of the script sees it: its own text, the line it starts on, the statements
// before it and in it, how often it runs, and the COPY data after it with their first line.
struct TPartSeen {
    std::string text;
    int line;
    int before;
    int statements;
    int runs = 1;
    std::optional<std::string> rows = std::nullopt;
    int rowsLine = 0;
    bool operator==(const TPartSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPartSeen& part) {
    return out << "{\"" << part.text << "\", line " << part.line << ", " << part.before << "+"
               << part.statements << " x" << part.runs << ", rows "
               << (part.rows ? "\"" + *part.rows + "\"" : "none") << " on " << part.rowsLine << "}";
}

// The parts as a reader of the text sees them.
std::vector<TPartSeen> Seen(const std::string& sql, const std::vector<TScriptPart>& parts) {
    std::vector<TPartSeen> seen;
    for (const TScriptPart& part : parts) {
        seen.push_back({sql.substr(part.Begin, part.End - part.Begin), part.Line,
                        part.StatementsBefore, part.Statements, part.Runs});
        if (part.Copy) {
            seen.back().rows = sql.substr(part.Copy->Begin, part.Copy->End - part.Copy->Begin);
            seen.back().rowsLine = part.Copy->Line;
        }
    }
    return seen;
}

// Each part's statements as the runner gets them.
void ExpectStatementsCut(std::string_view sql, const std::vector<TScriptPart>& parts,
                         const TSqlDialect& dialect) {
    for (const TScriptPart& part : parts) {
        const std::string_view text = sql.substr(part.Begin, part.End - part.Begin);
        EXPECT_TRUE(CutAsSplit(text, part, dialect)) << text;
    }
}

std::vector<TPartSeen> PartsOf(const std::string& sql, const TSqlDialect& dialect) {
    const std::vector<TScriptPart> parts = ScanSql(sql, dialect).Parts;
    ExpectStatementsCut(sql, parts, dialect);
    return Seen(sql, parts);
}

struct TScriptCase {
    std::string sql;
    std::vector<TPartSeen> parts;
};

void ExpectParts(const std::vector<TScriptCase>& cases, const TSqlDialect& dialect) {
    for (const TScriptCase& c : cases)
        EXPECT_EQ(PartsOf(c.sql, dialect), c.parts) << c.sql;
}

std::string RefusalOf(const std::string& sql, const TSqlDialect& dialect) {
    try {
        ScanSql(sql, dialect);
    } catch (const EDatabaseError& error) {
        return error.Message();
    }
    ADD_FAILURE() << "not refused: " << sql;
    return {};
}
} // namespace

// As sqlcmd and this program's modification log write them, in every dialect.
TEST(ScriptParts, LinesGoEndBatchesThatRunAsTextsOfTheirOwn) {
    const std::vector<TScriptCase> cases = {
        {"select 1; select 2", {{"select 1; select 2", 1, 0, 2}}},
        {"create table t(x);\nGO\ninsert into t values (1)\nGo\n",
         {{"create table t(x);", 1, 0, 1}, {"insert into t values (1)", 3, 1, 1}}},
        {"a;\n  go 3  -- three times\r\nb;\ngO\n\nGO\n", {{"a;", 1, 0, 1, 3}, {"b;", 3, 3, 1}}},
        {"GO\nselect 1\nGO 2", {{"select 1", 2, 0, 1, 2}}},
        // Not a line of its own, a word of a statement, or not a count above 0: SQL.
        {"select 1 go\nselect go from t\nGO 0\nGOTO x\ngo x",
         {{"select 1 go\nselect go from t\nGO "
           "0\nGOTO x\ngo x",
           1, 0, 1}}},
        {"select 'a\nGO\nb';\n/*\nGO\n*/ select 2",
         {{"select 'a\nGO\nb';\n/*\nGO\n*/ select 2", 1, 0, 2}}},
    };
    ExpectParts(cases, SqliteDialect());
    ExpectParts(cases, PostgresDialect());
    ExpectParts({{"select $$\nGO\n$$;\nGO\nselect 2",
                  {{"select $$\nGO\n$$;", 1, 0, 1}, {"select 2", 5, 1, 1}}}},
                PostgresDialect());
}

// Each run of a batch "GO n" repeats is counted apart, as the progress shows them: sqlcmd runs
// "a; b; GO 2; c" as five statements.
TEST(ScriptParts, ARepeatedBatchCountsEveryRun) {
    const struct {
        std::string sql;
        int statements;
    } cases[] = {
        {"a;\nb;\nGO 2\nc;", 5},
        {"a;\nGO 3\n", 3},
        {"a;\nGO\nb; c;\nGO 2\nd", 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanSql(c.sql, SqliteDialect()).Statements, c.statements) << c.sql;
    }
}

TEST(ScriptParts, PsqlsRestrictLinesPassAndCopyDataFollowTheirCopy) {
    ExpectParts(
        {
            {"-- dump\n\\restrict Ab1\n\nSET x = 1;\n\\unrestrict Ab1\n",
             {{"\nSET x = 1;", 3, 0, 1}}},
            {"COPY public.t (a, b) FROM stdin;\n1\t'x;\n\\N\tGO\n\\.\nselect 1;",
             {{"COPY public.t (a, b) FROM stdin;", 1, 0, 1, 1, "1\t'x;\n\\N\tGO\n", 2},
              {"select 1;", 5, 1, 1}}},
            {"create table t(a int);\ncopy t from STDIN with (format text);  \r\n\\.\r\n"
             "copy t from stdin;\n7\n",
             {{"create table t(a int);\ncopy t from STDIN with (format text);", 1, 0, 2, 1, "", 3},
              {"copy t from stdin;", 4, 2, 1, 1, "7\n", 5}}},
            // Not from the client: the server's own file, or the client's at the text's end.
            {"copy t from '/tmp/f';\nselect 1; copy t to stdout; copy t from stdin",
             {{"copy t from '/tmp/f';\nselect 1; copy t to stdout; copy t from stdin", 1, 0, 4}}},
        },
        PostgresDialect());
}

TEST(ScriptParts, PsqlCommandsThatOnlyPsqlRunsAreRefusedWithTheirLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"create table a(x int);\n\\connect other\n", "Line 2 holds psql's command \\connect"},
        {"select 1;\n\n  \\! rm -rf /tmp/x\n", "Line 3 holds psql's command \\!"},
        {"\\i other.sql", "Line 1 holds psql's command \\i"},
        {"select 1 \\gset\n", "Line 1 holds psql's command \\gset"},
        {"select 1;\n\\encoding\n", "Line 2 holds psql's command \\encoding"},
        {"\\restrict A\n\\set ON_ERROR_STOP on\n\\unrestrict A",
         "Line 2 holds psql's command \\set"},
        {"\\restrict A\nselect 1;\n\\unrestrict B\n",
         "Line 3 holds psql's command \\unrestrict with a key that no \\restrict before it gave"},
        {"copy t from stdin; select 1;\n1\n\\.\n", "Line 1: the data of a COPY … FROM STDIN start "
                                                   "on the line after it"},
    };
    for (const auto& [sql, start] : cases)
        EXPECT_TRUE(RefusalOf(sql, PostgresDialect()).starts_with(start))
            << sql << "\n"
            << RefusalOf(sql, PostgresDialect());
    EXPECT_NE(RefusalOf("\\connect x", PostgresDialect()).find("none of the text was run"),
              std::string::npos);
    // Only psql's scripts hold its commands; elsewhere a backslash is the engine's to judge.
    EXPECT_EQ(ScanSql("select 1 \\connect x", SqliteDialect()).Statements, 1);
    EXPECT_EQ(ScanSql("select E'\\\\connect', '\\i'", PostgresDialect()).Statements, 1);
}

TEST(ScriptParts, TheMariaDbClientsDelimiterLinesMakeEachRoutineOneStatement) {
    const TSqlDialect& mariaDb = *OdbcEngine("MariaDB").Dialect;
    ExpectParts(
        {
            {"/*M!999999\\- enable the sandbox mode */ \n/*!40101 SET NAMES utf8mb4 */;\n",
             {{"/*!40101 SET NAMES utf8mb4 */;\n", 2, 0, 1}}},
            {"select 1;\nDELIMITER ;;\ncreate trigger t before insert on a for each row begin\n"
             "  set new.x = ';;'; set new.y = 2;\nend ;;\n/*!50003 CREATE*/ /*!50003 PROCEDURE p()"
             " BEGIN SELECT 1; END */;;\ndelimiter ;\nselect 2; select 3",
             {{"select 1;", 1, 0, 1},
              {"create trigger t before insert on a for each row begin\n"
               "  set new.x = ';;'; set new.y = 2;\nend ",
               3, 1, 1},
              {"\n/*!50003 CREATE*/ /*!50003 PROCEDURE p() BEGIN SELECT 1; END */", 5, 2, 1},
              {"select 2; select 3", 8, 3, 2}}},
            {"DELIMITER //\nselect 1 //select 2//\n",
             {{"select 1 ", 2, 0, 1}, {"select 2", 2, 1, 1}}},
            // A line GO ends a statement there too: the one after it is counted and runs.
            {"DELIMITER //\nselect 1\nGO\nselect 2; //\n",
             {{"select 1", 2, 0, 1}, {"select 2; ", 4, 1, 1}}},
            // The server's NULL, and "source" as a name inside a statement.
            {"select \\N,\nsource from t", {{"select \\N,\nsource from t", 1, 0, 1}}},
        },
        mariaDb);
    for (const auto& [sql, start] : std::vector<std::pair<std::string, std::string>>{
             {"select 1;\nsource /tmp/other.sql\n",
              "Line 2 holds the mariadb client's command source"},
             {"select 1;\n\\. other.sql", "Line 2 holds the mariadb client's command \\."},
             {"select 1 \\G", "Line 1 holds the mariadb client's command \\G"},
             {"select 1;\ndelimiter\n", "Line 2: DELIMITER names no statement end"},
         })
        EXPECT_TRUE(RefusalOf(sql, mariaDb).starts_with(start)) << sql << "\n"
                                                                << RefusalOf(sql, mariaDb);
}

namespace {
// The parts of a script read as a file is, in two windows, the first ending at `split`: those
// of the second placed in the whole text, and the pieces of a part that the windows cut in two
// joined again. The data of a COPY that the first window leaves open run to their "\." line,
// as TScriptWindows reads them.
std::vector<TPartSeen> PartsInWindows(const std::string& sql, const TSqlDialect& dialect,
                                      std::size_t split) {
    TScanCarry carry;
    TWindowScan first = ScanWindow(std::string_view(sql).substr(0, split), dialect, carry, false);
    ExpectStatementsCut(sql, first.Scan.Parts, dialect);
    std::vector<TScriptPart> parts = first.Scan.Parts;
    std::size_t rest = first.Settled;
    if (first.CopyOpen) {
        const std::size_t end = sql.find("\\.\n", rest);
        parts.back().Copy->End = end;
        rest = end + 3;
        carry.Line += static_cast<int>(std::count(sql.begin() + static_cast<long>(first.Settled),
                                                  sql.begin() + static_cast<long>(rest), '\n'));
    }
    const std::string_view second = std::string_view(sql).substr(rest);
    const std::vector<TScriptPart> secondParts =
        ScanWindow(second, dialect, carry, true).Scan.Parts;
    ExpectStatementsCut(second, secondParts, dialect);
    for (TScriptPart part : secondParts) {
        part.Begin += rest;
        part.End += rest;
        if (part.Copy)
            part.Copy = TCopyRows{part.Copy->Begin + rest, part.Copy->End + rest, part.Copy->Line};
        if (!parts.empty() && parts.back().End == part.Begin && !parts.back().Copy) {
            part.Begin = parts.back().Begin;
            part.Line = parts.back().Line;
            part.Statements += parts.back().Statements;
            part.StatementsBefore = parts.back().StatementsBefore;
            parts.pop_back();
        }
        parts.push_back(part);
    }
    return Seen(sql, parts);
}

// The parts with the line break that ends each one's last line: a window that ends at the start
// of a line "GO" keeps it in the part before.
std::vector<TPartSeen> LinesEnded(std::vector<TPartSeen> parts) {
    for (TPartSeen& part : parts)
        if (!part.text.ends_with('\n'))
            part.text += '\n';
    return parts;
}
} // namespace

// A file runs in windows, each scanned on its own: wherever one ends, the parts are those of the
// whole text.
TEST(ScriptParts, AScriptReadInWindowsFallsIntoTheSamePartsWhereverAWindowEnds) {
    const std::pair<std::string, const TSqlDialect*> scripts[] = {
        {"create table a(x);\nGO\ninsert into a values (';');\ncreate trigger t after insert on "
         "a begin insert into b values (1); end;\nGO 2\n-- c ;\nselect 1; select 2",
         &SqliteDialect()},
        {"\\restrict K\nSET x = 1;\nCOPY t (a) FROM stdin;\n1\n\\.x\n\\.\nselect $$;\n$$;\n"
         "\\unrestrict K\nselect 3;\n",
         &PostgresDialect()},
        {"select 1;\nDELIMITER ;;\ncreate trigger t before insert on a for each row begin\n"
         "  set new.x = ';;'; set new.y = 2;\nend ;;\ndelimiter ;\nselect 2; select 3\n",
         OdbcEngine("MariaDB").Dialect},
    };
    for (const auto& [sql, dialect] : scripts) {
        const std::vector<TPartSeen> whole = PartsOf(sql, *dialect);
        for (std::size_t split = 0; split < sql.size(); ++split)
            EXPECT_EQ(LinesEnded(PartsInWindows(sql, *dialect, split)), LinesEnded(whole))
                << "split at " << split;
    }
}

// A part longer than a window holds whole is cut at the start of a line, after a statement,
// and its pieces run in turn; a "GO n" after such a part refuses the text.
TEST(ScriptParts, APartLongerThanAWindowHoldsIsCutAtTheStartOfALine) {
    std::string big = "create table a(x);\nGO\n";
    while (big.size() < (std::size_t{1} << 20) + 16384)
        big += "insert into a values ('" + std::string(4000, 'x') +
               ";'); insert into a values (2);\n/* a\n; */ select 1;\n";
    const std::string sql = big + "select 'end';\nGO\nselect 3;\n";
    const std::vector<TPartSeen> whole = LinesEnded(PartsOf(sql, SqliteDialect()));
    for (std::size_t split = sql.size() - 8100; split < sql.size(); split += 401) {
        const std::vector<TPartSeen> windows =
            LinesEnded(PartsInWindows(sql, SqliteDialect(), split));
        ASSERT_EQ(windows.size(), whole.size()) << "split at " << split;
        for (std::size_t part = 0; part < whole.size(); ++part)
            EXPECT_TRUE(windows[part] == whole[part])
                << "split at " << split << ", part " << part << ": " << windows[part].line << " "
                << windows[part].before << "+" << windows[part].statements << " vs "
                << whole[part].line << " " << whole[part].before << "+" << whole[part].statements
                << ", " << windows[part].text.size() << " vs " << whole[part].text.size();
    }
    TScanCarry carry;
    const TWindowScan first = ScanWindow(std::string_view(sql).substr(0, sql.size() - 6000),
                                         SqliteDialect(), carry, false);
    EXPECT_TRUE(carry.InBatch);
    EXPECT_EQ(sql[first.Settled - 1], '\n');
    // The whole text repeats the batch as it holds it; the window after the cut cannot.
    EXPECT_NO_THROW(ScanSql(big + "GO 2\n", SqliteDialect()));
    const std::string rest = big.substr(first.Settled) + "GO 2\n";
    EXPECT_THROW(ScanWindow(rest, SqliteDialect(), carry, true), EDatabaseError);
}
