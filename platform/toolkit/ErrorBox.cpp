#include "ErrorBox.h"

#include "Application.h"
#include "ScreenPlacement.h"
#include "TextMetrics.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>

#include <string_view>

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

// Whether the message quotes a line of SQL ("LINE 2: ...") with a caret line under it: its
// columns then mean something, and only a fixed-width font keeps them.
bool PointsIntoSql(std::string_view message) {
    std::string_view above;
    while (!message.empty()) {
        const std::size_t lineFeed = message.find('\n');
        const std::string_view line = message.substr(0, lineFeed);
        if (IsCaretLine(line) && above.starts_with("LINE "))
            return true;
        above = line;
        message =
            lineFeed == std::string_view::npos ? std::string_view() : message.substr(lineFeed + 1);
    }
    return false;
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
} // namespace

std::string WithClosingPeriod(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.' &&
        !IsCaretLine(LastLine(message)))
        return message + '.';
    return message;
}

void ShowErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Application->Title),
                    QString::fromStdString(WithClosingPeriod(message)), QMessageBox::Ok,
                    Application->Owner());
    box.setObjectName("ErrorBox");
    box.setTextFormat(Qt::PlainText);
    if (PointsIntoSql(message))
        for (QLabel* label : box.findChildren<QLabel*>())
            if (label->text() == box.text())
                label->setFont(FixedWidthFont());
    KeepCaptionWhole(box);
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(&box);
    box.exec();
}
