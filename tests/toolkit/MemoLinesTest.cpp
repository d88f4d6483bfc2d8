#include "MemoLines.h"
#include "ModalScript.h"

#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(MemoLines, ReadsTheLinesAsTyped) {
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
        EXPECT_EQ(MemoLines(&memo).Lines(), c.lines) << c.typed.toStdString();
        EXPECT_EQ(MemoLineCount(&memo), static_cast<int>(c.lines.size())) << c.typed.toStdString();
    }
}

TEST(MemoLines, AWrappedLineIsOneLine) {
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.resize(80, 200);
    memo.show();
    const std::string longLine(300, 'w');
    SetMemoLines(&memo, TStrings{"select", longLine});
    EXPECT_EQ(MemoLines(&memo).Lines(), (std::vector<std::string>{"select", longLine}));
}

TEST(MemoLines, AppendingKeepsEveryLineAndTheUsersEdits) {
    QPlainTextEdit memo;
    AppendMemoLines(&memo, TStrings{"a", ""});
    AppendMemoLines(&memo, TStrings{""});
    AppendMemoLines(&memo, TStrings{"b"});
    EXPECT_EQ(MemoLines(&memo).Lines(), (std::vector<std::string>{"a", "", "", "b"}));
    memo.setPlainText("edited by hand");
    AppendMemoLines(&memo, TStrings{"c"});
    EXPECT_EQ(MemoLines(&memo).Lines(), (std::vector<std::string>{"edited by hand", "c"}));
}
