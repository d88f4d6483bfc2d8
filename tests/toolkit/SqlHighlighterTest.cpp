/*
 * Checks which stretches of SQL typed into a memo are coloured, and as what kind, under the
 * SQLite, PostgreSQL and MariaDB dialects. A case pairs a text with a string of letters of the
 * same shape. The fixture sets the dialect, types the text, waits for the memo to paint, reads the
 * formats in the line layouts back as letters and compares the two strings.
 */
#include "SqlHighlighter.h"
#include "Eventually.h"
#include "MemoLines.h"
#include "ModalScript.h"
#include "odbc/OdbcEngine.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
// One letter per UTF-16 unit of the text, lines apart as in the text: k keyword, s string,
// q quoted name, c comment, n number, p parameter marker, '.' plain.
struct TMarked {
    QString text;
    // As long as the text, line breaks included. A character outside the 16-bit range takes two
    // letters, so a quoted emoji is "ssss".
    std::string marks;
};

// Finds the kind by comparing whole formats; the first equal one wins, so two kinds that shared a
// format could not be told apart here.
char Mark(const QTextCharFormat& format) {
    const std::pair<TSqlHighlight, char> kinds[] = {
        {TSqlHighlight::Keyword, 'k'},    {TSqlHighlight::String, 's'},
        {TSqlHighlight::QuotedName, 'q'}, {TSqlHighlight::Comment, 'c'},
        {TSqlHighlight::Number, 'n'},     {TSqlHighlight::Parameter, 'p'}};
    for (const auto& [kind, mark] : kinds)
        if (format == TSqlHighlighter::Format(kind))
            return mark;
    // No expected string holds this letter, so a format of no known kind fails the comparison.
    return '?';
}

// The formats of the memo's text as marks, read from each line's layout.
std::string Marks(const QPlainTextEdit& memo) {
    std::string marks;
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator: "x" has length 2 and gives one mark, an empty
        // line gives none. Range starts count from the block's own start.
        std::string line(static_cast<std::size_t>(block.length() - 1), '.');
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            for (int i = range.start; i < range.start + range.length; ++i)
                line[static_cast<std::size_t>(i)] = Mark(range.format);
        marks += (block == memo.document()->begin() ? "" : "\n") + line;
    }
    return marks;
}

// Types as a keyboard would: a character beyond the 16-bit range goes as one key event.
void Type(QWidget* memo, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isHighSurrogate()) {
            KeyClicks(memo, text.mid(i, 1));
            continue;
        }
        // Both halves of the surrogate pair go in one event, and the extra step of the index then
        // skips the low half.
        QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_unknown, text.mid(i, 2), Qt::NoModifier);
        ++i;
    }
}

class Highlighting : public testing::Test {
protected:
    Highlighting() {
        memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo.show();
        memo.setFocus();
    }
    void Expect(const std::vector<TMarked>& cases, const TSqlDialect& dialect) {
        highlighter->SetDialect(dialect);
        for (const TMarked& c : cases) {
            // Without this, a quote or comment left open by one case would colour the next.
            memo.clear();
            Type(&memo, c.text);
            ExpectMarks(c.marks);
        }
    }
    // The colours come when the memo paints.
    void ExpectMarks(const std::string& marks) {
        EXPECT_EVENTUALLY(Marks(memo) == marks);
        // Compared once more so that a failure prints both mark strings beside the text.
        EXPECT_EQ(Marks(memo), marks) << memo.toPlainText().toStdString();
    }
    // Must stay declared before the highlighter, whose initializer takes its address.
    QPlainTextEdit memo;
    TSqlHighlighter* highlighter = new TSqlHighlighter(&memo, TSqlDialect{});
};

// What every built-in driver's dialect colours alike.
const std::vector<TMarked> kCommon = {
    {"Select x FROM t wHeRe", "kkkkkk...kkkk...kkkkk"},
    {"select 1.5e+3, .5, x1", "kkkkkk.nnnnnn..nn...."},
    {"select 1 -- c :x\nselect :y", "kkkkkk.n.ccccccc\nkkkkkk.pp"},
    {"insert into t values ('one\ntwo\nthree');", "kkkkkk.kkkk...kkkkkk..ssss\nsss\nssssss.."},
    {"select 'it''s :x', \"a:b\"", "kkkkkk.ssssssssss..qqqqq"},
    {"select 'š', šifra, :šifra", "kkkkkk.sss.........pppppp"},
    {"select '\U0001F600', 2", "kkkkkk.ssss..n"},
    {"select 'a\nb' || x /* c\nd */ 1", "kkkkkk.ss\nss......cccc\ncccc.n"},
};
} // namespace

TEST_F(Highlighting, SqliteQuotesNamesInBracketsAndBackticks) {
    Expect(kCommon, SqliteDialect());
    Expect({{"from [a:b] where `c:d` = :p -- :q", "kkkk.qqqqq.kkkkk.qqqqq...pp.ccccc"},
            {"select /* a /* b */ :x */", "kkkkkk.cccccccccccc.pp..."},
            {"SELECT e'\\' || :x", "kkkkkk..sss....pp"},
            {"select $$ :a $$", "kkkkkk....pp..."},
            {"/* a /* b\n */ still\n */ select 1", "ccccccccc\nccc......\n....kkkkkk.n"}},
           SqliteDialect());
}

TEST_F(Highlighting, PostgresEscapesDollarQuotesAndNestedComments) {
    Expect(kCommon, PostgresDialect());
    // The backslash in e'\' escapes the quote, so the string runs to the end of the text. A colon
    // inside brackets is a slice, even on a later line, and :k after the bracket is a parameter
    // again.
    Expect({{"SELECT E'it\\'s 12:30'", "kkkkkk.ssssssssssssss"},
            {"SELECT e'\\' || :x", "kkkkkk.ssssssssss"},
            {"select a[i:j], :k", "kkkkkk.........pp"},
            {"select a[1:2]", "kkkkkk...n.n."},
            {"select a[\n:i], :k", "kkkkkk...\n.....pp"},
            {"select /* a /* b */ :x */ 1", "kkkkkk.cccccccccccccccccc.n"},
            {"/* a /* b\n */ still\n */ select 1", "ccccccccc\nccccccccc\nccc.kkkkkk.n"},
            {"select $f$ a\n'b' $f$, $1", "kkkkkk.sssss\nsssssss...n"},
            {"select E'a\\\nb', 1", "kkkkkk.ssss\nss..n"}},
           PostgresDialect());
}

// psql's scripts: the lines after COPY … FROM STDIN are data up to "\.", whatever quotes they hold.
TEST_F(Highlighting, CopyDataLinesShowPlainAndTheSqlAfterThemIsColoured) {
    highlighter->SetDialect(PostgresDialect());
    const QString copy = "COPY public.t (a, b) FROM stdin;";
    Type(&memo, copy);
    EXPECT_EVENTUALLY(Marks(memo).find('k') != std::string::npos);
    // Taken from the memo once it has painted, so the test does not fix how the COPY line itself
    // is coloured.
    const std::string copyMarks = Marks(memo);
    memo.clear();
    Type(&memo, copy + "\n1\tit's\n2\t-- /*\n\\.\nselect 'x'");
    ExpectMarks(copyMarks + "\n......\n.......\n..\nkkkkkk.sss");
}

TEST_F(Highlighting, AnEditAboveRecoloursTheLinesBelow) {
    highlighter->SetDialect(PostgresDialect());
    Type(&memo, "select 1\nselect 'a'");
    memo.moveCursor(QTextCursor::Start);
    Type(&memo, "/*");
    ExpectMarks("cccccccccc\ncccccccccc");
    // Removes the star, leaving a plain slash, so both lines must lose the comment colour.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    ExpectMarks(".kkkkkk.n\nkkkkkk.sss");
}

TEST_F(Highlighting, AnotherDialectRecoloursTheText) {
    highlighter->SetDialect(SqliteDialect());
    Type(&memo, "select [a:b]");
    // Waits for the first colours, so that the switch below has to replace formats already in
    // place.
    ExpectMarks("kkkkkk.qqqqq");
    highlighter->SetDialect(PostgresDialect());
    ExpectMarks("kkkkkk......");
}

// The code of /*! … */ is coloured as SQL, over several lines too; -- before a digit is two minus
// signs.
TEST_F(Highlighting, MariaDbColoursCodeCommentsAsCode) {
    Expect({{"select 5--1, 5-- c", "kkkkkk.n..n..ncccc"},
            {"/*!40101 insert into t\nvalues ('a\nb') */ select 1 -- x",
             ".........kkkkkk.kkkk..\nkkkkkk..ss\nss.....kkkkkk.n.cccc"},
            {"/*M!100000 select :x */ /* :y */", "...........kkkkkk.pp....cccccccc"}},
           *OdbcEngine("MariaDB").Dialect);
}

TEST_F(Highlighting, LinesComingIntoViewReadOnFromTheLinesAboveThem) {
    highlighter->SetDialect(SqliteDialect());
    std::vector<std::string> lines = {"select 'a"};
    // Keeps the first line and fills up to 2000 with "b", all inside the string opened at the top.
    lines.resize(2000, "b");
    lines.push_back("c' from t -- d");
    SetMemoLines(&memo, TStrings(std::move(lines)));
    // Jumps to the end without scrolling through the middle; the last line comes out right only if
    // the open string is carried down to it.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EVENTUALLY(Marks(memo).ends_with("\ns\nss.kkkk...cccc\n"));
    EXPECT_TRUE(memo.document()->findBlockByNumber(1000).layout()->formats().isEmpty())
        << "a line never shown is read, not coloured";
}
