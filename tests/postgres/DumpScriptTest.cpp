#include "PgQueryFixture.h"
#include "TextFileBlocks.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {
// What a dump holds: tables with keys and a reference, a sequence, a view, a function and the
// trigger that calls it, and values that COPY escapes (tabs, line breaks, backslashes, "\.").
const char* const kSourceObjects = R"(
CREATE SEQUENCE ticket START 40;
CREATE TABLE city (id serial PRIMARY KEY, name text NOT NULL, note text);
CREATE TABLE visit (id int PRIMARY KEY DEFAULT nextval('ticket'), city int REFERENCES city,
                    at timestamptz, amount numeric(10,2), tags text[], raw bytea);
CREATE FUNCTION noted() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN NEW.note := coalesce(NEW.note, 'new; ' || NEW.name); RETURN NEW; END $$;
CREATE TRIGGER city_noted BEFORE INSERT ON city FOR EACH ROW EXECUTE FUNCTION noted();
INSERT INTO city (name, note) VALUES ('Ljubljana', NULL), ('Šmarje–Sap', E'tab\there'),
  (E'line\nbreak', E'back\\slash'), ('it''s', '\.'), ('GO', 'COPY x FROM stdin;');
INSERT INTO visit (city, at, amount, tags, raw)
  SELECT 1 + i % 5, timestamptz '2026-01-01 00:00+00' + i * interval '1 hour', i * 1.25,
         ARRAY['a' || i, 'č'], decode(lpad(to_hex(i), 8, '0'), 'hex')
  FROM generate_series(1, 2000) i;
CREATE VIEW busy AS
  SELECT c.name, count(*) AS visits FROM city c JOIN visit v ON v.city = c.id GROUP BY c.name;
)";
// 5 rows of city and 2000 of visit. COPY rows and INSERT rows count alike, so both forms of the
// dump must give this number.
constexpr long long kSourceRows = 2005;

// The alias leads to the empty database "target"; "source" holds the objects, made by drovik,
// and "viapsql" is empty for psql to restore into.
class PgDumpScript : public PgQuery {
protected:
    // Databases outlive a test, so each test drops and makes all three again. FORCE ends sessions
    // still connected to them, which would otherwise make the DROP fail.
    PgDumpScript() {
        for (const char* name : {"target", "source", "viapsql"})
            Cluster().Sql(std::string("DROP DATABASE IF EXISTS ") + name +
                          " WITH (FORCE);\nCREATE DATABASE " + name + " OWNER drovik;");
        // The trigger exists before the rows of city go in, so Ljubljana's NULL note is stored as
        // "new; Ljubljana". A dump creates triggers after the data, so a restore must bring back
        // the stored note, not compute it.
        Cluster().Sql(std::string("\\c source\nSET ROLE drovik;\n") + kSourceObjects);
        WritePgAlias(home, {}, "target");
    }

    // A dump of the database, less the random key pg_dump puts in its \restrict lines.
    static std::string DumpOf(const std::string& database) {
        std::istringstream lines(Cluster().Dump(database, {}));
        std::string dump;
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("\\restrict ") && !line.starts_with("\\unrestrict "))
                dump += line + "\n";
        return dump;
    }

    std::string TablesInTarget() {
        // pg_class also lists indexes, sequences and views, so "0" means that no relation of these
        // kinds is left in the public schema either.
        return Value("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace");
    }
};
} // namespace

// Through the editor's text and straight from the file alike.
TEST_F(PgDumpScript, PlainAndInsertDumpsRunAsPsqlRestoresThem) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--inserts"}})
        for (const auto& run : Ways()) {
            const std::string dump = Cluster().Dump("source", options);
            // The dump must really hold the \restrict lines, or the run would not show that the
            // layer accepts them.
            ASSERT_NE(dump.find("\n\\restrict "), std::string::npos);
            // COPY blocks appear only without --inserts, which proves that the two passes test
            // different forms of script.
            ASSERT_EQ(dump.find(" FROM stdin;\n") != std::string::npos, options.empty());
            EXPECT_EQ(run(dump), kSourceRows);
            Cluster().Sql("\\c viapsql\n" + dump);
            EXPECT_EQ(DumpOf("target"), DumpOf("viapsql"));
            // Two empty dumps would also be equal, so pieces of the source are looked for by name:
            // the trigger, the view, text outside ASCII, the last tag and the sequence's position.
            for (const char* held :
                 {"CREATE TRIGGER city_noted", "CREATE VIEW public.busy", "Šmarje–Sap", "a2000",
                  "SELECT pg_catalog.setval('public.ticket'"})
                EXPECT_NE(DumpOf("target").find(held), std::string::npos) << held;
            // The next pass creates the same objects, which would clash with those left here. The
            // layer's connection is closed first, since FORCE would cut it off.
            db.Close();
            for (const char* name : {"target", "viapsql"})
                Cluster().Sql(std::string("DROP DATABASE ") + name +
                              " WITH (FORCE);\nCREATE DATABASE " + name + " OWNER drovik;");
        }
}

// COPY data that run over several reads of the file stream from it; a refused row among them is
// named by its line in the file.
TEST_F(PgDumpScript, CopyDataLongerThanAReadStreamFromTheFile) {
    // Each row takes its number, a tab, 32 hex digits and a line break, so the data come to nearly
    // 12 million bytes.
    Cluster().Sql("\\c source\nSET ROLE drovik;\nCREATE TABLE big AS SELECT i, md5(i::text) AS h "
                  "FROM generate_series(1, 300000) i;");
    const std::string dump = Cluster().Dump("source", {"-t", "big"});
    ASSERT_GT(dump.size(), 2 * TTextFileBlocks::BlockBytes);
    EXPECT_EQ(ExecFile(dump), 300000);
    // The hash covers all values in order of i and is compared with one computed from the series
    // itself, so a row lost, doubled or damaged where two reads meet would show.
    EXPECT_EQ(Value("SELECT count(*) || ' ' || md5(string_agg(h, ',' ORDER BY i)) FROM public.big"),
              "300000 " + Value("SELECT md5(string_agg(md5(i::text), ',' ORDER BY i)) FROM "
                                "generate_series(1, 300000) i"));
    db.Close();
    Cluster().Sql("DROP DATABASE target WITH (FORCE);\nCREATE DATABASE target OWNER drovik;");

    // The search starts at a line break so that it finds the row's first column, and the 1 added
    // steps past that break. The six digits of 250000 then become "x", which is no integer. No
    // line break is added or removed, so the line number counted in the good dump holds for the
    // broken one.
    const std::size_t row = dump.find("\n250000\t") + 1;
    const std::string broken = dump.substr(0, row) + "x" + dump.substr(row + 6);
    const int line = 1 + static_cast<int>(std::count(dump.begin(), dump.begin() + row, '\n'));
    const EDatabaseError error = ErrorOf([&] { ExecFile(broken); });
    EXPECT_NE(error.Message().find("The server refused the COPY data row on line " +
                                   std::to_string(line) + "."),
              std::string::npos)
        << error.Message();
    EXPECT_EQ(error.Line(), line);
    // The COPY and the statements before it since the last COPY ran in one transaction, as in a
    // text of the editor, and the message says so.
    EXPECT_NE(error.Message().find("rolled back their work"), std::string::npos) << error.Message();
    // Refusing one row late in the data also undoes the CREATE TABLE that came before the COPY.
    EXPECT_EQ(Value("SELECT count(*) FROM pg_class WHERE relname = 'big'"), "0");
}

TEST_F(PgDumpScript, AScriptWithACommandOnlyPsqlRunsRunsNoneOfIt) {
    const std::filesystem::path touched = home / "touched";
    const std::string dump = Cluster().Dump("source", {});
    const std::size_t middle = dump.find("CREATE TABLE public.visit");
    ASSERT_NE(middle, std::string::npos);
    // The command goes in on a line of its own just before this CREATE TABLE, so it takes the line
    // number the CREATE TABLE had: the line breaks before it, plus one.
    const int line = 1 + static_cast<int>(std::count(dump.begin(), dump.begin() + middle, '\n'));
    for (const std::string& command :
         {std::string("\\connect viapsql"), "\\! touch " + touched.string()})
        for (const auto& run : Ways()) {
            // The dump's own \restrict line comes earlier in the script, yet the error must name
            // the command put in here.
            const std::string script =
                dump.substr(0, middle) + command + "\n" + dump.substr(middle);
            const EDatabaseError error = ErrorOf([&] { run(script); });
            EXPECT_TRUE(error.Message().starts_with("Line " + std::to_string(line) +
                                                    " holds psql's command " +
                                                    command.substr(0, command.find(' '))))
                << error.Message();
            EXPECT_EQ(error.Line(), line);
            // The tables created above the command are missing too, so the script was refused
            // before its first statement ran, not stopped half way.
            EXPECT_EQ(TablesInTarget(), "0");
        }
    // The file would exist if the shell command had been carried out.
    EXPECT_FALSE(std::filesystem::exists(touched));
}

TEST_F(PgDumpScript, ARefusedCopyRowIsNamedByItsLineAndItsStatementRollsBack) {
    const std::string script = "CREATE TABLE n (a int, b text);\nCOPY n (a, b) FROM stdin;\n"
                               "1\tone\nx\ttwo\n\\.\nSELECT 1;\n";
    const EDatabaseError error = ErrorOf([&] { Exec(script); });
    EXPECT_EQ(error.Message(), "invalid input syntax for type integer: \"x\"\n"
                               "CONTEXT:  COPY n, line 2, column a: \"x\"\n"
                               "Statement 2, on line 2, failed; the statement before it was "
                               "carried out, but the engine rolled back its work with the failed "
                               "transaction\n"
                               "The server refused the COPY data row on line 4.");
    // Position is an offset into the whole script and points at the start of the refused row, not
    // at the COPY statement.
    EXPECT_EQ(script.substr(error.Position(), 5), "x\ttwo");
    EXPECT_EQ(TablesInTarget(), "0");
}

TEST_F(PgDumpScript, BatchesBetweenGoLinesCommitInTurn) {
    const EDatabaseError error = ErrorOf([&] {
        Exec("CREATE TABLE g (x int);\nGO\nINSERT INTO g VALUES (1);\nINSERT INTO g VALUES ('b');");
    });
    EXPECT_TRUE(error.Message().ends_with(
        "\nStatement 3, on line 4, failed; of the 2 statements before it, the first one was "
        "committed; the last one was carried out, but the engine rolled back its work with the "
        "failed transaction"))
        << error.Message();
    // The query itself succeeds only because the table was committed, and the count is 0 because
    // the first INSERT went down with the second.
    EXPECT_EQ(Value("SELECT count(*) FROM g"), "0");
}

// The COPY goes on its own once the statements before it have ended: a failure before it sends
// no COPY, and one of the COPY itself is placed in it and rolls back the statements before it.
// The server gives a position in the INSERT, none in the COPY.
TEST_F(PgDumpScript, AFailureBeforeOrOfTheCopyIsPlacedAndRollsBackItsPart) {
    const struct {
        const char* script;
        int line;
        const char* place;
    } cases[] = {
        {"CREATE TABLE n (a int);\nINSERT INTO n VALUES ('x');\nCOPY n FROM stdin;\n1\n\\.\n", 2,
         "'x'"},
        {"CREATE TABLE n (a int);\nCOPY n (b) FROM stdin;\n1\n\\.\n", 2, ""},
    };
    for (const auto& c : cases) {
        const std::string script = c.script;
        const EDatabaseError error = ErrorOf([&] { Exec(script); });
        EXPECT_TRUE(error.Message().ends_with(
            "\nStatement 2, on line 2, failed; the statement before it was carried out, but the "
            "engine rolled back its work with the failed transaction"))
            << error.Message();
        EXPECT_EQ(error.Line(), c.line);
        const std::size_t at = error.Position();
        EXPECT_EQ(at == std::string::npos ? "" : script.substr(at, std::strlen(c.place)), c.place)
            << error.Message();
        EXPECT_EQ(TablesInTarget(), "0");
    }
}
