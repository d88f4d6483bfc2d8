/*
 * Asks for one line of text in a fixed-size modal window laid out in dialog units, so the layout
 * scales with the font; only confirming writes to the caller's string.
 */
#include "SloDial3.h"

#include "Application.h"
#include "Button.h"
#include "ScreenPlacement.h"
#include "TextMetrics.h"

#include <QLabel>
#include <QLineEdit>

bool AskText(const std::string& caption, const std::string& prompt, std::string& value) {
    // Freed when the call returns, also by an exception.
    TModalForm form(Application->Owner());
    const TDialogUnits units = GetAveCharSize(form.font()); // the font every new window gets

    form.SetDialogBorder();
    form.setWindowTitle(QString::fromStdString(caption));
    form.setFixedSize(units.X(180), units.Y(63));
    CentreOnScreen(&form);

    auto* label = new QLabel(&form);
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(prompt));
    label->move(units.X(8), units.Y(8));
    label->adjustSize();

    auto* edit = new QLineEdit(&form);
    // The field runs from 8 to 172 of the window's 180 units, leaving the same margin on both
    // sides.
    edit->setGeometry(label->x(), units.Y(19), units.X(164), edit->sizeHint().height());
    edit->setMaxLength(255);
    edit->setText(QString::fromStdString(value));
    edit->selectAll();

    const int buttonTop = units.Y(41);
    const int buttonWidth = units.X(50);
    const int buttonHeight = units.Y(14);

    auto* confirm = new TButton("&V redu", &form);
    form.SetModalResult(confirm, mrOk);
    confirm->setDefault(true);
    // The two buttons are centred as a pair: 38 + 50 and a gap of 4 give 92 for the second, which
    // ends at 142 and leaves 38 again.
    confirm->setGeometry(units.X(38), buttonTop, buttonWidth, buttonHeight);

    // Esc closes the window with mrCancel, this button's code.
    auto* cancel = new TButton("&Prekliči", &form);
    form.SetModalResult(cancel, mrCancel);
    cancel->setGeometry(units.X(92), buttonTop, buttonWidth, buttonHeight);

    bool confirmed = false;
    // An emptied field that is confirmed still counts as an answer: value becomes the empty string
    // and the result is true.
    if (form.ShowModal() == mrOk) {
        value = edit->text().toStdString();
        confirmed = true;
    }
    return confirmed;
}
