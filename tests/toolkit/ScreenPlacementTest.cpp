#include "Application.h"
#include "ErrorBox.h"
#include "Eventually.h"
#include "LoginDialog.h"
#include "ModalScript.h"
#include "ScreenCentre.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

// The platform's dialogs sit centred on the screen by their outer size, frame included, whatever
// their owner: the application's hidden owner widget lies in the screen's upper-left part. A
// window manager that shrinks one after placing it leaves it centred: their size is fixed. One
// that the program sizes anew after it is shown is centred again.
TEST(ScreenPlacement, ThePlatformDialogsAreCentredByTheirOuterSize) {
    QWidget main; // a framed window already on the screen, as the console is
    main.resize(485, 416);
    main.show();
    const struct {
        QString title;
        std::function<void()> show;
        bool sizedByTheProgram; // else the user's to size once shown
    } cases[] = {
        {"VEDRUN", [] { ShowErrorBox("Disk full"); }, false},
        {"Database Login",
         [] {
             TLoginDialog dialog(Application->Owner(), "DBVEDRUN", "drovik");
             dialog.ShowModal();
         },
         true},
    };
    for (const auto& c : cases) {
        TModalScript script;
        script.Then(c.title, [&](QWidget* dialog) {
            EXPECT_EVENTUALLY(dialog->frameGeometry().topLeft() == CentredFrameCorner(dialog))
                << c.title.toStdString();
            dialog->resize(dialog->size() - QSize(30, 0));
            EXPECT_EQ(dialog->frameGeometry().topLeft(), CentredFrameCorner(dialog))
                << c.title.toStdString() << " shrunk";
            // As a dialog that lays itself out anew once shown: centred at its new size.
            if (c.sizedByTheProgram) {
                dialog->setFixedSize(dialog->size() + QSize(120, 40));
                EXPECT_EVENTUALLY(dialog->frameGeometry().topLeft() == CentredFrameCorner(dialog))
                    << c.title.toStdString() << " laid out anew";
            }
            PressKey(dialog, Qt::Key_Escape);
        });
        c.show();
        EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
    }
}
