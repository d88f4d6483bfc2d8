/*
 * Opens the file dialog and the editor's context menu with clicks and compares the words Qt puts
 * on them with the Slovenian ones. Both windows run while the click that opened them is still
 * being handled, so each test first hands over code that reads the texts from inside and then
 * closes the window.
 */
#include "ConsoleFixture.h"
#include "Eventually.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Qt's own windows speak Slovenian with the program; the texts the program sets stay its own.
TEST_F(Console, TheFileDialogSpeaksSlovenian) {
    QStringList texts;
    TModalScript script;
    script.Then("Odpri sql stavke", [&](QWidget* dialog) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        texts << buttons->button(QDialogButtonBox::Cancel)->text();
        for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            texts << dialog->findChild<QLabel*>(label)->text();
        PressKey(dialog, Qt::Key_Escape);
    });
    Click(form->Button1, script);
    EXPECT_EQ(texts, (QStringList{"Prekliči", "Išči v:", "Ime &datoteke:", "Datoteke vrste:"}));
}

TEST_F(Console, TheEditorsContextMenuSpeaksSlovenian) {
    form->activateWindow();
    form->MSql->setFocus();
    EXPECT_EVENTUALLY(form->MSql->hasFocus());
    QStringList entries;
    // The menu runs a loop of its own; a timer reads it from there.
    QTimer poll;
    // Ticks do nothing until a popup is open. Once entries is filled, later ticks return early, so
    // the list is not gathered twice.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !entries.isEmpty())
            return;
        // An action's text can carry its shortcut after a tab; only the part before it is kept,
        // with the ampersand of its mnemonic.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text().section('\t', 0, 0);
        menu->close();
    });
    poll.start(10);
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {},
                      form->MSql->mapTo(form.get(), form->MSql->rect().center()));
    EXPECT_EVENTUALLY(!entries.isEmpty());
    EXPECT_EQ(entries, (QStringList{"&Razveljavi", "&Uveljavi", "&Izreži", "S&kopiraj", "Pri&lepi",
                                    "Izbriši", "Izberi vse"}));
}
