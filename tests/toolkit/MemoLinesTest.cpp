/*
 * Puts lines into a QPlainTextEdit and checks that the same lines come back. Text enters by
 * typing, by SetMemoLines or SetMemoText, or by AppendMemoLines at the end; MemoLines reads it and
 * LinesOf makes a vector of it to compare. A break ends a line, so a last break adds no empty line
 * after it. A line may end at a paragraph's end or at a line separator inside a paragraph, and
 * both must read alike, while a wrap on the screen ends nothing.
 */
#include "MemoLines.h"
#include "LinesOf.h"
#include "ModalScript.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

TEST(MemoLines, ReadsTheLinesAsTyped) {
    // In "a\n\nb\n\n" the four breaks end four lines, the second and fourth of them empty. A lone
    // break is one empty line, so that memo does not count as empty. The no-break space must come
    // back as itself; Qt's own toPlainText() would give a plain space.
    const struct {
        QString typed;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"select 1", {"select 1"}},
        {"select 1\n", {"select 1"}},
        {"a\n\nb\n\n", {"a", "", "b", ""}},
        {"\n", {""}},
        {"čšž\u00a0x", {"čšž\u00a0x"}},
    };
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.show();
    for (const auto& c : cases) {
        memo.clear();
        KeyClicks(&memo, c.typed);
        EXPECT_EQ(LinesOf(MemoLines(&memo)), c.lines) << c.typed.toStdString();
        EXPECT_EQ(MemoIsEmpty(&memo), c.lines.empty()) << c.typed.toStdString();
    }
}

TEST(MemoLines, AWrappedLineIsOneLine) {
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // At 80 pixels the 300 letters take several rows on the screen.
    memo.resize(80, 200);
    memo.show();
    const std::string longLine(300, 'w');
    SetMemoLines(&memo, TStrings{"select", longLine});
    EXPECT_EQ(LinesOf(MemoLines(&memo)), (std::vector<std::string>{"select", longLine}));
}

// The text is read in pieces of 2^20 UTF-16 units: a character of two units (outside the BMP)
// or a line break that falls where a piece ends is read whole.
TEST(MemoLines, ACharacterOrABreakWhereAPieceEndsIsReadWhole) {
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    QPlainTextEdit memo;
    // The emoji takes two units. With kPiece - 2 before it, it fills the piece and the break opens
    // the next one; with kPiece - 1 its halves fall into two pieces; with kPiece it starts the
    // second piece.
    for (std::size_t before : {kPiece - 2, kPiece - 1, kPiece}) {
        const std::string first(before, 'a');
        const std::string lines = first + "\xF0\x9F\x98\x80\n" + "\xC4\x8D\n" + "b";
        SetMemoText(&memo, lines);
        EXPECT_EQ(LinesOf(MemoLines(&memo)),
                  (std::vector<std::string>{first + "\xF0\x9F\x98\x80", "\xC4\x8D", "b"}))
            << before;
    }
}

TEST(MemoLines, AppendingKeepsEveryLineAndTheUsersEdits) {
    QPlainTextEdit memo;
    // An empty line at the end of one call must survive the next call, so the two empty lines both
    // remain before "b".
    AppendMemoLines(&memo, TStrings{"a", ""});
    AppendMemoLines(&memo, TStrings{""});
    AppendMemoLines(&memo, TStrings{"b"});
    EXPECT_EQ(LinesOf(MemoLines(&memo)), (std::vector<std::string>{"a", "", "", "b"}));
    // This replaces the text without the append function knowing. The next append must go by the
    // text as it stands and start a new line, though the text has no break at its end.
    memo.setPlainText("edited by hand");
    AppendMemoLines(&memo, TStrings{"c"});
    EXPECT_EQ(LinesOf(MemoLines(&memo)), (std::vector<std::string>{"edited by hand", "c"}));
}

TEST(MemoLines, ShiftEnterEndsALineAsEnterDoes) {
    QPlainTextEdit memo;
    memo.show();
    KeyClicks(&memo, "a");
    // Qt puts a line separator into the paragraph here instead of starting a new one. The second
    // such key ends "c", so the appended "d" must follow with no empty line between.
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    KeyClicks(&memo, "b\nc");
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(LinesOf(MemoLines(&memo)), (std::vector<std::string>{"a", "b", "c"}));
    AppendMemoLines(&memo, TStrings{"d"});
    EXPECT_EQ(LinesOf(MemoLines(&memo)), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The history's paragraphs hold 64 lines, and a long line ends its paragraph: a paragraph is laid
// out whole, so several long lines in one would cost the window their sum.
TEST(MemoLines, AppendedLongLinesEndTheirParagraphs) {
    std::vector<std::string> lines;
    // Three long lines in a row at the start of each fifty, such as 50, 51 and 52, would share a
    // paragraph if a long line did not end it. Their lengths differ, so a swap would show.
    for (int i = 0; i < 300; ++i)
        lines.push_back(i % 50 < 3 ? std::string(10'000 + i, 'x') : "select " + std::to_string(i));
    QPlainTextEdit memo;
    AppendMemoLines(&memo, TStrings(lines));
    EXPECT_EQ(LinesOf(MemoLines(&memo)), lines);
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
        const QStringList blockLines = block.text().split(QChar::LineSeparator);
        EXPECT_LE(blockLines.size(), 64) << block.blockNumber();
        EXPECT_LE(std::count_if(blockLines.begin(), blockLines.end(),
                                [](const QString& line) { return line.size() >= 10'000; }),
                  1)
            << block.blockNumber();
    }
}

TEST(MemoLines, AScriptOfManyLinesComesBackLineForLine) {
    std::vector<std::string> lines;
    lines.reserve(1000);
    // Every seventh line is empty, the first one included, so empty lines are tried at the start
    // and between others.
    for (int i = 0; i < 1000; ++i)
        lines.push_back(i % 7 == 0 ? "" : "insert into t values (" + std::to_string(i) + ", 'č');");
    QPlainTextEdit memo;
    SetMemoLines(&memo, TStrings(lines));
    EXPECT_EQ(LinesOf(MemoLines(&memo)), lines);
    // What a user copies out of it has the same lines.
    memo.selectAll();
    const QString copied = memo.textCursor().selection().toPlainText();
    EXPECT_EQ(copied.count('\n'), 1000); // each line with its break
    AppendMemoLines(&memo, TStrings{"last"});
    EXPECT_EQ(MemoLines(&memo).Count(), 1001);
}
