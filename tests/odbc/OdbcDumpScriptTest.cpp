#include "OdbcQueryFixture.h"

#include <sstream>

namespace {
// Tables, a view, a procedure and a trigger whose bodies hold semicolons, made by root for
// drovik, so that drovik can make them again from a dump; values with quotes, backslashes and
// Slovenian letters.
const char* const kSourceObjects = R"(
CREATE TABLE city (id int AUTO_INCREMENT PRIMARY KEY, name varchar(60) NOT NULL, note text);
CREATE TABLE log (id int AUTO_INCREMENT PRIMARY KEY, city int, what varchar(200));
DELIMITER ;;
CREATE DEFINER=`drovik`@`127.0.0.1` TRIGGER city_log AFTER INSERT ON city FOR EACH ROW BEGIN
  IF NEW.note IS NULL THEN INSERT INTO log (city, what) VALUES (NEW.id, 'no note; none'); END IF;
END;;
CREATE DEFINER=`drovik`@`127.0.0.1` PROCEDURE fill(n int) BEGIN
  DECLARE i int DEFAULT 0;
  WHILE i < n DO
    INSERT INTO city (name, note) VALUES (CONCAT('kraj ', i), IF(i % 2 = 0, NULL, 'x;y'));
    SET i = i + 1;
  END WHILE;
END;;
DELIMITER ;
INSERT INTO city (name, note) VALUES ('Šmarje–Sap', 'it''s'), ('Go', 'back\\slash'), ('GO', NULL);
CALL fill(300);
CREATE DEFINER=`drovik`@`127.0.0.1` SQL SECURITY DEFINER VIEW busy AS
  SELECT c.name, count(*) AS n FROM city c JOIN log l ON l.city = c.id GROUP BY c.name;
)";
// 303 cities, and a log row for each of the 151 without a note.
constexpr long long kSourceRows = 454;

const std::vector<std::string> kDumpOptions = {"--routines", "--triggers", "--skip-dump-date"};

// vedrun, which the aliases lead to, starts empty; "source" holds the objects, and "viaclient"
// is empty for the mariadb client to restore into.
class MariaDbDumpScript : public OdbcQuery {
protected:
    MariaDbDumpScript() {
        std::string sql;
        for (const char* name : {"vedrun", "source", "viaclient"})
            sql += std::string("DROP DATABASE IF EXISTS ") + name + ";\nCREATE DATABASE " + name +
                   " CHARACTER SET utf8mb4;\nGRANT ALL ON " + name + ".* TO drovik@'127.0.0.1';\n";
        MariaDb().Sql(sql + "USE source;\n" + kSourceObjects);
    }

    // A dump of the database without its comments, which name the database.
    static std::string DumpOf(const std::string& database) {
        std::istringstream lines(MariaDb().Dump(database, kDumpOptions));
        std::string dump;
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("-- "))
                dump += line + "\n";
        return dump;
    }

    std::string TablesInVedrun() {
        return Value("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                     "'vedrun'");
    }
};
} // namespace

TEST_F(MariaDbDumpScript, ADumpWithRoutinesAndTriggersRunsAsTheClientRestoresIt) {
    const std::string dump = MariaDb().Dump("source", kDumpOptions);
    ASSERT_TRUE(dump.starts_with("/*M!999999\\- enable the sandbox mode */"));
    ASSERT_NE(dump.find("\nDELIMITER ;;\n"), std::string::npos);
    MariaDb().Sql("USE viaclient;\n" + dump);
    for (const std::string alias : {"MARIADB1", "MARIADB", "MARIADBC"})
        for (const auto& run : Ways()) {
            Use(alias);
            EXPECT_EQ(run(dump), kSourceRows) << alias;
            EXPECT_EQ(DumpOf("vedrun"), DumpOf("viaclient")) << alias;
            for (const char* held : {"TRIGGER city_log AFTER INSERT", "PROCEDURE `fill`",
                                     "VIEW `busy`", "'Šmarje–Sap','it\\'s'", "'no note; none'"})
                EXPECT_NE(DumpOf("vedrun").find(held), std::string::npos) << alias << ": " << held;
            db.Close();
            MariaDb().Sql("DROP DATABASE vedrun;\nCREATE DATABASE vedrun CHARACTER SET utf8mb4;");
        }
}

TEST_F(MariaDbDumpScript, AClientCommandInADumpRunsNoneOfIt) {
    const std::string dump = MariaDb().Dump("source", kDumpOptions);
    const std::size_t middle = dump.find("DROP TABLE IF EXISTS `log`");
    ASSERT_NE(middle, std::string::npos);
    const int line = 1 + static_cast<int>(std::count(dump.begin(), dump.begin() + middle, '\n'));
    Use("MARIADB1");
    for (const std::string command : {"source other.sql", "\\. other.sql", "\\! ls"})
        for (const auto& run : Ways()) {
            const EDatabaseError error = ErrorOf(
                [&] { run(dump.substr(0, middle) + command + "\n" + dump.substr(middle)); });
            EXPECT_TRUE(error.Message().starts_with("Line " + std::to_string(line) +
                                                    " holds the mariadb client's command " +
                                                    command.substr(0, command.find(' '))))
                << error.Message();
            EXPECT_EQ(TablesInVedrun(), "0");
        }
}
