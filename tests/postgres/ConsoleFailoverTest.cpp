#include "ConsoleFixture.h"
#include "PgStandbyPair.h"
#include "TestTime.h"

#include "ClickLabel.h"
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <optional>

namespace {
// The console on an alias over a primary and its streaming standby; the primary dies under the
// command that finds it gone, and "Izvajanje" shows the reconnect trying for a new one.
class ConsoleFailover : public Console {
protected:
    ConsoleFailover() { UseAlias(); }

    void UseAlias(const std::string& moreLines = {}) {
        home.Write(".config/vedrun/aliases.ini", pair.AliasFile(moreLines));
    }

    // Connects with a table t that holds 1, replayed on the standby, then stops the primary.
    void ConnectAndLoseThePrimary() {
        Type("create table t(x int); insert into t values (1)");
        TModalScript script;
        script.Then("Database connection", Answer("PGTEST"))
            .Then("Database Login", Answer(QString::fromStdString(pair.Password())))
            .Then("Informacija", Answer(""));
        Click(form->BitBtn2, script);
        pair.ExpectOnStandby("1");
        pair.Primary().Stop("immediate");
    }

    // Runs the text, whose statement finds the connection lost; once "Izvajanje" shows the
    // reconnect trying again (the first attempt found no primary), acts on the window. What the
    // window showed, and the error box's text.
    QString FailureWhileReconnecting(const QString& sql, const std::function<void(QWidget*)>& act) {
        Type(sql);
        QString error;
        TModalScript script;
        script
            .Then("Izvajanje",
                  [&](QWidget* window) {
                      auto* activity = window->findChild<QLabel*>("Activity");
                      const QRegularExpression again(
                          "^Ponovno se povezujem, poskus ([2-9]|\\d\\d+) "
                          "\\.\\.\\.$");
                      if (QTest::qWaitFor(
                              [&] {
                                  shown = activity->text();
                                  return again.match(shown).hasMatch();
                              },
                              BoundMs(5000)))
                          act(window);
                  })
            .Then("VEDRUN", ReadAndClose(error));
        Click(form->BitBtn2, script);
        return error;
    }

    TPgStandbyPair pair;
    QString shown;
};
} // namespace

TEST_F(ConsoleFailover, TheStandbyPromotedWhileTheWindowShowsTheRetriesTakesTheNextCommand) {
    ConnectAndLoseThePrimary();
    std::optional<TPromotionMeanwhile> promotion;
    const QString error = FailureWhileReconnecting(
        "insert into t values (2)", [&](QWidget*) { promotion.emplace(pair.Standby()); });
    ASSERT_TRUE(promotion) << "never shown trying again: " << shown.toStdString();
    const QString place = QString::fromStdString(pair.Place(pair.Standby()));
    EXPECT_TRUE(error.contains("server closed the connection unexpectedly")) << error.toStdString();
    EXPECT_TRUE(error.endsWith("\nPonovno povezano z " + place + ".")) << error.toStdString();
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), "PGTEST  " + place);
    EXPECT_EQ(promotion->Finished(), "");

    QString message;
    TModalScript again;
    again.Then("Informacija", ReadAndClose(message));
    Type("insert into t values (3)");
    Click(form->BitBtn2, again);
    EXPECT_EQ(message, "Število spremenjenih vrstic: 1");
    pair.ExpectOnStandby("1,3");
}

TEST_F(ConsoleFailover, PrekliciDuringTheRetriesEndsTheCommandAndLeavesTheConsoleUnconnected) {
    UseAlias("CONNECT TIMEOUT = 60\n");
    ConnectAndLoseThePrimary();
    const QString error = FailureWhileReconnecting(
        "insert into t values (2)", [](QWidget* window) { ClickButton(window, "Cancel"); });
    EXPECT_TRUE(shown.startsWith("Ponovno se povezujem, poskus ")) << shown.toStdString();
    EXPECT_TRUE(error.contains("\nPonovna povezava ni uspela: The connection attempt was "
                               "cancelled before the server answered (cancelled by the user"))
        << error.toStdString();
    EXPECT_TRUE(error.endsWith("\nNaslednji ukaz vpraša za bazo.")) << error.toStdString();
    EXPECT_FALSE(module->DB.Connected());
    EXPECT_EQ(form->LBaza->text(), "") << "a lost connection leads nowhere";
}

// A standby promoted under the session takes writes from then on: the bar follows the next
// command, as the server's own client confirms the promotion.
TEST_F(ConsoleFailover, AStandbyPromotedUnderTheSessionIsNoLongerSamoZaBranje) {
    home.Write(".config/vedrun/aliases.ini",
               "[STANDBY]\nDRIVER = POSTGRES\nCONNECT = host=127.0.0.1 port=" +
                   std::to_string(pair.Standby().Port()) + " dbname=vedrun\n");
    const QString place =
        "STANDBY  " + QString::fromStdString(TPgStandbyPair::Place(pair.Standby()));
    Type("select 1");
    TModalScript first;
    first.Then("Database connection", Answer("STANDBY"))
        .Then("Database Login", Answer(QString::fromStdString(pair.Password())))
        .Then("Informacija", Answer(""));
    Click(form->BitBtn2, first);
    EXPECT_EQ(pair.Standby().Query("vedrun", "select pg_is_in_recovery()"), "t\n");
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place + ", samo za branje");

    pair.Standby().Promote();
    EXPECT_EQ(pair.Standby().Query("vedrun", "select pg_is_in_recovery()"), "f\n");
    TModalScript again;
    again.Then("Informacija", Answer(""));
    Click(form->BitBtn2, again);
    EXPECT_EQ(form->LBaza->toolTip().section('\n', 0, 0), place);
}
