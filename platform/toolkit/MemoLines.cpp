#include "MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
QString Joined(const TStrings& lines) {
    QString text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            text += '\n';
        text += QString::fromStdString(lines[i]);
    }
    return text;
}

bool EndsWithBreak(const QTextDocument* document) {
    return document->lastBlock().text().isEmpty();
}
} // namespace

TStrings MemoLines(const QPlainTextEdit* memo) {
    std::vector<std::string> lines;
    const QTextDocument* document = memo->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    if (EndsWithBreak(document))
        lines.pop_back();
    return TStrings(std::move(lines));
}

int MemoLineCount(const QPlainTextEdit* memo) {
    const QTextDocument* document = memo->document();
    return document->blockCount() - (EndsWithBreak(document) ? 1 : 0);
}

void SetMemoLines(QPlainTextEdit* memo, const TStrings& lines) {
    memo->clear();
    AppendMemoLines(memo, lines);
}

void AppendMemoLines(QPlainTextEdit* memo, const TStrings& lines) {
    if (lines.Count() == 0)
        return;
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    if (!EndsWithBreak(memo->document()))
        cursor.insertText("\n");
    cursor.insertText(Joined(lines) + '\n');
    cursor.endEditBlock();
}
