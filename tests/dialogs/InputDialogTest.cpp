/*
 * Runs the text question dialog modally and checks its layout and the ways to leave it. Each test
 * queues an answer, then calls AskText, which returns after the answer has closed the dialog.
 * Confirming hands back the edited text and true; cancelling by key, button or close box gives
 * false and leaves the caller's string as it was. The shared Ask helper also checks that the
 * queued answer ran and that no dialog is left behind.
 */
#include "SloDial3.h"

#include "DialogAnswers.h"
#include "Eventually.h"
#include "ModalScript.h"
#include "ScreenCentre.h"
#include "TempHome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {
using TAnswer = std::function<void(QWidget*)>;

// The caption is compared with its ampersand, so "&V redu" matches and "V redu" does not. Without
// a match the result is null.
QPushButton* ButtonCaptioned(QWidget* dialog, const QString& caption) {
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

class AskTextTest : public testing::Test {
protected:
    TTempHome home;

    // Asks with the answer acting on the dialog; the value goes in and comes out.
    bool Ask(std::string& value, const TAnswer& answer) {
        // Counted before the call, so that dialogs already held by the owner do not upset the
        // comparison afterwards.
        const int dialogsBefore = OwnedDialogs();
        TModalScript script;
        // The answer has to be queued first: AskText blocks until the dialog closes, and nothing
        // after it could reach the dialog.
        script.Then("Povezava", answer);
        const bool confirmed = AskText("Povezava", "Ime aliasa", value);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(OwnedDialogs(), dialogsBefore) << "the dialog is freed";
        return confirmed;
    }
};

TEST_F(AskTextTest, ControlsSitWhereTheDialogUnitsPutThem) {
    std::string value = "KELMA";
    // The application font's dialog units are w = 6, h = 13 (its 52 letters measure 353 x 13):
    // 180 x 63 units make 270 x 102 pixels, and so on.
    Ask(value, [](QWidget* dialog) {
        // 6 * 180 / 4 = 270, and 13 * 63 / 8 = 102.375, which rounds to 102.
        const QSize client(270, 102);
        EXPECT_EQ(dialog->size(), client);
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        EXPECT_EQ(dialog->minimumSize(), client);
        EXPECT_EQ(dialog->maximumSize(), client);
        // A window system may place the frame some time after the dialog is shown, so the position
        // is polled.
        EXPECT_EVENTUALLY(dialog->frameGeometry().topLeft() == CentredFrameCorner(dialog));
        EXPECT_FALSE(dialog->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

        auto* label = dialog->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Ime aliasa");
        // Both offsets are 8 units: 6 * 8 / 4 = 12 and 13 * 8 / 8 = 13.
        EXPECT_EQ(label->pos(), QPoint(12, 13));
        EXPECT_EQ(label->size(), label->sizeHint());

        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // The top is at 19 units, 30.875 rounded to 31, and the width below is 164 units, 6 * 164
        // / 4 = 246.
        EXPECT_EQ(edit->pos(), QPoint(label->x(), 31));
        EXPECT_EQ(edit->width(), 246);
        EXPECT_EQ(edit->maxLength(), 255);
        EXPECT_EQ(edit->text(), "KELMA");
        // The whole text starts selected and focused, so the first typed character replaces it.
        EXPECT_EQ(edit->selectedText(), "KELMA");
        EXPECT_EQ(dialog->focusWidget(), edit);

        // The row is at 41 units, 66.625 rounded to 67. A button is 50 x 14 units: 75 pixels, and
        // 22.75 rounded to 23.
        const int top = 67;
        const QSize size(75, 23);
        auto* confirm = ButtonCaptioned(dialog, "&V redu");
        auto* cancel = ButtonCaptioned(dialog, "&Prekliči");
        ASSERT_TRUE(confirm && cancel);
        // The buttons start at 38 and 92 units, which is 57 and 138 pixels; 57 + 75 = 132 leaves a
        // gap of 6 between them.
        EXPECT_EQ(confirm->geometry(), QRect(QPoint(57, top), size));
        EXPECT_EQ(cancel->geometry(), QRect(QPoint(138, top), size));
        EXPECT_TRUE(confirm->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        for (const QWidget* control :
             {static_cast<QWidget*>(label), static_cast<QWidget*>(edit),
              static_cast<QWidget*>(confirm), static_cast<QWidget*>(cancel)})
            EXPECT_TRUE(control->objectName().isEmpty());
        // AskText is still waiting for the dialog, and the test goes on once it closes.
        CloseBox(dialog);
    });
}

TEST_F(AskTextTest, OnlyConfirmingChangesTheValue) {
    // Builds an answer that types and then hands over to another answer. Text and follow-up are
    // captured by value, because the built function is run long after these arguments are gone.
    const auto type = [](const QString& text, const TAnswer& then) {
        return [text, then](QWidget* dialog) {
            TypeText(dialog, text);
            then(dialog);
        };
    };
    const auto click = [](const QString& caption) {
        return [caption](QWidget* dialog) {
            // A mouse click presses and releases at once, without the short animation of a key
            // press, so no wait for closing is needed here.
            QTest::mouseClick(ButtonCaptioned(dialog, caption), Qt::LeftButton);
        };
    };
    // 300 characters go past the edit's limit of 255, and the expected result is the first 255.
    const QString tooLong(300, 'a');
    const struct {
        const char* what;
        std::string initial;
        TAnswer answer;
        bool confirmed;
        std::string value;
    } cases[] = {
        {"Enter confirms", "KELMA", Press(Qt::Key_Return), true, "KELMA"},
        {"the first key replaces the selected text", "KELMA", type("DRUGA", Press(Qt::Key_Return)),
         true, "DRUGA"},
        {"Esc cancels", "KELMA", type("DRUGA", Press(Qt::Key_Escape)), false, "KELMA"},
        {"close box cancels", "KELMA", type("DRUGA", CloseBox), false, "KELMA"},
        {"empty confirm", "KELMA",
         [](QWidget* d) {
             // With the whole text selected, one Backspace empties the edit. An empty string is a
             // valid confirmed value, not a cancel.
             PressKey(d, Qt::Key_Backspace);
             PressAndWaitClose(d, Qt::Key_Return);
         },
         true, ""},
        {"typing stops at 255", "", type(tooLong, Press(Qt::Key_Return)), true,
         std::string(255, 'a')},
        {"confirm button", "KELMA", type("DRUGA", click("&V redu")), true, "DRUGA"},
        {"cancel button", "KELMA", type("DRUGA", click("&Prekliči")), false, "KELMA"},
        {"Alt+P cancels", "KELMA", type("DRUGA", Press(Qt::Key_P, Qt::AltModifier)), false,
         "KELMA"},
        {"Enter on the focused cancel button", "KELMA",
         [](QWidget* d) {
             // Focus starts in the edit, so the first Tab reaches the confirm button and the
             // second the cancel button.
             PressKey(d, Qt::Key_Tab);
             PressKey(d, Qt::Key_Tab);
             EXPECT_EQ(qobject_cast<QPushButton*>(d->focusWidget())->text(), "&Prekliči");
             // Enter presses the focused button even though the confirm button is the dialog's
             // default, so the value must stay.
             PressAndWaitClose(d, Qt::Key_Return);
         },
         false, "KELMA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ask writes through its reference, so it gets a copy and the case keeps its initial text.
        std::string value = c.initial;
        EXPECT_EQ(Ask(value, c.answer), c.confirmed);
        EXPECT_EQ(value, c.value);
    }
}
} // namespace
