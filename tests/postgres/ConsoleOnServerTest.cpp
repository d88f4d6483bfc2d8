#include "ConsoleFixture.h"
#include "MemoLines.h"
#include "PgTestCluster.h"

#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>

namespace {
// The console on the server: the alias PGTEST, the login answered with drovik's password.
class ConsoleOnServer : public Console {
protected:
    ConsoleOnServer() { WritePgAlias(home); }

    static std::function<void(QWidget*)> LogIn() {
        return Answer(QString::fromStdString(DrovikPassword()));
    }

    bool AnyFileHolds(const std::string& secret) const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
            if (entry.is_regular_file() &&
                ReadFileBytes(entry.path()).find(secret) != std::string::npos)
                return true;
        return false;
    }
};
} // namespace

TEST_F(ConsoleOnServer, ALostServerFailsTheCommandAndTheNextOneAsksForTheAliasAgain) {
    Type("create table lost(x int)");
    TModalScript first;
    first.Then("Database connection", Answer("PGTEST"))
        .Then("Database Login", LogIn())
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, first);
    ASSERT_TRUE(module->DB.Connected());

    Cluster().Stop("immediate");
    Type("insert into lost values (1)");
    QString error;
    TModalScript failing;
    failing.Then("VEDRUN", ReadAndClose(error));
    Click(form->BitBtn2, failing);
    EXPECT_TRUE(error.contains("server closed the connection unexpectedly")) << error.toStdString();
    EXPECT_FALSE(module->DB.Connected());
    EXPECT_EQ(MemoLines(form->MStavki).Count(), 1);

    Cluster().Start();
    QString message;
    TModalScript again;
    again.Then("Database connection", Answer("PGTEST"))
        .Then("Database Login", LogIn())
        .Then("Informacija", ReadAndClose(message));
    Click(form->BitBtn2, again);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 1");
    EXPECT_FALSE(AnyFileHolds(DrovikPassword()));
}
