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
