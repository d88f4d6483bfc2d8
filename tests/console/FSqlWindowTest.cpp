/*
 * Drives the console's main window with key presses, clicks and drags, and checks its layout,
 * focus, closing and file loading. The Console fixture supplies the form, the module and a home
 * folder that the tests fill with files. Where a click brings up dialogs, the test first lists
 * their titles and the action for each in a TModalScript, then passes it to Click together with
 * the button. Focus, visibility and sizes can change only once the event loop has run, so the
 * tests wait for them with EXPECT_EVENTUALLY before they rely on them.
 */
#include "Button.h"
#include "ClickLabel.h"
#include "ConsoleFixture.h"
#include "Eventually.h"
#include "LinesOf.h"
#include "MemoLines.h"
#include "MouseDrag.h"
#include "Splitter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

TEST_F(Console, WindowAndControlsAsDesigned) {
    EXPECT_EQ(form->windowTitle(), "Podatkovna baza");
    EXPECT_EQ(form->size(), QSize(485, 416));
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_FALSE(form->windowIcon().isNull());
    const struct {
        QWidget* button;
        const char* name;
        QString caption;
        QRect geometry;
    } buttons[] = {
        {form->Button1, "Button1", "Odpri...", {5, 4, 75, 25}},
        {form->BitBtn2, "BitBtn2", "Start", {225, 4, 75, 25}},
        {form->BitBtn3, "BitBtn3", "Open", {305, 4, 75, 25}},
        {form->BitBtn1, "BitBtn1", "&Zapri", {385, 3, 75, 25}},
    };
    for (const auto& b : buttons) {
        // Finding the button by its object name as well proves that the member and the name belong
        // to the same widget.
        EXPECT_EQ(b.button, form->findChild<QWidget*>(b.name));
        EXPECT_EQ(static_cast<TButton*>(b.button)->text(), b.caption);
        EXPECT_EQ(b.button->geometry(), b.geometry) << b.name;
    }
    EXPECT_EQ(form->BDatoteka->geometry(), QRect(81, 4, 16, 25));
    ASSERT_TRUE(form->BDatoteka->menu());
    const QList<QAction*> entries = form->BDatoteka->menu()->actions();
    // An ASSERT, not an EXPECT, since the next lines index entries[0] and would read past an empty
    // list.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), "Zaženi datoteko ...");
    EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
    EXPECT_EQ(form->ODZazeni.Title, "Zaženi datoteko");
    EXPECT_EQ(form->ODZazeni.NameFilters(), form->OD.NameFilters());
    EXPECT_EQ(form->Panel2->height(), 33);
    // The label fills the gap between its neighbours: BDatoteka ends at 81 + 16 = 97, the label
    // runs from 100 to 219, and BitBtn2 starts at 225.
    EXPECT_EQ(form->LBaza->geometry(), QRect(100, 4, 119, 25));
    EXPECT_EQ(form->LBaza->text(), "") << "not connected";
    EXPECT_EQ(form->PC->tabPosition(), QTabWidget::South);
    EXPECT_EQ(form->PC->tabText(0), "Query");
    EXPECT_EQ(form->PC->tabText(1), "Rezultat");
    EXPECT_EQ(form->PC->tabText(2), "Sporočila");
    EXPECT_TRUE(form->MSporocila->isReadOnly());
    EXPECT_EQ(form->PC->currentIndex(), 0);
    EXPECT_TRUE(form->MSql->isVisible());
    EXPECT_EQ(form->MSql->toPlainText(), "");
    EXPECT_EQ(form->MSql->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form->MSql->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(form->MStavki->isVisible());
    EXPECT_FALSE(form->Splt->isVisible());
    // The height is set although the memo is still hidden.
    EXPECT_EQ(form->MStavki->height(), 71);
    EXPECT_EQ(form->Iq.DatabaseName(), "DBVEDRUN");
    EXPECT_EQ(form->OD.Title, "Odpri sql stavke");
    EXPECT_EQ(form->OD.NameFilters(), QStringList({"Sql datoteke (*.sql)", "Vse datoteke (*)"}));
    EXPECT_EQ(form->OD.DefaultExt, "SQL");
}

TEST_F(Console, DraggingTheSplitterKeepsTheWindowsSize) {
    Type("select 1");
    TModalScript script;
    // Opening the query needs a connection, so the alias dialog comes first. The splitter, hidden
    // at start-up, is visible once a statement has run, and only then can it be dragged.
    script.Then("Database connection", Answer("T"));
    Click(form->BitBtn3, script);
    form->PC->setCurrentIndex(0);
    for (const bool maximised : {false, true}) {
        if (maximised) {
            form->showMaximized();
            // Maximising is carried out by the window system some time after the call. Both the
            // state and the size must have changed before the sizes below are noted, or the drags
            // would be compared with those of the normal window.
            EXPECT_EVENTUALLY(form->isMaximized() && form->size() != QSize(485, 416));
        }
        EXPECT_EVENTUALLY(form->Splt->isVisible());
        const QSize size = form->size();
        const QSize minimum = form->minimumSize();
        // The two memos share this height, and a drag only divides it anew: what one gains the
        // other loses, so their sum stays the same through all the drags.
        const int room = form->MSql->height() + form->MStavki->height();
        // Each drag starts where the one before ended. Up 2000 stops with 30 pixels left to the
        // editor, down 2000 closes the history, and up 100 opens it to 100. Down 69 leaves 31,
        // which is still allowed, but one pixel more would leave 30, and there the history closes
        // to 0. The order of the rows therefore matters, while the first drag goes so far that the
        // starting height does not.
        const struct {
            int dy;
            int history; // -1: all but the editor's 30 pixels
        } drags[] = {{-2000, -1}, {2000, 0}, {-100, 100}, {69, 31}, {1, 0}};
        for (const auto& d : drags) {
            DragVertically(form->Splt, QPoint(20, 1), d.dy);
            const int history = d.history < 0 ? room - TSplitter::MinSize : d.history;
            EXPECT_EVENTUALLY(form->MStavki->height() == history) << maximised << " " << d.dy;
            EXPECT_EVENTUALLY(form->MSql->height() == room - history) << maximised << " " << d.dy;
            EXPECT_EQ(form->size(), size) << maximised << " " << d.dy;
            EXPECT_EQ(form->minimumSize(), minimum) << maximised << " " << d.dy;
            EXPECT_TRUE(form->Splt->isVisible());
        }
    }
}

TEST_F(Console, TabOrderStartsAtZapriWhichHasTheFocus) {
    EXPECT_EVENTUALLY(QApplication::focusWidget() == form->BitBtn1);
    // BitBtn1 is not in the list because it has the focus before the first Tab.
    const QWidget* order[] = {form->BitBtn2,   form->BitBtn3, form->Button1,
                              form->BDatoteka, form->PC,      form->MSql};
    for (const QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // A container may hand the focus to a widget inside it, as PC can to its tab bar, so a
        // descendant counts as well.
        EXPECT_TRUE(focus == next || next->isAncestorOf(focus)) << next->objectName().toStdString();
    }
}

// Start-up makes no folder: the built-in database's comes with its first connect, the log's with
// the first "Start".
TEST_F(Console, StartingMakesNoFolder) {
    EXPECT_EVENTUALLY(form->isVisible());
    // Runs what start-up left waiting in the event queue, so that a folder made by a delayed step
    // would be found too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(home / ".local/share/vedrun"));
    EXPECT_FALSE(std::filesystem::exists(home / "Temp"));
}

TEST_F(Console, EnterRightAfterStartClosesTheWindow) {
    EXPECT_EVENTUALLY(QApplication::focusWidget() == form->BitBtn1);
    QTest::keyClick(form->BitBtn1, Qt::Key_Return);
    EXPECT_EVENTUALLY(!form->isVisible());
}

TEST_F(Console, ASmallWindowKeepsItsButtonBarWhole) {
    // Far narrower than the bar needs: as designed, BitBtn1 ends at 385 + 75 = 460. The window
    // must either refuse this size or move its buttons; the test accepts both.
    form->resize(200, 150);
    for (QWidget* button : {form->Button1, form->BitBtn2, form->BitBtn3, form->BitBtn1}) {
        const QRect inWindow(button->mapTo(form.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(form->rect().contains(inWindow) &&
                    form->Panel2->rect().contains(button->geometry()))
            << button->objectName().toStdString() << " outside the window of " << form->width()
            << "x" << form->height();
    }
}

TEST_F(Console, ZapriClosesTheWindowAndItsOpenResult) {
    form->Iq.SQL.Add("select 1");
    form->Iq.Open();
    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
    EXPECT_EVENTUALLY(!form->isVisible());
    // The form outlives the module here, so the result must be closed by the time the module is
    // gone. It makes no difference to the check whether the window or the module closed it.
    module.reset();
    EXPECT_FALSE(form->Iq.Active());
}

TEST_F(Console, LoadingAFileReplacesTheEditorText) {
    // A line end closes a line and does not start another, so CR LF after the last line adds
    // nothing, while a second LF gives one empty line. Byte 1A is kept as text and does not end
    // the file. The last file is not valid UTF-8 because of its byte 8A, so all of it is read as
    // Windows-1250, even E8 9A 9E, which alone would pass as UTF-8.
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } files[] = {
        {"", {}},
        {"select 1\r\nfrom a\r\nwhere b\r\n", {"select 1", "from a", "where b"}},
        {"select 'čšž'\n\n", {"select 'čšž'", ""}},
        {"select 1 -- \x1a end\n", {"select 1 -- \x1a end"}},
        {"select '\x8atevilo \xe8\x9a\x9e'", {"select 'Število čšž'"}},
    };
    int number = 0;
    for (const auto& file : files) {
        // Puts text back before each file, so that a load that did nothing fails the check, even
        // for the empty file.
        Type("old text");
        const std::string name = "in" + std::to_string(++number) + ".sql";
        home.Write(name, file.bytes);
        TModalScript script;
        script.Then("Odpri sql stavke", ChooseFile((home / name).string()));
        Click(form->Button1, script);
        EXPECT_EQ(LinesOf(MemoLines(form->MSql)), file.lines) << file.bytes;
    }
}

TEST_F(Console, LoadingAFileIsOneStepOfTheEditorsUndo) {
    const QString typed = "select 1\nfrom typed";
    Type(typed);
    home.Write("in.sql", "select 2\r\nfrom loaded\r\n");
    const QString loaded = "select 2\nfrom loaded\n";
    TModalScript script;
    script.Then("Odpri sql stavke", ChooseFile((home / "in.sql").string()));
    Click(form->Button1, script);
    ASSERT_EQ(form->MSql->toPlainText(), loaded);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A single undo must bring back the whole typed text; a load made of a clearing and an
        // insertion as separate steps would stop at an empty editor. Ctrl+Shift+Z and Ctrl+Y must
        // both redo it.
        QString text;
    } steps[] = {
        {Qt::Key_Z, Qt::ControlModifier, typed},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, loaded},
        {Qt::Key_Z, Qt::ControlModifier, typed},
        {Qt::Key_Y, Qt::ControlModifier, loaded},
    };
    for (const auto& step : steps) {
        Activate();
        form->MSql->setFocus();
        QTest::keyClick(form->MSql, step.key, step.modifiers);
        EXPECT_EQ(form->MSql->toPlainText(), step.text) << step.key << " " << step.modifiers;
    }
}

TEST_F(Console, CancellingTheFileDialogLeavesTheEditor) {
    Type("keep me");
    TModalScript script;
    script.Then("Odpri sql stavke", [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); });
    Click(form->Button1, script);
    EXPECT_EQ(form->MSql->toPlainText(), "keep me");
}

TEST_F(Console, AFileThatCannotBeReadLeavesTheEditorAndSaysWhy) {
    Type("keep me");
    // The literal is split after \x7f because E is a hex digit and would be taken into the escape.
    // The length 6 (one byte, three letters, two NULs) is given because the string would otherwise
    // end at the first NUL.
    home.Write("binary.sql", std::string("\x7f"
                                         "ELF\0\0",
                                         6));
    const struct {
        std::string path;
        QString message;
    } cases[] = {
        {(home / "missing.sql").string(),
         QString::fromStdString("Cannot open file " + (home / "missing.sql").string() + ".")},
        {(home / "binary.sql").string(),
         QString::fromStdString("Datoteka " + (home / "binary.sql").string() +
                                " ima bajte NUL, kot jih nima nobena besedilna datoteka: "
                                "urejevalnik je ni odprl, njegovo besedilo je ostalo "
                                "nespremenjeno. Odprite besedilno datoteko.")},
    };
    for (const auto& c : cases) {
        QString message;
        TModalScript script;
        script.Then("Odpri sql stavke", ChooseFile(c.path)).Then("VEDRUN", ReadAndClose(message));
        Click(form->Button1, script);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(form->MSql->toPlainText(), "keep me");
    }
}

TEST_F(Console, TheFileDialogAddsTheExtensionAndOpensInTheFolderLastUsed) {
    home.Write("sub/skript.sql", "select 42\n");
    TModalScript script;
    // The name is chosen without its extension. DefaultExt is "SQL" in capitals but the file ends
    // in ".sql", so on a case-sensitive file system the load works only if the ending is added in
    // lower case.
    script.Then("Odpri sql stavke", ChooseFile((home / "sub/skript").string()));
    Click(form->Button1, script);
    EXPECT_EQ(LinesOf(MemoLines(form->MSql)), std::vector<std::string>{"select 42"});

    QString folder;
    TModalScript again;
    // The second dialog is opened only to read its folder, and Esc leaves it without loading
    // anything.
    again.Then("Odpri sql stavke", [&](QWidget* dialog) {
        folder = static_cast<QFileDialog*>(dialog)->directory().absolutePath();
        PressKey(dialog, Qt::Key_Escape);
    });
    Click(form->Button1, again);
    EXPECT_EQ(folder, QString::fromStdString((home / "sub").string()));
}
