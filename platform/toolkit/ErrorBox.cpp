#include "ErrorBox.h"

#include "Application.h"
#include "ScreenPlacement.h"
#include "TextMetrics.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

namespace {
std::string_view LastLine(std::string_view text) {
    const std::size_t lineFeed = text.rfind('\n');
    return lineFeed == std::string_view::npos ? text : text.substr(lineFeed + 1);
}

// An engine's pointer under the line of SQL it quotes: blanks, then one caret.
bool IsCaretLine(std::string_view line) {
    const std::size_t caret = line.find_first_not_of(' ');
    return caret != std::string_view::npos && caret + 1 == line.size() && line[caret] == '^';
}

// The lines of SQL the message quotes ("LINE 2: ...") with a caret line under each: their
// columns mean something, and only a fixed-width font on one unwrapped line keeps them.
std::vector<std::string_view> QuotedSqlLines(std::string_view message) {
    std::vector<std::string_view> quoted;
    std::string_view above;
    while (!message.empty()) {
        const std::size_t lineFeed = message.find('\n');
        const std::string_view line = message.substr(0, lineFeed);
        if (IsCaretLine(line) && above.starts_with("LINE "))
            quoted.push_back(above);
        above = line;
        message =
            lineFeed == std::string_view::npos ? std::string_view() : message.substr(lineFeed + 1);
    }
    return quoted;
}

QFont FixedWidthFont() {
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(QApplication::font().pixelSize());
    return font;
}

// Qt sizes the box by its contents; the button row spans the box, so its minimum widens it.
void KeepCaptionWhole(QMessageBox& box) {
    const QMargins margins = box.layout()->contentsMargins();
    box.findChild<QDialogButtonBox*>()->setMinimumWidth(CaptionWidth(box.windowTitle()) -
                                                        margins.left() - margins.right());
}

// The box turns word wrap on for a text wider than it likes to be; a label wider than the quoted
// lines keeps them each on one line, so the caret stays under its character. The layout places
// characters at fractional positions that the whole-pixel advance rounds away: one character's
// room more keeps the last word on its line.
void KeepQuotedSqlWhole(QMessageBox& box, const std::vector<std::string_view>& quoted) {
    if (quoted.empty())
        return;
    const QFont font = FixedWidthFont();
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const std::string_view line : quoted)
        widest = std::max(widest, metrics.horizontalAdvance(
                                      QString::fromUtf8(line.data(), qsizetype(line.size()))) +
                                      metrics.maxWidth());
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == box.text()) {
            label->setFont(font);
            label->setMinimumWidth(widest);
        }
}
} // namespace

std::string WithClosingPeriod(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.' &&
        !IsCaretLine(LastLine(message)))
        return message + '.';
    return message;
}

namespace {
// The error box with the buttons `prepare` adds; what it was closed with.
QAbstractButton* ExecErrorBox(const std::string& text, const std::string& message,
                              const std::function<void(QMessageBox&)>& prepare) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Application->Title),
                    QString::fromStdString(text), QMessageBox::NoButton, Application->Owner());
    box.setObjectName("ErrorBox");
    box.setTextFormat(Qt::PlainText);
    prepare(box);
    KeepQuotedSqlWhole(box, QuotedSqlLines(message));
    KeepCaptionWhole(box);
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(&box);
    box.exec();
    return box.clickedButton();
}
} // namespace

void ShowErrorBox(const std::string& message) {
    ExecErrorBox(WithClosingPeriod(message), message,
                 [](QMessageBox& box) { box.setStandardButtons(QMessageBox::Ok); });
}

bool AskAfterError(const std::string& message, const std::string& question) {
    QAbstractButton* yes = nullptr;
    QAbstractButton* clicked = ExecErrorBox(
        WithClosingPeriod(message) + "\n\n" + question, message, [&](QMessageBox& box) {
            yes = box.addButton("&Da", QMessageBox::YesRole);
            box.setDefaultButton(box.addButton("&Ne", QMessageBox::NoRole));
        });
    return clicked == yes;
}
