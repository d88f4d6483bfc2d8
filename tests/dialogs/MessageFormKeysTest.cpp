/*
 * Shows real modal message dialogs and checks which button each key, click or close box presses,
 * where the window lands and that it is freed. The answer is queued in a TModalScript before the
 * dialog is shown, because the showing call gives its code back only when the dialog is done. So
 * each answer has to end by closing the dialog, and checks on the open dialog belong inside it.
 */
#include "SloDial3.h"

#include "Application.h"
#include "DialogAnswers.h"
#include "Eventually.h"
#include "ModalScript.h"
#include "ScreenCentre.h"
#include "TempHome.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {
using TAnswer = std::function<void(QWidget*)>;

class MessageFormShown : public testing::Test {
protected:
    TTempHome home;

    // Shows a message that the answer handles, as the user would; returns the dialog's code.
    int Show(const ButtonKinds& buttons, const TAnswer& answer, int x = -1, int y = -1) {
        // The count is compared with the one from before and not with zero, so dialogs that
        // something else owns do not disturb the check.
        const int dialogsBefore = OwnedDialogs();
        TModalScript script;
        script.Then("Potrditev", answer);
        // 77 is the help context, which the Help cases look for later. The title that the script
        // waits for, "Potrditev", goes with mkConfirmation.
        const int result = ShowMessageForm("Nadaljujem?", mkConfirmation, buttons, 77, x, y);
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(OwnedDialogs(), dialogsBefore) << "the dialog is freed";
        return result;
    }
};

// Leaves the dialog open, so the caller must still close it with another key.
void EscDoesNothing(QWidget* dialog) {
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MessageFormShown, KeysPressTheButtonsTheirRolesGive) {
    // The focused name is checked before the answer runs, since Enter goes to the focused button.
    // The close box gives mrCancel even where no Cancel button is shown, while Esc on a lone OK
    // gives mrOk.
    const struct {
        const char* what;
        ButtonKinds buttons;
        QString focused;
        TAnswer answer;
        int expected;
    } cases[] = {
        {"OK: Enter", {bkOK}, "OK", Press(Qt::Key_Return), mrOk},
        {"OK: Esc, it is the cancel button too", {bkOK}, "OK", Press(Qt::Key_Escape), mrOk},
        {"OK: close box", {bkOK}, "OK", CloseBox, mrCancel},
        {"OK: Alt+V", {bkOK}, "OK", Press(Qt::Key_V, Qt::AltModifier), mrOk},
        {"Yes/No: Enter", {bkYes, bkNo}, "Yes", Press(Qt::Key_Return), mrYes},
        {"Yes/No: Esc", {bkYes, bkNo}, "Yes", Press(Qt::Key_Escape), mrNo},
        {"Yes/No: Alt+N", {bkYes, bkNo}, "Yes", Press(Qt::Key_N, Qt::AltModifier), mrNo},
        {"Yes/No: Alt+D", {bkYes, bkNo}, "Yes", Press(Qt::Key_D, Qt::AltModifier), mrYes},
        {"OK/Cancel: Esc", {bkOK, bkCancel}, "OK", Press(Qt::Key_Escape), mrCancel},
        {"OK/Cancel: Alt+P", {bkOK, bkCancel}, "OK", Press(Qt::Key_P, Qt::AltModifier), mrCancel},
        {"OK/Cancel: Enter presses the focused button",
         {bkOK, bkCancel},
         "OK",
         [](QWidget* dialog) {
             // Tab moves the focus from OK to Cancel, so Enter must give mrCancel. A dialog that
             // always pressed its default button would give mrOk here.
             QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
             PressAndWaitClose(dialog, Qt::Key_Return);
         },
         mrCancel},
        {"Yes/No/Cancel: Esc", {bkYes, bkNo, bkCancel}, "Yes", Press(Qt::Key_Escape), mrCancel},
        {"Abort/Retry/Ignore: Enter on the focused Abort",
         {bkAbort, bkRetry, bkIgnore},
         "Abort",
         Press(Qt::Key_Return),
         mrAbort},
        {"Abort/Retry/Ignore: no Esc button",
         {bkAbort, bkRetry, bkIgnore},
         "Abort",
         [](QWidget* dialog) {
             // None of the three buttons answers Esc, so the dialog has to stay. Alt+O then closes
             // it through Retry.
             EscDoesNothing(dialog);
             PressAndWaitClose(dialog, Qt::Key_O, Qt::AltModifier);
         },
         mrRetry},
        {"Abort/Retry/Ignore: Alt+E",
         {bkAbort, bkRetry, bkIgnore},
         "Abort",
         Press(Qt::Key_E, Qt::AltModifier),
         mrIgnore},
        {"Abort/Retry/Ignore: close box",
         {bkAbort, bkRetry, bkIgnore},
         "Abort",
         CloseBox,
         mrCancel},
        {"OK/Help: Help opens the help and stays",
         {bkOK, bkHelp},
         "OK",
         [](QWidget* dialog) {
             // Set to 0 first, so a 77 found afterwards can come only from this key press.
             Application->HelpContext(0);
             QTest::keyClick(dialog->focusWidget(), Qt::Key_M, Qt::AltModifier);
             // A button pressed by key clicks after a short animation, so the check waits for the
             // help instead of reading it at once.
             EXPECT_EVENTUALLY(Application->LastHelpContext() == 77);
             EXPECT_TRUE(dialog->isVisible());
             PressAndWaitClose(dialog, Qt::Key_Return);
         },
         mrOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int result = Show(c.buttons, [&](QWidget* dialog) {
            EXPECT_EQ(dialog->focusWidget()->objectName(), c.focused);
            c.answer(dialog);
        });
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(MessageFormShown, EachButtonClosesWithItsCode) {
    // The codes are written as plain numbers, which pins the values themselves: a renumbered
    // constant would go unnoticed in a comparison with its own name.
    const struct {
        ButtonKind kind;
        QString name;
        int code;
    } cases[] = {{bkYes, "Yes", 6},       {bkNo, "No", 7},       {bkOK, "OK", 1},
                 {bkCancel, "Cancel", 2}, {bkAbort, "Abort", 3}, {bkRetry, "Retry", 4},
                 {bkIgnore, "Ignore", 5}, {bkAll, "All", 8}};
    for (const auto& c : cases) {
        const int result = Show({c.kind}, [&](QWidget* dialog) { ClickButton(dialog, c.name); });
        EXPECT_EQ(result, c.code) << c.name.toStdString();
    }
    // Help is the one button that does not close the dialog, so it stands outside the table and
    // needs the close box to end, which gives mrCancel.
    const int result = Show({bkHelp}, [](QWidget* dialog) {
        Application->HelpContext(0);
        ClickButton(dialog, "Help");
        EXPECT_EQ(Application->LastHelpContext(), 77);
        EXPECT_TRUE(dialog->isVisible());
        CloseBox(dialog);
    });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(MessageFormShown, OuterEdgesGoToTheCoordinatesOrCentreBelowZero) {
    // Each axis is decided on its own: {10, -1} puts the left edge at 10 and centres the height,
    // and {-5, 0} centres the width and touches the top. Zero is a real coordinate; every negative
    // number means centre.
    const struct { int x, y; } cases[] = {{-1, -1}, {0, 0}, {10, -1}, {-1, 20}, {30, 40}, {-5, 0}};
    for (const auto& c : cases) {
        Show(
            {bkOK},
            [&](QWidget* dialog) {
                const QPoint centred = CentredFrameCorner(dialog);
                const QPoint expected(c.x >= 0 ? c.x : centred.x(), c.y >= 0 ? c.y : centred.y());
                // The place is polled because a window system may settle a window's frame only
                // after it is shown.
                EXPECT_EVENTUALLY(dialog->frameGeometry().topLeft() == expected)
                    << c.x << "," << c.y;
                PressAndWaitClose(dialog, Qt::Key_Return);
            },
            c.x, c.y);
    }
}

TEST_F(MessageFormShown, ShowInfoHasOneOkThatEnterAndEscBothPress) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const int dialogsBefore = OwnedDialogs();
        TModalScript script;
        script.Then("Informacija", [key](QWidget* dialog) {
            EXPECT_NE(dialog->findChild<QLabel*>("Image"), nullptr);
            EXPECT_EQ(dialog->findChild<QLabel*>("Message")->text(), "Število vrstic: 3");
            const auto buttons = dialog->findChildren<QPushButton*>();
            // Guards the uses of buttons[0] below; a failed assertion leaves only this answer, not
            // the whole test.
            ASSERT_EQ(buttons.size(), 1);
            // The ampersand is what makes Alt+V press the button.
            EXPECT_EQ(buttons[0]->text(), "&V redu");
            EXPECT_TRUE(buttons[0]->isDefault());
            EXPECT_EQ(dialog->focusWidget(), buttons[0]);
            // Centred by whole-number division, so an odd remainder puts the button half a pixel
            // to the left.
            EXPECT_EQ(buttons[0]->x(), (dialog->width() - buttons[0]->width()) / 2);
            PressAndWaitClose(dialog, key);
        });
        ShowInfo("Število vrstic: 3");
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
        EXPECT_EQ(OwnedDialogs(), dialogsBefore);
    }
}
} // namespace
