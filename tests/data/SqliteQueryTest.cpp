/*
 * Runs SQL text through one query object on a SQLite database and checks the row counts, cell
 * texts, open or closed state and exact error messages that come back. A test reaches the engine
 * either through Exec, which yields a count, or through Open, whose rows ReadAll turns into
 * strings; ErrorOf turns a thrown database error into a string, so that failures compare like
 * results. The query, the database and the temporary home come from the fixture. Statements within
 * a test build on each other's tables and rows, so their order matters.
 */
#include "DatabaseError.h"
#include "QueryText.h"
#include "ResultText.h"
#include "SqliteQueryFixture.h"

#include <gtest/gtest.h>

namespace {
class SqliteQuery : public TSqliteQueryFixture<> {
protected:
    SqliteQuery() { query.SetDatabaseName("dbvedrun"); } // names match without regard to case

    // The count covers the whole text and not just its last statement: three statements that
    // change 1, 2 and 1 rows give 4.
    long long Exec(const std::string& sql) {
        SetSqlText(query, sql);
        query.ExecSQL();
        return query.RowsAffected();
    }

    void Open(const std::string& sql) {
        SetSqlText(query, sql);
        query.Open();
    }

    // An action that throws nothing gives the empty string, so comparing with an expected message
    // also fails when the error never came. Exceptions of another type pass through and fail the
    // test by themselves.
    std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& error) {
            return error.Message();
        }
        return "";
    }

    // All rows of the open query as text, NULL as "<null>".
    std::vector<std::vector<std::string>> ReadAll() {
        // The fetch comes first, so the loop takes its bounds once the whole result is in.
        query.FetchAll();
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < query.Rows().RowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < query.Rows().ColumnCount(); ++c) {
                const TCell cell = query.Rows().Cell(r, c);
                // The kind is tested before the text is asked for, which keeps NULL apart from an
                // empty string: '' reads as "" and null as "<null>".
                rows.back().push_back(cell.Kind == TCellKind::Null ? "<null>" : cell.Text());
            }
        }
        return rows;
    }
};
} // namespace

TEST_F(SqliteQuery, RowsAffectedCountsWhatEachTextChanged) {
    Exec("create table t(id integer primary key, name text)");
    // The cases run in order on the same tables. The first makes ids 1 to 3, so id > 1 updates two
    // rows; the three-statement text changes 1 + 2 + 1 = 4 rows and removes id 1, which leaves two
    // for the last delete.
    const struct {
        std::string sql;
        long long rows;
    } cases[] = {
        {"insert into t(name) values ('a'), ('b'), ('c')", 3},
        {"update t set name = 'x' where id > 1", 2},
        {"create table u(x)", 0},
        {"select * from t", 0},
        {"update t set name = 'y' where id > 99", 0},
        {"insert into u values (1);\ninsert into u values (2), (3);\ndelete from t where id = 1",
         4},
        {"drop table u", 0},
        {"delete from t", 2},
    };
    // The zeros matter after a statement that changed rows: SQLite's own change counter keeps its
    // value across a create, select or drop, so a stale count would show here, such as 2 for
    // "create table u(x)".
    for (const auto& c : cases)
        EXPECT_EQ(Exec(c.sql), c.rows) << c.sql;
}

TEST_F(SqliteQuery, OpenRunsTheLeadingStatementsAndShowsTheLast) {
    // The columns have no declared type, so SQLite keeps each value in the kind it was written
    // with, and one column can hold an integer, a real and a text. The order by makes the row
    // numbers used below certain.
    Open("create table t(a, b);\ninsert into t values (1, ''), (2.5, null), ('č', x'00ff');\n"
         "select a, b from t order by rowid");
    ASSERT_TRUE(query.Active());
    ASSERT_EQ(query.Fields().size(), 2u);
    EXPECT_EQ(query.Fields()[1].Name, "b");
    // The blob's expected value needs its length given, because it starts with a zero byte, at
    // which a plain literal would end.
    EXPECT_EQ(ReadAll(), (std::vector<std::vector<std::string>>{
                             {"1", ""}, {"2.5", "<null>"}, {"č", std::string("\0\xff", 2)}}));
    EXPECT_EQ(query.Rows().Cell(0, 0).Kind, TCellKind::Integer);
    EXPECT_EQ(query.Rows().Cell(1, 0).Kind, TCellKind::Real);
    EXPECT_EQ(query.Rows().Cell(0, 1).Kind, TCellKind::Text);
    EXPECT_EQ(query.Rows().Cell(2, 1).Kind, TCellKind::Blob);
}

TEST_F(SqliteQuery, RealsReadAsPostgresqlWritesThemInTheGridTheClipboardAndCsv) {
    // The texts psql prints for `select <value>::float8` on PostgreSQL 15, checked by hand.
    const struct {
        // The value is an SQL expression that the engine works out itself. The pairs around each
        // limit fix where the exponent form starts: 1e14 is written in full and 1e15 is not,
        // 0.0001 is and 1e-5 is not. 1e999 is too large for a double and becomes infinity.
        const char* value;
        const char* text;
    } cases[] = {
        {"0.1 + 0.2", "0.30000000000000004"},
        {"1e6", "1000000"},
        {"123456789012345.67", "123456789012345.67"},
        {"1e14", "100000000000000"},
        {"1e15", "1e+15"},
        {"1e20", "1e+20"},
        {"0.0001", "0.0001"},
        {"1e-5", "1e-05"},
        {"1.7976931348623157e308", "1.7976931348623157e+308"},
        {"4.9e-324", "5e-324"},
        {"1.0 / 3", "0.3333333333333333"},
        {"1249980.0", "1249980"},
        {"-2.5", "-2.5"},
        {"-0.0", "-0"},
        {"1e999", "Infinity"},
        {"-1e999", "-Infinity"},
    };
    for (const auto& c : cases) {
        Open(std::string("select ") + c.value);
        ASSERT_EQ(query.Rows().RowCount(), 1) << c.value;
        const TCell cell = query.Rows().Cell(0, 0);
        EXPECT_EQ(cell.Kind, TCellKind::Real) << c.value;
        EXPECT_EQ(cell.Text(), c.text) << c.value;
        // None of these texts holds a tab, comma or quote, so neither format has a reason to
        // quote, and both must give exactly the cell's own text.
        for (const TTextFormat format : {TTextFormat::Tsv, TTextFormat::Csv}) {
            std::string out;
            AppendCell(out, cell, format);
            EXPECT_EQ(out, c.text) << c.value;
        }
    }
}

TEST_F(SqliteQuery, ATextWithoutStatementFailsAfterConnecting) {
    for (const std::string sql : {"", "  \n ", "-- nothing\n/* here */ ;"}) {
        // Closing in each round makes Exec connect afresh, so the Connected check shows that the
        // missing statement is noticed only after the connect. Open then meets the same text on a
        // live connection.
        db.Close();
        EXPECT_EQ(ErrorOf([&] { Exec(sql); }), "Iq: No SQL statement available") << sql;
        EXPECT_TRUE(db.Connected());
        EXPECT_EQ(ErrorOf([&] { Open(sql); }), "Iq: No SQL statement available") << sql;
    }
}

// SQLite's own markers, which its driver finds; the layer's check is the driver suite's.
TEST_F(SqliteQuery, ParameterMarkersFailCastsAndQuotesDoNot) {
    Exec("create table t(x)");
    // A colon marker is named without its colon, while the markers in the loop below are reported
    // with their sign, as '?2' or '@at'.
    EXPECT_EQ(ErrorOf([&] { Exec("insert into t values (:value)"); }),
              "No value for parameter 'value'");
    for (const std::string marker : {"?", "?2", "@at", "$dollar"})
        EXPECT_EQ(ErrorOf([&] { Exec("insert into t values (" + marker + ")"); }),
                  "No value for parameter '" + marker + "'");
    // The colon inside the quotes is plain text, so this insert works. The count of 1 that follows
    // also proves that none of the refused inserts left a row.
    EXPECT_EQ(Exec("insert into t values ('12:30')"), 1);
    Open("select count(*) from t");
    EXPECT_EQ(ReadAll(), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(SqliteQuery, ChangingTheTextOrClosingTheDatabaseClosesTheResult) {
    Open("select 1");
    ASSERT_TRUE(query.Active());
    // Changing the text is enough to close the result; no Close is called on the query.
    query.SQL.Clear();
    EXPECT_FALSE(query.Active());
    Open("select 1");
    db.Close();
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(db.Connected());
}

TEST_F(SqliteQuery, EngineErrorsCarryTheEngineText) {
    // The file exists but lacks SQLite's header. SQLite does not look at the content when it opens
    // a file, so the error comes with the first statement that has to read it.
    home.Write("notadb.sqlite", std::string(4096, 'x'));
    home.Write(".config/vedrun/aliases.ini", "[T]\nDRIVER=SQLITE\nPATH=../../notadb.sqlite\n");
    // The next Exec must connect anew to meet the alias just written. Its PATH climbs two folders
    // from .config/vedrun, which leads back to the home where the file lies.
    db.Close();
    EXPECT_EQ(ErrorOf([&] { Exec("select * from sqlite_master"); }), "file is not a database");
}

TEST_F(SqliteQuery, UnknownDatabaseNameAndAliasAreReported) {
    query.SetDatabaseName("NOWHERE");
    EXPECT_EQ(ErrorOf([&] { Exec("select 1"); }),
              "Database 'NOWHERE' is not known to session 'Default'");
    // The name is put right, in other letter case, so that the next failure comes from the alias
    // and not from the database name.
    query.SetDatabaseName("DBVEDRUN");
    db.SetAliasName("missing");
    EXPECT_NE(ErrorOf([&] { Exec("select 1"); }).find("Alias 'missing' is not defined"),
              std::string::npos);
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.AliasName(), "missing");
}

TEST_F(SqliteQuery, AliasCannotChangeWhileConnected) {
    db.Open();
    EXPECT_THROW(db.SetAliasName("KELMA"), EDatabaseError);
    db.Close();
    // The same call that threw is accepted once the database is closed, and the KELMA file proves
    // that the next connect used the new alias.
    db.SetAliasName("KELMA");
    db.Open();
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/vedrun/KELMA.sqlite"));
}

// The built-in database's folder is made by its first connect; where it cannot be made, the
// failure names it.
TEST_F(SqliteQuery, TheBuiltInDatabasesFolderComesWithItsFirstConnectOrIsNamed) {
    db.SetAliasName("KELMA");
    // A plain file that holds the folder's name makes creating the folder fail.
    home.Write(".local/share/vedrun", "a file where the folder goes");
    const std::string folder = (home / ".local/share/vedrun").string();
    EXPECT_NE(ErrorOf([&] {
                  db.Open();
              }).find("Cannot make the folder " + folder + " for the database KELMA: "),
              std::string::npos);
    EXPECT_FALSE(db.Connected());
    // With the obstacle gone the same database object connects, so a failed open must leave
    // nothing behind that blocks another try.
    std::filesystem::remove(home / ".local/share/vedrun");
    db.Open();
    EXPECT_TRUE(std::filesystem::exists(home / ".local/share/vedrun/KELMA.sqlite"));
}

TEST_F(SqliteQuery, AMissingDatabaseFileIsCreatedOnlyWhenTheAliasSaysSo) {
    home.Write(".config/vedrun/aliases.ini",
               "[SHOP]\nDRIVER=SQLITE\nPATH=~/shpo.sqlite\n"
               "[NEW]\nDRIVER=SQLITE\nPATH=~/new.sqlite\nCREATE = yes\n");
    db.SetAliasName("SHOP");
    const std::string path = (home / "shpo.sqlite").string();
    EXPECT_EQ(ErrorOf([&] { db.Open(); }),
              "The database file " + path +
                  " of alias 'SHOP' does not exist; mend the alias's PATH, or add CREATE = YES to "
                  "make a new database there");
    EXPECT_FALSE(db.Connected());
    // The refusal must come before SQLite opens the path, as opening it for writing could leave an
    // empty file there.
    EXPECT_FALSE(std::filesystem::exists(path));
    db.SetAliasName("NEW");
    EXPECT_EQ(Exec("create table t(x)"), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "new.sqlite"));
}

// The engine's text, then psql's layout of a position: the line that holds it and a caret under
// its column; for a statement after the first, which one failed and what became of the others.
TEST_F(SqliteQuery, EngineErrorsComeWholeWithTheirPlaceInTheText) {
    Exec("create table t(id integer primary key)");
    // This line is too long to show whole. The message keeps its end: three dots, 48 x's and the 9
    // characters from the closing quote on, 60 in all. The caret follows 8 + 3 + 48 + 3 = 62
    // spaces.
    const std::string longLine = "select '" + std::string(80, 'x') + "', nosuch";
    // The caret's indent is the 8 characters of "LINE n: " plus the characters before the fault.
    // They are counted as characters, not bytes: "select 'čšž', " is 14 long, so 22 spaces. A
    // constraint failure has no position and shows no line, and the semicolon inside the comment
    // starts no new statement.
    const struct {
        std::string sql;
        std::string message;
    } cases[] = {
        {"selec 1", "near \"selec\": syntax error\nLINE 1: selec 1\n        ^"},
        {"select 1;\n\n  select nosuch from t",
         "no such column: nosuch\nLINE 3:   select nosuch from t\n                 ^\n"
         "Statement 2, on line 3, failed; the statement before it was carried out"},
        {"insert into t values (1);\n-- one; two\ninsert into t values (2);\n"
         "insert into t values (1)",
         "UNIQUE constraint failed: t.id\n"
         "Statement 3, on line 4, failed; the 2 statements before it were carried out"},
        {"select 'čšž', nosuch",
         "no such column: nosuch\nLINE 1: select 'čšž', nosuch\n" + std::string(22, ' ') + "^"},
        {longLine, "no such column: nosuch\nLINE 1: ..." + std::string(48, 'x') + "', nosuch\n" +
                       std::string(62, ' ') + "^"},
        {"begin;\ninsert into t values (5);\ninsert into t values (5)",
         "UNIQUE constraint failed: t.id\nStatement 3, on line 3, failed; the 2 statements "
         "before it were carried out in a transaction that is still open: COMMIT keeps their "
         "work, ROLLBACK undoes it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Exec(c.sql); }), c.message) << c.sql;
    // The last case leaves its transaction open. SQLite refuses a rollback when none is active, so
    // this line also confirms what that message claims.
    Exec("rollback");
}

TEST_F(SqliteQuery, AFailurePartWayKeepsWhatTheStatementsBeforeItDid) {
    Exec("create table t(x)");
    const std::string sql =
        "insert into t values (1);\ninsert into nosuch values (2);\ninsert into t values (3)";
    EXPECT_EQ(ErrorOf([&] { Exec(sql); }), "no such table: nosuch\nStatement 2, on line 2, failed; "
                                           "the statement before it was carried out");
    // Open runs the same text again and fails at the same statement; 21 characters are just the
    // engine's part of the message.
    EXPECT_EQ(ErrorOf([&] { Open(sql + ";\nselect x from t"); }).substr(0, 21),
              "no such table: nosuch");
    // Each of the two failed runs kept its first insert and never reached its third, hence two
    // rows of 1 and no 3.
    Open("select x from t");
    EXPECT_EQ(ReadAll(), (std::vector<std::vector<std::string>>{{"1"}, {"1"}}));
}

TEST_F(SqliteQuery, BatchesBetweenGoLinesRunInTurnAndAFailureIsPlacedInTheWholeText) {
    // "Go 3" runs the batch before it three times, which makes 6 rows with the sum 9. The last
    // insert adds 6 more with the sum 90, so 12 rows were changed and the total is 99.
    EXPECT_EQ(Exec("create table g(x);\nGO\ninsert into g values (1);\ninsert into g values (2)\n"
                   "Go 3\ninsert into g select x * 10 from g; -- every row\n"),
              12);
    Open("select count(*), sum(x) from g\ngo\n");
    EXPECT_EQ(ReadAll(), (std::vector<std::vector<std::string>>{{"12", "99"}}));
    const std::string sql = "insert into g values (5);\n  GO\n\nselect 1;\nselect nosuch from g;\n";
    // ErrorOf gives only the message, and this test needs the error's position too, so it catches
    // the error itself.
    try {
        Exec(sql);
        ADD_FAILURE() << "ran";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "no such column: nosuch\nLINE 5: select nosuch from g;\n" +
                                       std::string(15, ' ') +
                                       "^\nStatement 3, on line 5, failed; of the 2 statements "
                                       "before it, the first one was committed; the last one was "
                                       "carried out");
        // The position is an offset from 0 into the whole text, not into the batch that failed.
        // The line and statement numbers above likewise count on across GO.
        EXPECT_EQ(sql.substr(error.Position(), 6), "nosuch");
    }
}
