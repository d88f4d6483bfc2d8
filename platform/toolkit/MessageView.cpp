#include "MessageView.h"
#include "QuotedSql.h"

#include <QApplication>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
QFont FixedWidthFont() {
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(QApplication::font().pixelSize());
    return font;
}

// The rest keeps the document's font, which follows the view's.
void Fill(QTextDocument& document, const std::string& message) {
    QTextCursor cursor(&document);
    bool first = true;
    for (const TMessageLine& line : MessageLines(message)) {
        QTextBlockFormat block;
        block.setNonBreakableLines(line.Quoted);
        QTextCharFormat chars;
        if (line.Quoted)
            chars.setFont(FixedWidthFont());
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
        } else {
            cursor.insertBlock(block, chars);
        }
        cursor.insertText(QString::fromUtf8(line.Text.data(), qsizetype(line.Text.size())), chars);
        first = false;
    }
}

// The height of a copy of the text laid out at the width, so the view's own layout stays.
int HeightAt(const QTextDocument& document, int width) {
    const std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setTextWidth(width);
    return int(std::ceil(copy->size().height()));
}

// The width past which the words of a message wrap, as message boxes keep theirs readable.
int ReadableWidth(const QWidget* view) {
    return std::min(view->screen()->availableSize().width() / 2, 500);
}
} // namespace

TMessageView::TMessageView(const std::string& message, QWidget* parent) : QTextEdit(parent) {
    setObjectName("MessageText");
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The focus stays on the buttons, so Enter and Esc answer the box.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setAutoFillBackground(false);
    Fill(*document(), message);
    moveCursor(QTextCursor::Start); // a long message is read from its first line
}

// The quoted lines set the least width; the rest wraps past a readable one. Measured on a copy,
// as the view lays its own text out at its width.
QSize TMessageView::sizeHint() const {
    ensurePolished();
    const std::unique_ptr<QTextDocument> text(document()->clone());
    text->setTextWidth(-1);
    const int natural = int(std::ceil(text->idealWidth()));
    int unbreakable = 0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        if (block.blockFormat().nonBreakableLines())
            unbreakable = std::max(unbreakable, int(std::ceil(block.layout()->maximumWidth())));
    const int margins = 2 * int(std::ceil(text->documentMargin()));
    const int width = std::max(unbreakable + margins, std::min(natural, ReadableWidth(this)));
    return QSize(width, HeightAt(*text, width)).grownBy(contentsMargins());
}

QSize TMessageView::minimumSizeHint() const {
    const QSize whole = sizeHint();
    const int line = fontMetrics().lineSpacing();
    return QSize(std::min(whole.width(), 10 * line), std::min(whole.height(), 3 * line));
}

// Qt keeps a scroll bar it showed at a narrower width though the text fits without it now, and
// can go back and forth between the two: the view decides by the text's height at its width. The
// event may be its viewport's.
void TMessageView::resizeEvent(QResizeEvent* event) {
    const QRect room = contentsRect();
    setVerticalScrollBarPolicy(HeightAt(*document(), room.width()) > room.height()
                                   ? Qt::ScrollBarAlwaysOn
                                   : Qt::ScrollBarAlwaysOff);
    QTextEdit::resizeEvent(event);
}
