/*
 * Drives a real grid window over an SQLite query and checks what the user would see: the
 * clipboard, column widths, scrolling, CSV export and the dialog for one value. The fixture links
 * query, data source and grid; a test opens a statement, sends keys or mouse events, and compares
 * the result. Large results arrive in parts, so several tests check that an action first fetches
 * the rows still unread. Dialogs run their own event loops, so their answers are scripted before
 * the action that opens them.
 */
#include "DBGrid.h"
#include "DataSetModel.h"
#include "DataSource.h"
#include "Eventually.h"
#include "ModalScript.h"
#include "QueryText.h"
#include "RunningCall.h"
#include "SqliteQueryFixture.h"
#include "TinyFileSystem.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {
// The query lives in the base class and source is declared before grid, so the grid is destroyed
// first and what it refers to outlives it.
class DBGrid : public TSqliteQueryFixture<> {
protected:
    DBGrid() : grid(nullptr, &source) {
        source.SetDataSet(&query);
        grid.resize(600, 400);
        grid.show();
        grid.activateWindow();
        grid.setFocus();
    }
    void Open(const std::string& sql) {
        SetSqlText(query, sql);
        query.Open();
        // Waits for focus and for the first rows, so a statement opened through here has to return
        // at least one row.
        EXPECT_EVENTUALLY(grid.hasFocus() && grid.Model()->rowCount() > 0);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&grid, static_cast<Qt::Key>(key), modifiers);
    }
    // A drag with the left button, as the window system delivers it.
    void Drag(QWidget* widget, QPoint from, QPoint to) {
        // Events go to the native window, so positions are mapped from the widget to the grid,
        // which is itself the top-level window.
        QWindow* window = grid.windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, widget->mapTo(&grid, from));
        // The move goes by way of the midpoint, so the widget sees motion with the button down
        // before the final position.
        QTest::mouseMove(window, widget->mapTo(&grid, (from + to) / 2));
        QTest::mouseMove(window, widget->mapTo(&grid, to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, widget->mapTo(&grid, to));
    }
    QPoint CellCentre(int row, int column) {
        return grid.visualRect(grid.Model()->index(row, column)).center();
    }
    // Opens the grid's context menu with a right click, as the window system delivers it,
    // reads its entries and clicks the one named.
    QStringList ChooseFromMenu(const QString& entry) {
        QStringList entries;
        // The menu opens on the press or the release, as the platform has it, and runs a loop of
        // its own: a timer looks for it from there.
        QTimer poll;
        // Filling entries before the click also stops later ticks from clicking again. If the
        // named entry is absent, closing the menu ends its loop and lets the test go on to fail on
        // the list.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !entries.isEmpty())
                return;
            for (QAction* action : menu->actions())
                entries << action->text();
            for (QAction* action : menu->actions())
                if (action->text() == entry)
                    QTest::mouseClick(menu, Qt::LeftButton, {},
                                      menu->actionGeometry(action).center());
            if (menu->isVisible())
                menu->close();
        });
        poll.start(10);
        // CellCentre is in viewport coordinates, hence the mapping before the click is sent to the
        // window.
        QTest::mouseClick(grid.windowHandle(), Qt::RightButton, {},
                          grid.viewport()->mapTo(&grid, CellCentre(0, 0)));
        EXPECT_EVENTUALLY(!entries.isEmpty());
        return entries;
    }

    TDataSource source;
    TDBGrid grid;
};

// A recursive query that counts from 1 to count: Numbers(2) gives the rows (1, "row 1") and (2,
// "row 2"), without needing a table.
std::string Numbers(int count) {
    return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
           std::to_string(count) + ") select i, 'row ' || i as name from n";
}

// The text of rows 1 … count of Numbers, worked out here.
QString NumbersText(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString("%1\trow %1").arg(i);
    // The breaks stand between rows, with none after the last, as the clipboard text has it.
    return lines.join('\n');
}

// The text is read before Return closes the box. A window that is not a message box gives an empty
// string, which fails the caller's comparison.
QString ReadErrorBox(QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    const QString text = box ? box->text() : QString();
    PressKey(window, Qt::Key_Return);
    return text;
}
} // namespace

TEST_F(DBGrid, SelectAllThenCopyHoldsEveryRowNotOnlyThoseRead) {
    // Checks the model's signals and indexes as rows arrive, and aborts at the first
    // inconsistency.
    QAbstractItemModelTester tester(grid.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    Open(Numbers(3503));
    // Makes sure that part of the result is still unread; otherwise the copy below would prove
    // nothing.
    ASSERT_EQ(grid.Model()->rowCount(), TQuery::RowsReadOnOpen);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), NumbersText(3503));
    EXPECT_EQ(grid.Model()->rowCount(), 3503);
    // The selection has to take in the rows that arrived after Ctrl+A.
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 3503);
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "i\tname\n" + NumbersText(3503));
}

// The statement of a result read in part ends on its own thread while the window waits; the
// grid has let the rows go by then, so a paint meanwhile does not draw rows that are gone.
TEST_F(DBGrid, ClosingLetsTheRowsGoBeforeTheStatementsEndIsAwaited) {
    Open(Numbers(3503));
    // -1 tells a hook that did not run from one that saw no rows.
    int rowsWhileClosing = -1;
    // The hook takes over the waiting, so it has to call WaitEnded itself for the other kinds of
    // call as well.
    SetWaitHook([&](TRunningCall& call) {
        if (call.Kind() == TCallKind::Close)
            rowsWhileClosing = grid.Model()->rowCount();
        call.WaitEnded();
    });
    query.Close();
    // The hook refers to a local variable, so it must be removed before the test returns.
    SetWaitHook(nullptr);
    EXPECT_EQ(rowsWhileClosing, 0);
    EXPECT_EQ(grid.Model()->rowCount(), 0);
}

TEST_F(DBGrid, CopiesValuesAsShownAndKeepsTheTableShape) {
    Open("select null as a, '' as b, 'x' || char(9) || 'y' as c, 'two' || char(10) || 'lines' as "
         "d, '\"q' as e, x'00ff10' as f, 2.5 as g, 1.0 / 3 as h, 42 as i");
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // NULL and the empty string both copy as an empty field. Fields with a tab, a line break or a
    // quote are quoted, with inner quotes doubled: "q becomes """q". Binary values come as \x and
    // hexadecimal digits.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "\t\t\"x\ty\"\t\"two\nlines\"\t\"\"\"q\"\t\\x00ff10\t2.5\t0.3333333333333333\t42");
}

TEST_F(DBGrid, CellsOutsideTheSelectionStayEmptyInTheirPlace) {
    Open("select 'a1' as a, 'b1' as b, 'c1' as c union all select 'a2', 'b2', 'c2' union all "
         "select 'a3', 'b3', 'c3'");
    // The plain click starts a new selection and the Ctrl click adds to it, leaving two cells at
    // opposite corners.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(2, 2));
    Key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Row 2 and column b hold no selected cell and drop out. What remains is a two by two table,
    // where a1 has an empty field after it and c3 one before it.
    EXPECT_EQ(QApplication::clipboard()->text(), "a\tc\na1\t\n\tc3");
}

TEST_F(DBGrid, CtrlEndGoesToTheLastRowOfTheResult) {
    Open(Numbers(100000));
    // Sets the start of the selection, which Ctrl+Shift+End then extends to the last row.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(grid.currentIndex().row(), 99999);
    EXPECT_EQ(grid.Model()->rowCount(), 100000);
    Key(Qt::Key_C, Qt::ControlModifier);
    // 100000 rows have 99999 breaks between them.
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 99999);
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("\n100000\trow 100000"));
}

TEST_F(DBGrid, TheScrollBarDroppedAtItsEndShowsTheLastRow) {
    Open(Numbers(10000));
    QScrollBar* bar = grid.verticalScrollBar();
    EXPECT_EVENTUALLY(bar->maximum() > 0); // laid out: the handle stands where it is drawn
    // The style is asked where the handle is drawn, with the option filled in by hand from the
    // bar's state.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    const QPoint handle =
        bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar)
            .center();
    // The drop point lies 50 pixels past the bar, so the drag reaches the end wherever the handle
    // was taken.
    Drag(bar, handle, QPoint(handle.x(), bar->height() + 50));
    // Reaching the end reads more rows, which raises the maximum; the bar has to follow until both
    // agree.
    EXPECT_EVENTUALLY(grid.Model()->rowCount() == 10000 && bar->value() == bar->maximum());
    // Two pixels above the lower edge is still inside the last visible row, whose index is 9999.
    EXPECT_EQ(grid.rowAt(grid.viewport()->height() - 2), 9999);
}

// The smallest integer is written as a subtraction because 9223372036854775808 alone does not fit
// a signed 64-bit integer.
TEST_F(DBGrid, AResultThatCannotBeReadToItsEndCopiesNothingAndSaysSo) {
    // abs() of the smallest integer overflows, so reading fails at row 300 of 1000.
    Open("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
         "select i, case when i < 300 then i else abs(-9223372036854775807 - 1) end from n");
    // A known text shows that the failed copy left the clipboard alone.
    QApplication::clipboard()->setText("before");
    // The second round checks that a failed read is reported again, not taken for the end of the
    // result.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Key(Qt::Key_A, Qt::ControlModifier);
        QString error;
        TModalScript script;
        // Scripted before the key press, because the error box holds up the code that opened it
        // until it is closed.
        script.Then("VEDRUN", [&](QWidget* box) { error = ReadErrorBox(box); });
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EVENTUALLY(script.Done());
        EXPECT_EQ(
            error,
            "The result could not be read to its end, so nothing was copied: integer overflow.");
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
    }
}

TEST_F(DBGrid, TheContextMenuSavesTheWholeResultAsCsv) {
    Open(Numbers(1000));
    QString cancel;
    TModalScript script;
    script.Then("Shrani kot CSV", [&](QWidget* dialog) {
        cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
        // The name is typed without an extension; the file read back below is numbers.csv, so the
        // save has to add it.
        TypeText(dialog, QString::fromStdString((home / "numbers").string()));
        PressKey(dialog, Qt::Key_Return);
    });
    EXPECT_EQ(
        ChooseFromMenu("Shrani kot CSV ..."),
        (QStringList{"Kopiraj", "Kopiraj z imeni stolpcev", "Izberi vse", "Shrani kot CSV ..."}));
    EXPECT_EVENTUALLY(script.Done());
    EXPECT_EQ(cancel, "Prekliči");
    // The clipboard form is turned into CSV: "1\trow 1" becomes "1,row 1", and each line, the last
    // included, ends in CRLF. None of these values needs quotes.
    const QString expected =
        "i,name\r\n" + NumbersText(1000).replace('\t', ',').replace('\n', "\r\n") + "\r\n";
    EXPECT_EQ(QString::fromStdString(home.Read("numbers.csv")), expected);
}

TEST_F(DBGrid, SavingToAFullDiskLeavesNoFileAndReports) {
    // Being a local, it is unmounted before the fixture removes the home directory around it.
    const TTinyFileSystem tiny(home / "tiny");
    if (!tiny.Mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // A row takes at least nine bytes ("1,row 1" and CRLF), so 5000 rows need over 45000 bytes and
    // cannot fit into 8 KiB.
    Open(Numbers(5000));
    const std::filesystem::path target = home / "tiny/numbers.csv";
    QString error;
    TModalScript script;
    script
        .Then("Shrani kot CSV",
              [&](QWidget* dialog) {
                  TypeText(dialog, QString::fromStdString(target.string()));
                  PressKey(dialog, Qt::Key_Return);
              })
        .Then("VEDRUN", [&](QWidget* box) { error = ReadErrorBox(box); });
    ChooseFromMenu("Shrani kot CSV ...");
    EXPECT_EVENTUALLY(script.Done());
    EXPECT_EQ(error.toStdString(), "Cannot save file " + target.string() + ": Disk full.");
    // Neither the target nor a partly written file may remain.
    EXPECT_TRUE(std::filesystem::is_empty(home / "tiny"));
}

TEST_F(DBGrid, ColumnsFitTheirValuesUpToHalfTheGridAndStayResizable) {
    const std::string longText(400, 'w');
    Open("select 2430.75 as n, 'Šušteršič' as a_rather_long_title, '" + longText +
         "' as wide union all select 2010.5, 'Čuk', 'x'");
    QHeaderView* header = grid.horizontalHeader();
    // 400 letters would need far more than the grid's width, so this column stops at half of it.
    EXPECT_EVENTUALLY(header->sectionSize(2) == grid.width() / 2);
    // Wide enough for every value as the view draws it (its own measure) and for the title.
    for (int column : {0, 1})
        for (int row : {0, 1})
            EXPECT_GE(header->sectionSize(column),
                      grid.sizeHintForIndex(grid.Model()->index(row, column)).width());
    // The title is measured in bold, so it has to fit even when the header draws it that way.
    QFont bold = header->font();
    bold.setBold(true);
    EXPECT_GT(header->sectionSize(1), QFontMetrics(bold).horizontalAdvance("a_rather_long_title"));
    // The last pixel of the section, where the header takes hold of its edge for resizing.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    Drag(header, QPoint(edge, y), QPoint(edge + 60, y));
    // edge + 1 - position is the old width, so this expects exactly 60 pixels more.
    EXPECT_EQ(header->sectionSize(0), edge + 1 + 60 - header->sectionViewportPosition(0));
}

TEST_F(DBGrid, NumberColumnsWidenAsRowsArriveAndACutNumberShowsTheMark) {
    const int count = 1000000;
    Open("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
         std::to_string(count) + ") select i, i * 1.25 as r, i as n from n");
    QHeaderView* header = grid.horizontalHeader();
    // The drag below needs the fitted width; the edge would otherwise move after its position was
    // worked out.
    EXPECT_EVENTUALLY(header->sectionSize(2) < header->defaultSectionSize()); // fitted
    const int edge = header->sectionViewportPosition(2) + header->sectionSize(2) - 1;
    const int y = header->height() / 2;
    // Narrows the column by 10 pixels while its values are still short, so the later seven-digit
    // numbers cannot fit.
    Drag(header, QPoint(edge, y), QPoint(edge - 10, y));
    const int narrowed = header->sectionSize(2);
    // The rest of the result is still to come, so the user sized the column before it.
    ASSERT_LT(grid.Model()->rowCount(), count);
    EXPECT_WITHIN(120000, grid.Model()->rowCount() == count);
    const struct {
        int row;
        std::string texts[2]; // plain numbers: i and i * 1.25
    } cases[] = {
        {0, {"1", "1.25"}}, {999983, {"999984", "1249980"}}, {count - 1, {"1000000", "1250000"}}};
    // Row indexes start at 0, so row 999983 holds 999984, and 999984 * 1.25 = 1249980. Columns
    // sized for the first rows have to have grown for it.
    for (const auto& c : cases) {
        for (int column : {0, 1}) {
            const QModelIndex index = grid.Model()->index(c.row, column);
            EXPECT_EQ(grid.ShownText(index).toStdString(), c.texts[column]) << c.row;
            EXPECT_GE(header->sectionSize(column), grid.sizeHintForIndex(index).width()) << c.row;
        }
    }
    EXPECT_LE(header->sectionSize(1), grid.width() / 2);
    // A width set by the user stays, although the other number columns widened.
    EXPECT_EQ(header->sectionSize(2), narrowed);
    // Only the mark, as many of its "#" as the narrowed column holds.
    EXPECT_TRUE(QRegularExpression("^#{1,3}$")
                    .match(grid.ShownText(grid.Model()->index(count - 1, 2)))
                    .hasMatch())
        << grid.ShownText(grid.Model()->index(count - 1, 2)).toStdString();
    // A single digit still fits the narrowed column, so the mark depends on the value and not on
    // the column.
    EXPECT_EQ(grid.ShownText(grid.Model()->index(0, 2)).toStdString(), "1");
}

TEST_F(DBGrid, AValueOfSeveralLinesShowsItsFirstLineMarkedAndTheEdgeFitsIt) {
    Open("select 'first line' || char(13) || char(10) || 'second' as d, 'x' as e");
    QHeaderView* header = grid.horizontalHeader();
    const QModelIndex index = grid.Model()->index(0, 0);
    // The CRLF counts as one break, so a single mark stands for the rest of the value.
    EXPECT_EQ(index.data().toString().toStdString(), "first line ¶");
    EXPECT_EVENTUALLY(grid.ShownText(index) == "first line ¶");
    const int y = header->height() / 2;
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    Drag(header, QPoint(edge, y), QPoint(header->sectionViewportPosition(0) + 20, y));
    EXPECT_TRUE(grid.ShownText(index).endsWith("…"));
    // Worked out again because the drag moved the edge that the double click has to hit.
    const int narrowEdge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    QTest::mouseDClick(grid.windowHandle(), Qt::LeftButton, {},
                       header->mapTo(&grid, QPoint(narrowEdge, y)));
    EXPECT_GE(header->sectionSize(0), grid.sizeHintForIndex(index).width());
    EXPECT_EQ(grid.ShownText(index).toStdString(), "first line ¶");
}

namespace {
// hexdump -C's dump of the bytes, without the line that closes it with their length.
QString HexdumpOf(const std::string& bytes) {
    // The process id keeps test programs running at the same time from sharing the file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vedrun-bytes-" + std::to_string(getpid()));
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::FILE* dump = popen(("hexdump -C " + file.string()).c_str(), "r");
    std::string text;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, dump))
        text.append(buffer, read);
    pclose(dump);
    std::filesystem::remove(file);
    // The search starts before the final line feed and so finds the end of the line before:
    // "A\nB\n" has size 4, the search from 2 finds 1, and "A\n" is left.
    text.erase(text.rfind('\n', text.size() - 2) + 1); // the length line
    return QString::fromStdString(text);
}
} // namespace

// What the cell holds, whole: text with its line break, binary as hexdump -C shows it, NULL.
TEST_F(DBGrid, DoubleClickOrEnterShowsACellsWholeValue) {
    Open("select 'first line' || char(10) || 'second: čšž' as t, x'00ff48656c6c6f0a' as b, "
         "null as n, 0.1 + 0.2 as r");
    // Text is counted in characters, not bytes: 10, the line break and 11 make 22, though čšž
    // takes six bytes in UTF-8. The sum 0.1 + 0.2 is shown with all its digits, not rounded to
    // 0.3.
    const struct {
        int column;
        bool byKey;
        QString description;
        QString value;
        QString copied; // empty where there is nothing to copy
    } cases[] = {
        {0, false, "Stolpec »t«, vrstica 1: besedilo, 22 znakov", "first line\nsecond: čšž",
         "first line\nsecond: čšž"},
        {1, true, "Stolpec »b«, vrstica 1: binarna vrednost, 8 bajtov",
         HexdumpOf(std::string("\x00\xff"
                               "Hello\n",
                               8)),
         "\\x00ff48656c6c6f0a"},
        {2, true, "Stolpec »n«, vrstica 1: NULL", "NULL", ""},
        {3, false, "Stolpec »r«, vrstica 1: število", "0.30000000000000004", "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        // For NULL there is nothing to copy, and this text must still be there afterwards.
        QApplication::clipboard()->setText("before");
        QString description;
        QString value;
        bool copyEnabled = true;
        TModalScript script;
        script.Then("Vrednost", [&](QWidget* dialog) {
            description = dialog->findChild<QLabel*>("Description")->text();
            value = dialog->findChild<QPlainTextEdit*>("Value")->toPlainText();
            // Remembered for the check after the dialog has closed, and used here so that a
            // disabled button is not clicked.
            copyEnabled = dialog->findChild<QPushButton*>("Copy")->isEnabled();
            if (copyEnabled)
                ClickButton(dialog, "Copy");
            PressKey(dialog, Qt::Key_Escape);
        });
        const QModelIndex index = grid.Model()->index(0, c.column);
        // Return acts on the current cell, so it has to be set before the key is sent.
        grid.setCurrentIndex(index);
        if (c.byKey)
            Key(Qt::Key_Return);
        else
            QTest::mouseDClick(grid.windowHandle(), Qt::LeftButton, {},
                               grid.viewport()->mapTo(&grid, grid.visualRect(index).center()));
        EXPECT_EVENTUALLY(script.Done());
        EXPECT_EQ(description, c.description);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(copyEnabled, !c.copied.isEmpty());
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied.isEmpty() ? "before" : c.copied);
    }
}
