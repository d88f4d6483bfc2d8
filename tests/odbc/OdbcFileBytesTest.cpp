#include "OdbcQueryFixture.h"

namespace {
// BLOBs of every byte and a text of Slovenian letters, made by root in "source"; "vedrun", which
// the aliases lead to, and "viaclient", for the mariadb client's own restore, start empty.
class OdbcFileBytes : public OdbcQuery {
protected:
    OdbcFileBytes() {
        std::string sql;
        for (const char* name : {"vedrun", "source", "viaclient"})
            sql += std::string("DROP DATABASE IF EXISTS ") + name + ";\nCREATE DATABASE " + name +
                   " CHARACTER SET utf8mb4;\nGRANT ALL ON " + name + ".* TO drovik@'127.0.0.1';\n";
        MariaDb().Sql(sql + "USE source;\n"
                            "CREATE TABLE pic (id int PRIMARY KEY, data blob, name varchar(40));\n"
                            "INSERT INTO pic VALUES (1, x'00ff10', 'čž'), "
                            "(2, x'89504e470d0a1a0a0d0a5c27225c', 'Škofja Loka'), "
                            "(3, (SELECT unhex(group_concat(lpad(hex(seq), 2, '0') SEPARATOR '')) "
                            "FROM seq_0_to_255), NULL);");
    }

    // The rows of pic, each byte shown, as the mariadb client reads them.
    static std::string Rows(const std::string& database) {
        return MariaDb().Query("SELECT id, hex(data), hex(name) FROM " + database +
                               ".pic ORDER BY id");
    }
    static std::string Tables(const std::string& database) {
        return MariaDb().Query("SELECT count(*) FROM information_schema.tables WHERE "
                               "table_schema = '" +
                               database + "'");
    }
};
} // namespace

// The wide calls of ODBC carry no byte that is not text: a dump with raw BLOBs (mariadb-dump's
// default) is refused before any of it runs, naming where, and one with --hex-blob restores the
// rows that the client restores from it, run either way.
TEST_F(OdbcFileBytes, RawBlobsAreRefusedOverOdbcAndHexBlobsRestoreAsTheClientRestoresThem) {
    Use("MARIADB");
    const std::string raw = MariaDb().Dump("source", {});
    ASSERT_NE(raw.find("\xff\x10"), std::string::npos) << "the dump holds raw bytes";
    const EDatabaseError error = ErrorOf([&] { ExecFile(raw); });
    EXPECT_NE(error.Message().find("The file holds bytes that are not UTF-8 (on line "),
              std::string::npos)
        << error.Message();
    EXPECT_NE(error.Message().find("none of it was run. Dump BLOBs with mariadb-dump --hex-blob"),
              std::string::npos)
        << error.Message();
    EXPECT_EQ(Tables("vedrun"), "0\n");

    const std::string hex = MariaDb().Dump("source", {"--hex-blob"});
    MariaDb().Sql("USE viaclient;\n" + hex);
    ASSERT_EQ(Rows("viaclient"), Rows("source"));
    for (const auto& run : Ways()) {
        run(hex);
        EXPECT_EQ(Rows("vedrun"), Rows("viaclient"));
        db.Close();
        MariaDb().Sql("DROP DATABASE vedrun;\nCREATE DATABASE vedrun CHARACTER SET utf8mb4;");
    }
}

namespace {
// "source" holds Slovenian names, which pg_dump -E LATIN2 writes as bytes that are not UTF-8;
// "target", which the aliases lead to, and "viapsql", for psql's own restore, start empty. The
// aliases reach the cluster through each build of psqlODBC.
class PgOdbcFileBytes : public OdbcQuery {
protected:
    PgOdbcFileBytes() {
        for (const char* name : {"source", "target", "viapsql"})
            Cluster().Sql(std::string("DROP DATABASE IF EXISTS ") + name +
                          " WITH (FORCE);\nCREATE DATABASE " + name +
                          " OWNER drovik ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' "
                          "TEMPLATE template0;");
        Cluster().Sql("\\c source\nSET ROLE drovik;\nSET client_encoding = 'UTF8';\n"
                      "CREATE TABLE city (id int PRIMARY KEY, name text);\n"
                      "INSERT INTO city VALUES (1, 'Škofja Loka'), (2, 'Žalec'), "
                      "(3, 'čšž ČŠŽ đ ć'), (4, 'it''s \\ a');\n");
        std::string aliases;
        for (const std::string build : {"ANSI", "Unicode"})
            aliases += "[PG" + build +
                       "]\nDRIVER = ODBC\nUSER NAME = drovik\nCONNECT = DRIVER={PostgreSQL " +
                       build + "};SERVER=127.0.0.1;PORT=" + std::to_string(Cluster().Port()) +
                       ";DATABASE=target\n";
        WriteAliases(aliases);
    }

    // The count and md5 of city's ordered rows, as psql reads them; empty where it is missing.
    static std::string Cities(const std::string& database) {
        if (Cluster().Query(database, "SELECT to_regclass('city') IS NULL") == "t\n")
            return {};
        return Cluster().Query(database, "SELECT count(*) || ' ' || md5(string_agg(c::text, "
                                         "E'\\n' ORDER BY id)) FROM city c");
    }
};
} // namespace

// psqlODBC's ANSI build hands the narrow calls' bytes to the server unchanged, so a LATIN2 dump
// (its rows as INSERTs: COPY data does not go over ODBC) restores as psql -f restores it, and the
// console's session reads what is typed after it as before; its Unicode build does not, and the
// dump is refused before any of it runs.
TEST_F(PgOdbcFileBytes, ALatin2DumpRestoresThroughTheAnsiDriverAndIsRefusedThroughTheUnicodeOne) {
    const std::string dump = Cluster().Dump("source", {"-E", "LATIN2", "--inserts", "--no-owner"});
    ASSERT_NE(dump.find("SET client_encoding = 'LATIN2';"), std::string::npos);
    ASSERT_NE(dump.find("\xA9kofja Loka"), std::string::npos) << "Š as its LATIN2 byte";
    Cluster().Sql("\\c viapsql\n" + dump);
    ASSERT_EQ(Cities("viapsql"), Cities("source"));
    const struct {
        const char* alias;
        const char* refused; // a piece of the refusal, where none of the dump runs
    } cases[] = {
        {"PGANSI", nullptr},
        {"PGUnicode", "The file holds bytes that are not UTF-8 (on line "},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.alias);
        Use(example.alias);
        std::string failure;
        try {
            ExecFile(dump);
        } catch (const Exception& error) {
            failure = error.Message();
        }
        if (example.refused) {
            EXPECT_NE(failure.find(example.refused), std::string::npos) << failure;
            EXPECT_EQ(Cities("target"), "") << "some of a refused dump ran";
        } else {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(Cities("target"), Cities("viapsql"));
            // The dump's client_encoding stays with the dump: what is typed next is UTF-8.
            Exec("INSERT INTO public.city VALUES (5, 'Žalec pod Škofjo')");
            EXPECT_EQ(Cluster().Query("target", "SELECT name FROM city WHERE id = 5"),
                      "Žalec pod Škofjo\n");
        }
        db.Close();
        Cluster().Sql("DROP DATABASE target WITH (FORCE);\nCREATE DATABASE target OWNER drovik "
                      "ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;");
    }
}
