#include "SqlHighlighter.h"

#include "ScriptLines.h"
#include "SqlKeywords.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace {
// A line's user state: (number of what it leaves open + 1) * 4, plus two when the lines after it
// are a COPY's data, plus one when its colours are current. Qt's -1 marks a line never read.
constexpr int kColoured = 1;
constexpr int kCopyDataNext = 2;
constexpr int kOpenUnit = 4;

QTextCharFormat MakeFormat(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

std::optional<TSqlHighlight> HighlightOf(const TSqlToken& token, std::string_view sql) {
    switch (token.Kind) {
    case TSqlTokenKind::Word:
        if (IsSqlKeyword(sql.substr(token.Begin, token.End - token.Begin)))
            return TSqlHighlight::Keyword;
        return std::nullopt;
    case TSqlTokenKind::String:
        return TSqlHighlight::String;
    case TSqlTokenKind::QuotedName:
        return TSqlHighlight::QuotedName;
    case TSqlTokenKind::Comment:
        return TSqlHighlight::Comment;
    case TSqlTokenKind::Number:
        return TSqlHighlight::Number;
    case TSqlTokenKind::Parameter:
        return TSqlHighlight::Parameter;
    default:
        return std::nullopt;
    }
}

// Turns byte offsets into a line's UTF-8 text into offsets in its UTF-16 form, moving forward
// only, so a whole line costs one pass.
class TUtf16Offsets {
public:
    TUtf16Offsets(std::string_view utf8, qsizetype units)
        : utf8_(utf8), ascii_(static_cast<qsizetype>(utf8.size()) == units) {}
    int At(std::size_t byte) {
        if (ascii_)
            return static_cast<int>(byte);
        for (; byte_ < byte; ++byte_) {
            const auto c = static_cast<unsigned char>(utf8_[byte_]);
            if ((c & 0xC0) != 0x80) // a lead byte; four-byte characters take two UTF-16 units
                unit_ += c >= 0xF0 ? 2 : 1;
        }
        return unit_;
    }

private:
    std::string_view utf8_;
    bool ascii_;
    std::size_t byte_ = 0;
    int unit_ = 0;
};
} // namespace

TSqlHighlighter::TSqlHighlighter(QPlainTextEdit* editor, const TSqlDialect& dialect)
    : QObject(editor), editor_(editor), dialect_(dialect) {
    connect(editor->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { Changed(position, added); });
    editor->viewport()->installEventFilter(this);
}

void TSqlHighlighter::SetDialect(const TSqlDialect& dialect) {
    if (dialect == dialect_)
        return;
    dialect_ = dialect;
    read_ = 0;
    editor_->viewport()->update();
}

const QTextCharFormat& TSqlHighlighter::Format(TSqlHighlight kind) {
    static const std::array<QTextCharFormat, 6> formats = {
        MakeFormat(QColor(0x00, 0x00, 0x90), true),        // Keyword
        MakeFormat(QColor(0xa0, 0x10, 0x10)),              // String
        MakeFormat(QColor(0x80, 0x00, 0x80)),              // QuotedName
        MakeFormat(QColor(0x30, 0x80, 0x30), false, true), // Comment
        MakeFormat(QColor(0x00, 0x70, 0x70)),              // Number
        MakeFormat(QColor(0xb0, 0x50, 0x00), true),        // Parameter
    };
    return formats[static_cast<std::size_t>(kind)];
}

bool TSqlHighlighter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint)
        ReadShownLines();
    return false;
}

// An edit inside one read line (a key typed) colours it at once, within the edit's own layout
// pass; the lines below stay read unless it changed what the line leaves open.
void TSqlHighlighter::Changed(int position, int added) {
    if (colouring_)
        return;
    QTextBlock block = editor_->document()->findBlock(position);
    const int number = std::max(0, block.blockNumber());
    if (!block.isValid() || number > read_ || !block.contains(position + added)) {
        read_ = std::min(read_, number);
        return;
    }
    const int before = block.userState() / 2;
    Read(block, true);
    if (number == read_ || block.userState() / 2 != before)
        read_ = number + 1;
}

// The editor scrolls by screen lines, its scroll bar's value being the top one; a line not yet
// laid out counts as one screen line, so the range found holds every line shown, or a few more.
void TSqlHighlighter::ReadShownLines() {
    QTextDocument* document = editor_->document();
    const int top = editor_->verticalScrollBar()->value();
    const int screenLines =
        editor_->viewport()->height() / std::max(1, editor_->fontMetrics().lineSpacing()) + 1;
    const int first = std::max(0, document->findBlockByLineNumber(top).blockNumber());
    const QTextBlock bottom = document->findBlockByLineNumber(top + screenLines);
    const int last = bottom.isValid() ? bottom.blockNumber() : document->blockCount() - 1;
    QTextBlock block = document->findBlockByNumber(read_);
    for (; block.isValid() && block.blockNumber() <= last; block = block.next()) {
        Read(block, block.blockNumber() >= first);
        read_ = block.blockNumber() + 1;
    }
    for (block = document->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
         block = block.next())
        if (!(block.userState() & kColoured))
            Read(block, true);
}

// A COPY's data lines are no SQL: they show plain, up to the line "\." that ends them.
void TSqlHighlighter::Read(QTextBlock& block, bool shown) {
    // A paragraph may hold several lines (MemoLines.h); a line comment ends at each of them.
    const QString text = block.text().replace(QChar::LineSeparator, u'\n');
    const QByteArray bytes = text.toUtf8();
    const std::string_view sql(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QList<QTextLayout::FormatRange> ranges;
    const int state = CopyDataBefore(block) ? (EndsCopyData(sql) ? 0 : kCopyDataNext)
                                            : ReadSql(block, sql, text.size(), shown, ranges);
    block.setUserState(state + (shown ? kColoured : 0));
    if (!shown)
        return;
    QTextLayout* layout = block.layout();
    if (layout->formats() == ranges)
        return;
    layout->setFormats(ranges);
    colouring_ = true;
    editor_->document()->markContentsDirty(block.position(), block.length());
    colouring_ = false;
}

// The line's colours as the lexer reads it; its state, but for being coloured.
int TSqlHighlighter::ReadSql(const QTextBlock& block, std::string_view sql, qsizetype units,
                             bool shown, QList<QTextLayout::FormatRange>& ranges) {
    TUtf16Offsets offsets(sql, units);
    const TSqlOpen& before = OpenBefore(block);
    TSqlLexer lexer(sql, dialect_, before);
    TCopyWatch copy;
    bool endsStatement = false;
    for (TSqlToken token; lexer.Next(token);) {
        if (token.Kind == TSqlTokenKind::Word)
            copy.Take(sql.substr(token.Begin, token.End - token.Begin));
        if (token.Kind != TSqlTokenKind::Blank && token.Kind != TSqlTokenKind::Comment)
            endsStatement = token.Kind == TSqlTokenKind::Semicolon;
        if (!shown)
            continue;
        if (const std::optional<TSqlHighlight> kind = HighlightOf(token, sql)) {
            const int begin = offsets.At(token.Begin);
            ranges.append({begin, offsets.At(token.End) - begin, Format(*kind)});
        }
    }
    // psql takes the lines after a COPY … FROM STDIN as its data; pg_dump writes it on one line.
    const bool copyData = dialect_.PsqlScripts && before == TSqlOpen{} && copy.FromStdin() &&
                          endsStatement && lexer.Open() == TSqlOpen{};
    return (Number(lexer.Open()) + 1) * kOpenUnit + (copyData ? kCopyDataNext : 0);
}

bool TSqlHighlighter::CopyDataBefore(const QTextBlock& block) {
    const int state = block.previous().userState();
    return state >= 0 && (state & kCopyDataNext) != 0;
}

int TSqlHighlighter::Number(const TSqlOpen& open) {
    if (open == TSqlOpen{})
        return -1;
    const auto [found, added] = numbers_.try_emplace(open, static_cast<int>(opens_.size()));
    if (added)
        opens_.push_back(&found->first);
    return found->second;
}

const TSqlOpen& TSqlHighlighter::OpenBefore(const QTextBlock& block) const {
    static const TSqlOpen none;
    const int number = block.previous().userState() / kOpenUnit - 1;
    return number < 0 ? none : *opens_[static_cast<std::size_t>(number)];
}
