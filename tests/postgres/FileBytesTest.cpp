/*
 * Runs a file's bytes through the console's own file run into the database target, restores the
 * same file with psql into viapsql, and expects both to hold the same rows. A table of cases
 * drives it: a function makes the bytes, often by pg_dump of a third database, source, and the
 * case may name another text for psql to restore, or a piece of the refusal expected. Tables turns
 * a database into text, so that two databases compare as strings. Target and viapsql must be new
 * and empty when a case starts.
 */
#include "PgQueryFixture.h"
#include "ServerTools.h"

#include <functional>
#include <sstream>

namespace {
// "Zaženi datoteko ..." hands the server what a file holds, as psql -f does: each table's rows
// after the run, read by psql, are those of psql's own restore of the same file.
class FileBytes : public PgQuery {
protected:
    FileBytes() {
        for (const char* name : {"target", "viapsql"})
            Remake(name, "UTF8");
        WritePgAlias(home, {}, "target");
    }

    // FORCE ends sessions still open on the database, which would otherwise block the drop. The C
    // locale goes with any encoding, and template0 is the template that lets a new database differ
    // from it in encoding and locale.
    static void Remake(const std::string& name, const std::string& encoding) {
        Cluster().Sql("DROP DATABASE IF EXISTS " + name + " WITH (FORCE);\nCREATE DATABASE " +
                      name + " OWNER drovik ENCODING '" + encoding +
                      "' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;");
    }

    // A dump of a new database of that encoding holding the objects, with pg_dump's options.
    static std::string DumpOf(const std::string& encoding, const std::string& objects,
                              std::vector<std::string> options) {
        Remake("source", encoding);
        // The objects are written in UTF-8, so the client encoding is set before them and the
        // server converts them to the database's own. SET ROLE makes drovik their owner.
        Cluster().Sql("\\c source\nSET ROLE drovik;\nSET client_encoding = 'UTF8';\n" + objects);
        options.insert(options.end(), {"--no-owner", "--no-privileges"});
        return Cluster().Dump("source", options);
    }

    // Each table of the database with the md5 of its ordered rows, as psql reads them.
    static std::string Tables(const std::string& database) {
        std::istringstream names(Cluster().Query(
            database, "SELECT relname FROM pg_class WHERE relnamespace = 'public'::regnamespace "
                      "AND relkind = 'r' ORDER BY relname"));
        std::string tables;
        // Rows are sorted by their text, so the order a restore stored them in does not matter.
        // string_agg gives null for a table without rows, hence coalesce: such a table still gets
        // its line, with count 0.
        for (std::string name; std::getline(names, name);)
            tables += name + " " +
                      Cluster().Query(database, "SELECT count(*) || ' ' || md5(coalesce(string_agg("
                                                "t::text, E'\\n' ORDER BY t::text), '')) FROM " +
                                                    name + " t");
        return tables;
    }
};

// The UTF-8 text in the encoding, by iconv.
std::string Encoded(const std::string& utf8, const std::string& encoding) {
    return ToolOutput({"iconv", "-f", "UTF-8", "-t", encoding},
                      std::filesystem::temp_directory_path(), utf8);
}

// The UTF-8 text as UTF-16 (little-endian, after its byte order mark).
std::string Utf16(const std::string& utf8) {
    // Naming the byte order in UTF-16LE keeps iconv from writing a mark of its own, so the mark is
    // put in front here.
    return "\xFF\xFE" + Encoded(utf8, "UTF-16LE");
}

// LATIN2 and WIN1250 both have all these letters but not at the same bytes (š is B9 in the first,
// 9A in the second), so reading one as the other changes the rows.
const char* const kCities = "CREATE TABLE city (id int PRIMARY KEY, name text);\n"
                            "INSERT INTO city VALUES (1, 'Škofja Loka'), (2, 'Žalec'), "
                            "(3, 'Curaçao'), (4, 'čšž ČŠŽ đ ć');\n";
const char* const kLatin1 = "CREATE TABLE city (id int PRIMARY KEY, name text);\n"
                            "INSERT INTO city VALUES (1, 'Curaçao'), (2, 'Zürich'), "
                            "(3, 'Ålesund ½ ÿ');\n";
// pg_dump --inserts writes these CRs raw inside the literals, where COPY would escape them, so a
// reader that evened out line ends would change the values.
const char* const kLineEnds = "CREATE TABLE note (id int PRIMARY KEY, body text);\n"
                              "INSERT INTO note VALUES (1, E'a\\r\\nb'), (2, E'c\\rd'), "
                              "(3, E'e\\nf'), (4, E'\\r\\n\\r');\n";
const char* const kSeparators = "CREATE TABLE s (x text);\n"
                                "INSERT INTO s VALUES ('a\u2028b\u2029c');\n";
} // namespace

TEST_F(FileBytes, AFileRunGivesTheRowsOfPsqlsRestoreOrRunsNothing) {
    const struct {
        const char* what;
        // A function, so that a dump is made only when its case is reached.
        std::function<std::string()> file;
        std::string reference; // what psql restores, where not the file itself
        const char* refused;   // a piece of the refusal, where none of the file runs
    } cases[] = {
        {"a LATIN2 database's dump", [] { return DumpOf("LATIN2", kCities, {}); }, {}, nullptr},
        {"pg_dump -E LATIN1",
         [] {
             return DumpOf("UTF8", kLatin1, {"-E", "LATIN1"});
         },
         {},
         nullptr},
        {"pg_dump -E WIN1250 --inserts",
         [] {
             return DumpOf("UTF8", kCities, {"-E", "WIN1250", "--inserts"});
         },
         {},
         nullptr},
        {"CR and CR LF in values, pg_dump --inserts",
         [] { return DumpOf("UTF8", kLineEnds, {"--inserts"}); },
         {},
         nullptr},
        {"psql's \\encoding, then LATIN2 bytes, then \\encoding back to UTF-8",
         [] {
             // Two encodings in one file: the last city is in UTF-8 again, so no single encoding
             // fits all the bytes.
             return "\\encoding latin2\n" + Encoded(kCities, "LATIN2") +
                    "\\encoding 'UTF8'\nINSERT INTO city VALUES (5, 'Šentjur');\n";
         },
         {},
         nullptr},
        {"LATIN2 letters in a comment before the file declares LATIN2",
         [] {
             // The newline inside the encoded text ends the comment, so the SET after it is a
             // statement.
             return "-- " + Encoded("Škofja Loka, Žalec\n", "LATIN2") +
                    "SET client_encoding = 'LATIN2';\n" + Encoded(kCities, "LATIN2");
         },
         {},
         nullptr},
        {"U+2028 and U+2029 in a value", [] { return std::string(kSeparators); }, {}, nullptr},
        {"UTF-16 with its byte order mark", [] { return Utf16(kCities); }, kCities, nullptr},
        {"UTF-8 letters and a byte that is not UTF-8",
         [] {
             return std::string("CREATE TABLE m (x text);\nINSERT INTO m VALUES ('č', '\xE8');");
         },
         {},
         "holds UTF-8 letters and bytes that are not UTF-8, so its encoding cannot be told "
         "(the first byte that is not UTF-8 is on line 2, column 29); none of it was run"},
        {"declared SJIS",
         [] { return std::string("SET client_encoding = 'SJIS';\nCREATE TABLE j (x text);\n"); },
         {},
         "declares the client encoding sjis"},
        {"an empty file", [] { return std::string(); }, {}, "No SQL statement available"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.what);
        const std::string file = example.file();
        std::string failure;
        try {
            ExecFile(file);
        } catch (const Exception& error) {
            failure = error.Message();
        }
        // Closed before target is dropped below, so that the next case connects to the new
        // database.
        db.Close();
        if (example.refused) {
            EXPECT_NE(failure.find(example.refused), std::string::npos) << failure;
            EXPECT_EQ(Tables("target"), "") << "some of a refused file ran";
        } else {
            EXPECT_EQ(failure, "");
            Cluster().Sql("\\c viapsql\n" + (example.reference.empty() ? file : example.reference));
            // Without this, two databases left empty would pass as equal.
            EXPECT_NE(Tables("viapsql"), "");
            EXPECT_EQ(Tables("target"), Tables("viapsql"));
        }
        for (const char* name : {"target", "viapsql"})
            Remake(name, "UTF8");
    }
}
