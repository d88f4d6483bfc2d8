#include "MemoLines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string_view>

namespace {
// The breaks a memo holds, in UTF-8: Enter ends a paragraph, Shift+Enter a line within one.
constexpr std::string_view kParagraphBreak = "\u2029";
constexpr std::string_view kLineBreak = "\u2028";

// Lines are written as line breaks within paragraphs of this many lines: the text document pays
// for each paragraph it holds, so a script of a million lines costs it only some thousands.
constexpr int kLinesPerParagraph = 64;
// A paragraph is laid out whole, in the time its lines take together, and a line as long as the
// editor takes (MaxMemoLineCharacters) may take more than half a second: a line that brings its
// paragraph to this many characters ends it, so no paragraph costs much more than its longest line.
constexpr qsizetype kParagraphCharacters = 10'000;

bool BreakAt(std::string_view text, std::size_t i) {
    return text.substr(i, 3) == kParagraphBreak || text.substr(i, 3) == kLineBreak;
}

constexpr qsizetype kPieceCharacters = qsizetype{1} << 20;

// Appends a piece of the memo's text in UTF-8, each of its breaks made a line feed.
void AppendWithLineFeeds(const QByteArray& utf8, std::string& text) {
    const std::string_view piece(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    std::size_t start = 0;
    for (std::size_t i = piece.find('\xE2'); i != std::string::npos;
         i = piece.find('\xE2', i + 1)) {
        if (!BreakAt(piece, i))
            continue;
        (text += piece.substr(start, i - start)) += '\n';
        start = i + 3;
        i += 2;
    }
    text += piece.substr(start);
}

bool IsBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Where the line from `start` on ends in the memo's raw text: at its break, or the text's end.
qsizetype LineEndFrom(const QString& raw, qsizetype start) {
    while (start < raw.size() && !IsBreak(raw[start]))
        ++start;
    return start;
}
} // namespace

// The memo's text is made UTF-8 a piece at a time, so that its UTF-16 is not held a third time.
TStrings MemoLines(const QPlainTextEdit* memo) {
    const QString raw = memo->document()->toRawText();
    std::string text;
    text.reserve(static_cast<std::size_t>(raw.size()));
    for (qsizetype start = 0; start < raw.size();) {
        qsizetype end = std::min(raw.size(), start + kPieceCharacters);
        if (end < raw.size() && raw[end - 1].isHighSurrogate())
            --end; // a surrogate pair stays in one piece
        AppendWithLineFeeds(QStringView(raw).mid(start, end - start).toUtf8(), text);
        start = end;
    }
    return TStrings::OfText(std::move(text));
}

bool MemoIsEmpty(const QPlainTextEdit* memo) {
    return memo->document()->isEmpty();
}

// The editor keeps a paragraph per line, which its highlighter colours line by line.
void SetMemoLines(QPlainTextEdit* memo, const TStrings& lines) {
    memo->setPlainText(lines.Count() == 0 ? QString()
                                          : QString::fromStdString(lines.Text() + '\n'));
}

// Through a cursor rather than setPlainText, which forgets the memo's undo history: the text
// replaced stays one Ctrl+Z away.
void SetMemoText(QPlainTextEdit* memo, std::string text) {
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(QString::fromStdString(WithLineFeeds(std::move(text))));
    cursor.endEditBlock();
    memo->moveCursor(QTextCursor::Start);
}

QString MemoBlockText(const TStrings& lines) {
    if (lines.Count() == 0)
        return {};
    QString text = QString::fromStdString(lines.Text());
    text += '\n';
    int paragraphLines = 0;
    qsizetype characters = 0; // of the paragraph so far
    for (QChar& c : text) {
        if (c != '\n') {
            ++characters;
        } else if (++paragraphLines < kLinesPerParagraph && characters < kParagraphCharacters) {
            c = QChar::LineSeparator;
        } else {
            paragraphLines = 0;
            characters = 0;
        }
    }
    text.back() = '\n';
    return text;
}

void AppendMemoText(QPlainTextEdit* memo, const QString& block) {
    if (block.isEmpty())
        return;
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QString last = memo->document()->lastBlock().text();
    if (!last.isEmpty() && !last.endsWith(QChar::LineSeparator))
        cursor.insertText("\n");
    cursor.insertText(block);
    cursor.endEditBlock();
}

void AppendMemoLines(QPlainTextEdit* memo, const TStrings& lines) {
    AppendMemoText(memo, MemoBlockText(lines));
}

// A position in the document counts each break as one character, as its raw text holds it.
void PlaceMemoCursor(QPlainTextEdit* memo, int line, std::size_t bytes) {
    const QString raw = memo->document()->toRawText();
    qsizetype start = 0;
    for (int number = 1; number < line && start < raw.size(); ++number)
        start = std::min(LineEndFrom(raw, start) + 1, raw.size());
    const QByteArray utf8 = raw.mid(start, LineEndFrom(raw, start) - start).toUtf8();
    const auto column = QString::fromUtf8(utf8.left(static_cast<qsizetype>(bytes))).size();
    QTextCursor cursor(memo->document());
    cursor.setPosition(static_cast<int>(start + column));
    memo->setTextCursor(cursor);
    memo->ensureCursorVisible();
}
