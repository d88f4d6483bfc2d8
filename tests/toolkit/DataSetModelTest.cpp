/*
 * Runs SQL on the SQLite query of the fixture and checks what a model, a grid and a line of text
 * make of its rows. The query feeds a TDataSource, and a TDataSetModel or TDBGrid built on that
 * source takes its rows from there. The tests build the view first and call Open afterwards, so
 * the view has to follow a result that opens, grows, is replaced or closes under it. A bare model
 * gets its further rows from fetchMore calls in the test, while a shown grid is left to bring them
 * in by itself as EXPECT_EVENTUALLY waits. The wording of the row count is also checked apart from
 * a database, from a table of numbers.
 */
#include "DataSetModel.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Eventually.h"
#include "QueryText.h"
#include "ResultSummary.h"
#include "SqliteQueryFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {
class DataSetModel : public TSqliteQueryFixture<> {
protected:
    DataSetModel() { source.SetDataSet(&query); }
    void Open(const std::string& sql) {
        SetSqlText(query, sql);
        query.Open();
    }

    TDataSource source;
};

// The 1000 rows are more than the open reads, so a rest is left to fetch. Column i counts from 1,
// so the row at index 999 reads "row 1000".
const char* kRows =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
    "select i, 'row ' || i as name from n";
} // namespace

TEST_F(DataSetModel, ShowsTheFirstBlockAtOnceAndTheRestAsItArrives) {
    TDataSetModel model(&source);
    // Fatal makes a broken model rule end the run at once. The tester follows the model's signals
    // through the open, the fetches and the clearing below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    Open(kRows);
    EXPECT_EQ(model.rowCount(), TQuery::RowsReadOnOpen); // the first block comes with the open
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "name");
    // The rest is fetched by hand. The loop ends when canFetchMore turns false, so the model must
    // say so once the last row is in.
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.index(999, 1).data().toString(), "row 1000");
    // Changing the SQL text gives up the open result, so the model must drop its columns along
    // with its rows.
    query.SQL.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(DataSetModel, GridShowsTheFirstBlockThenTheRowsAsTheyArrive) {
    TDBGrid grid(nullptr, &source);
    grid.resize(400, 300);
    grid.show();
    Open(kRows);
    // Read straight after the open, before events are waited for. No fetchMore is called here, so
    // the rows that follow are the grid's own doing.
    EXPECT_EQ(grid.Model()->rowCount(), TQuery::RowsReadOnOpen);
    EXPECT_EVENTUALLY(grid.Model()->rowCount() == 1000);
    EXPECT_FALSE(grid.Model()->canFetchMore({}));
    EXPECT_FALSE(grid.Model()->flags(grid.Model()->index(0, 0)) & Qt::ItemIsEditable);
}

// Slovenian takes the noun's form from the last two digits: 1, 2, and 3 or 4 have their own.
TEST(ResultSummary, CountsRowsAsSlovenianDoes) {
    // The noun follows rows % 100: 101 gives 1 and "vrstica", 1004 gives 4 and "vrstice", while 11
    // takes the general "vrstic". Half a second is still told in milliseconds and a whole one in
    // seconds with one decimal, so 61.26 rounds to "61,3 s". Without a time the text ends after
    // the noun, and a count still being read ends in an ellipsis.
    const struct {
        long long rows;
        std::optional<double> seconds;
        bool reading;
        QString shown;
    } cases[] = {
        {0, 0.0004, false, "0 vrstic, 0,4 ms"},
        {1, 0.012, false, "1 vrstica, 12 ms"},
        {2, 0.5, false, "2 vrstici, 500 ms"},
        {3, 1.0, false, "3 vrstice, 1,0 s"},
        {4, 61.26, false, "4 vrstice, 61,3 s"},
        {5, std::nullopt, false, "5 vrstic"},
        {11, std::nullopt, false, "11 vrstic"},
        {101, std::nullopt, false, "101 vrstica"},
        {102, std::nullopt, false, "102 vrstici"},
        {1004, std::nullopt, false, "1.004 vrstice"},
        {12345, std::nullopt, true, "12.345 vrstic …"},
        {1000000, 1.4, false, "1.000.000 vrstic, 1,4 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowsAndTime(c.rows, c.seconds, c.reading), c.shown) << c.rows;
}

TEST_F(DataSetModel, TheLineUnderTheGridCountsUpThenGivesTheTotalAndItsTime) {
    TDBGrid grid(nullptr, &source);
    TResultSummary summary(nullptr, grid.Model());
    grid.show();
    EXPECT_EQ(summary.text(), "");
    Open(kRows);
    EXPECT_EQ(summary.text(), "256 vrstic …"); // the first block, the rest on its way
    EXPECT_EVENTUALLY(summary.text().startsWith("1.000 vrstic, "));
    // The time differs from run to run, so a pattern stands in for it: whole milliseconds or one
    // decimal after a comma.
    EXPECT_TRUE(
        QRegularExpression("^1\\.000 vrstic, \\d+(,\\d)? ms$").match(summary.text()).hasMatch())
        << summary.text().toStdString();
    // One row arrives whole with the open, so the total and its time must stand there without a
    // wait.
    Open("select 1");
    EXPECT_TRUE(QRegularExpression("^1 vrstica, \\d+(,\\d)? ms$").match(summary.text()).hasMatch())
        << summary.text().toStdString();
    query.Close();
    EXPECT_EQ(summary.text(), "");
}

TEST_F(DataSetModel, HeadersFitTheirWidestSection) {
    TDBGrid grid(nullptr, &source);
    grid.resize(400, 300);
    grid.show();
    Open(kRows);
    while (grid.Model()->canFetchMore({}))
        grid.Model()->fetchMore({});
    // The row numbers are measured in bold, which takes more room than the plain font, and "1000"
    // is the longest of them once all rows are fetched.
    QFont bold = grid.verticalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    EXPECT_EVENTUALLY(grid.verticalHeader()->width() > metrics.horizontalAdvance("1000"));
    const int oneLine = grid.horizontalHeader()->height();
    Open("select 1 as \"two\nlines\"");
    // oneLine was measured under captions of one line. The second line must add at least three
    // quarters of a text line's height.
    EXPECT_EVENTUALLY(grid.horizontalHeader()->height() >= oneLine + metrics.height() * 3 / 4);
}

TEST_F(DataSetModel, NullStandsApartFromEmptyTextAndNumbersAlignRight) {
    TDataSetModel model(&source);
    Open("select null, '', 42, 2.5, 'text', x'0102'");
    model.fetchMore({});
    const auto cell = [&](int column, int role) { return model.index(0, column).data(role); };
    EXPECT_EQ(cell(0, Qt::DisplayRole).toString(), "(NULL)");
    EXPECT_TRUE(cell(0, Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(cell(1, Qt::DisplayRole).toString(), "");
    // An invalid variant leaves the font to the view, so italics set NULL apart from an empty
    // string.
    EXPECT_FALSE(cell(1, Qt::FontRole).isValid());
    EXPECT_EQ(cell(4, Qt::DisplayRole).toString(), "text");
    EXPECT_EQ(cell(5, Qt::DisplayRole).toString(), "(BLOB, 2 bytes)");
    // The role holds flags that may also carry a vertical alignment, so the horizontal one is
    // tested by its bit.
    for (int column : {2, 3})
        EXPECT_TRUE(cell(column, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    EXPECT_TRUE(cell(4, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
}

// What a user sees when resting the mouse on a cell: the tooltip's text, as plain text.
QString TooltipShown(TDBGrid& grid, int row) {
    // The rectangle is in the viewport's coordinates, and the event wants the same point on the
    // screen as well. sendEvent returns after the event is handled, so the tooltip's text can be
    // read right away.
    const QRect cell = grid.visualRect(grid.Model()->index(row, 0));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid.viewport(), &hover);
    QTextDocument shown;
    // Reading the text as HTML undoes its escapes. A value with tags comes back whole if it was
    // escaped, and loses the tags if it was not.
    shown.setHtml(QToolTip::text());
    return shown.toPlainText();
}

TEST_F(DataSetModel, ALongValuesTooltipShowsItsBeginningCutVisibly) {
    TDBGrid grid(nullptr, &source);
    grid.resize(400, 300);
    grid.show();
    Open("select replace(hex(zeroblob(1000000)), '0', 'ab') union all " // 2 MB on one line
         "select replace(hex(zeroblob(3000)), '00', 'line' || char(10)) union all " // 6,000 lines
         "select '<b>not bold</b> & 12:30' union all select 'short'");
    EXPECT_EVENTUALLY(grid.Model()->rowCount() == 4);
    const QString wide = TooltipShown(grid, 0);
    // At most 400 characters of the value, and two for the space and the ellipsis.
    EXPECT_LE(wide.size(), 402);
    EXPECT_TRUE(wide.startsWith("abab"));
    EXPECT_TRUE(wide.endsWith(" …"));
    const QString tall = TooltipShown(grid, 1);
    // 14 breaks make 15 lines, the last of them carrying the ellipsis.
    EXPECT_EQ(tall.count(u'\n'), 14);
    EXPECT_TRUE(tall.endsWith("line …"));
    EXPECT_EQ(TooltipShown(grid, 2), "<b>not bold</b> & 12:30");
    EXPECT_EQ(TooltipShown(grid, 3), "short");
}
