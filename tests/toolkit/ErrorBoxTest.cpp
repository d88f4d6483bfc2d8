#include "ErrorBox.h"
#include "Button.h"
#include "EventHandler.h"
#include "Eventually.h"
#include "Exception.h"
#include "ModalScript.h"

#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

TEST(WithClosingPeriod, APeriodOnlyAfterACharacterAboveThePeriod) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"Disk full", "Disk full."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see log)", "(see log)"},
        {"Cannot connect to database 'DBVEDRUN'", "Cannot connect to database 'DBVEDRUN'"},
        {"said \"no\"", "said \"no\""},
        {"a,", "a,"},
        {"a-", "a-"},
        {"trailing ", "trailing "},
        {"I/O error 5", "I/O error 5."},
        {"path/", "path/."},
        {"100%", "100%"},
        {"črka č", "črka č."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithClosingPeriod(c.message), c.shown) << c.message;
}

TEST(DefaultHandler, AFailingHandlerShowsTheErrorBoxAndTheLoopGoesOn) {
    QWidget window;
    auto* button = new TButton("Go", &window);
    int runs = 0;
    QObject::connect(button, &QPushButton::clicked, Handled([&] {
                         ++runs;
                         throw Exception("Disk full");
                     }));
    window.show();
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    {
        TModalScript script;
        script.Then("VEDRUN", [&](QWidget* box) {
            auto* message = qobject_cast<QMessageBox*>(box);
            text = message->text();
            icon = message->icon();
            buttons = static_cast<int>(message->buttons().size());
            PressKey(box, Qt::Key_Return);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(text, "Disk full.");
        EXPECT_EQ(icon, QMessageBox::Critical);
        EXPECT_EQ(buttons, 1);
    }

    TModalScript again;
    again.Then("VEDRUN", [](QWidget* box) { PressKey(box, Qt::Key_Escape); });
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EVENTUALLY(runs == 2);
    EXPECT_TRUE(again.Done()) << again.Trouble().toStdString();
}
