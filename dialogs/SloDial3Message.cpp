/*
 * Builds message dialogs at run time and shows them modally. Building measures the text first,
 * derives the window's size from the text, the icon and the button row, and then creates the
 * controls at places computed from the same numbers. Two tables, indexed directly by the message
 * kind and the button kind, supply captions, icons and result codes, so their rows must follow the
 * enums. Showing sets the help context and the position on the built window before it turns modal.
 */
#include "SloDial3.h"

#include "Application.h"
#include "Button.h"
#include "EventHandler.h"
#include "ScreenPlacement.h"
#include "SystemIcons.h"
#include "TextMetrics.h"

#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <optional>

namespace {
// Without an icon no image is made and the text starts at the left margin.
struct TKindLook {
    const char* caption; // nullptr: the application title at the time the dialog is built
    std::optional<TSystemIcon> icon;
};
// In the order of MessageKind.
const TKindLook kindLooks[] = {{"Opozorilo", IDI_EXCLAMATION},
                               {"Napaka", IDI_HAND},
                               {"Informacija", IDI_ASTERISK},
                               {"Potrditev", IDI_QUESTION},
                               {nullptr, std::nullopt}};

// The name becomes the control's object name. Help carries mrNone because its click opens the help
// and is not an answer.
struct TButtonLook {
    const char* name;
    const char* caption;
    int result;
};
// In the order of ButtonKind.
const TButtonLook buttonLooks[] = {
    {"Yes", "&Da", mrYes},           {"No", "&Ne", mrNo},
    {"OK", "&V redu", mrOk},         {"Cancel", "&Prekliči", mrCancel},
    {"Abort", "P&rekini", mrAbort},  {"Retry", "P&onovi", mrRetry},
    {"Ignore", "Pr&ezri", mrIgnore}, {"All", "&Vse", mrAll},
    {"Help", "Po&moč", mrNone}};

constexpr int iconSize = 32;

// The layout lengths of a message dialog, in pixels.
struct TMessageMetrics {
    int hMargin, vMargin, hSpacing, vSpacing, buttonWidth, buttonHeight, buttonSpacing;
};

TMessageMetrics MessageMetrics(const TDialogUnits& units) {
    return {.hMargin = units.X(8),
            .vMargin = units.Y(8),
            .hSpacing = units.X(10),
            .vSpacing = units.Y(10),
            .buttonWidth = units.X(50),
            .buttonHeight = units.Y(14),
            .buttonSpacing = units.X(4)};
}

// The first of the two kinds that is in the set, else the fallback; none when that one is not in
// the set either.
std::optional<ButtonKind> Role(const ButtonKinds& buttons, ButtonKind first, ButtonKind second,
                               ButtonKind fallback) {
    // With Yes and No, the default is Yes and the cancel button No. With OK alone both roles fall
    // to OK, so Esc presses it. With Abort, Retry and Ignore the default is Retry and there is no
    // cancel button.
    const ButtonKind chosen =
        buttons.contains(first) ? first : (buttons.contains(second) ? second : fallback);
    if (!buttons.contains(chosen))
        return std::nullopt;
    return chosen;
}

void AddImage(TMessageForm* form, TSystemIcon icon, const TMessageMetrics& m) {
    auto* image = new QLabel(form);
    image->setObjectName("Image");
    image->setGeometry(m.hMargin, m.vMargin, iconSize, iconSize);
    image->setPixmap(LoadIcon(icon));
}

void AddMessage(TMessageForm* form, const QString& text, const QRect& bounds) {
    auto* message = new QLabel(form);
    message->setObjectName("Message");
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setText(text);
    message->setGeometry(bounds);
}

void AddButtons(TMessageForm* form, const ButtonKinds& buttons, const TMessageMetrics& m, int x,
                int y) {
    const std::optional<ButtonKind> defaultKind = Role(buttons, bkOK, bkYes, bkRetry);
    const std::optional<ButtonKind> cancelKind = Role(buttons, bkCancel, bkNo, bkOK);
    QWidget* first = nullptr;
    // The set iterates in the order of ButtonKind, so the buttons stand in that order however the
    // caller listed them. An empty role equals no kind, so then no button gets it.
    for (const ButtonKind kind : buttons) {
        const TButtonLook& look = buttonLooks[kind];
        auto* button = new TButton(look.caption, form);
        button->setObjectName(look.name);
        form->SetModalResult(button, look.result);
        button->setDefault(kind == defaultKind);
        if (kind == cancelKind)
            form->SetCancelButton(button);
        button->setGeometry(x, y, m.buttonWidth, m.buttonHeight);
        if (kind == bkHelp)
            QObject::connect(button, &QAbstractButton::clicked, form,
                             Handled([form] { form->HelpClick(); }));
        x += m.buttonWidth + m.buttonSpacing;
        if (!first)
            first = button;
    }
    // The image and the label take no focus, so it starts on the first button; Qt would
    // otherwise hand it to the default button.
    if (first)
        first->setFocus();
}
} // namespace

TMessageForm::TMessageForm(QWidget* owner) : TModalForm(owner) {}

void TMessageForm::HelpClick() {
    Application->HelpContext(HelpContext);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    // Esc stops here even without a cancel button; passed on, it would let the base form close
    // with mrCancel.
    if (event->matches(QKeySequence::Cancel)) {
        if (cancelButton_)
            cancelButton_->click();
        return;
    }
    TModalForm::keyPressEvent(event);
}

std::unique_ptr<TMessageForm> BuildMessageForm(const std::string& text, MessageKind kind,
                                               const ButtonKinds& buttons) {
    // The application owns the window until it is handed out, so a failure midway leaves nothing
    // behind once the application ends.
    auto* form = new TMessageForm(Application->Owner());
    form->SetDialogBorder();
    const QFont canvasFont = form->font(); // the font every new window gets; all measuring uses it
    const TMessageMetrics m = MessageMetrics(GetAveCharSize(canvasFont));

    const QString message = QString::fromStdString(text);
    TRect textRect;
    // The rectangle goes in with half the screen's width as the limit for the text; its Right and
    // Bottom are then read as the text's size.
    SetRect(textRect, 0, 0, ScreenSize().width() / 2, 0);
    DrawText(canvasFont, message, textRect);
    const int textWidth = textRect.Right;
    const int textHeight = textRect.Bottom;

    const std::optional<TSystemIcon> icon = kindLooks[kind].icon;
    int iconTextWidth = textWidth;
    int iconTextHeight = textHeight;
    if (icon) {
        iconTextWidth += m.hSpacing + iconSize;
        iconTextHeight = std::max(iconTextHeight, iconSize);
    }

    const int n = static_cast<int>(buttons.size());
    // There is one gap fewer than buttons: three buttons of 100 pixels with gaps of 8 take 316.
    // Zero buttons need their own case, or the width would come out negative.
    const int groupWidth = n == 0 ? 0 : n * m.buttonWidth + (n - 1) * m.buttonSpacing;

    // The wider of the content and the button row sets the width. The height holds the content, a
    // gap, the button row and a margin above and below.
    form->setFixedSize(std::max(iconTextWidth, groupWidth) + 2 * m.hMargin,
                       iconTextHeight + m.buttonHeight + m.vSpacing + 2 * m.vMargin);
    CentreOnScreen(form);
    const char* caption = kindLooks[kind].caption;
    form->setWindowTitle(caption ? QString(caption) : QString::fromStdString(Application->Title));
    if (icon)
        AddImage(form, *icon, m);
    // The difference of the two widths is the icon plus its spacing, or 0 without an icon, so the
    // text moves right just when an image stands there.
    AddMessage(form, message,
               QRect(m.hMargin + (iconTextWidth - textWidth), m.vMargin, textWidth, textHeight));
    AddButtons(form, buttons, m, (form->width() - groupWidth) / 2,
               iconTextHeight + m.vMargin + m.vSpacing);
    // The application's widget is still the Qt parent. Deleting the form through the pointer takes
    // it off the parent's list of children, so it is not deleted twice.
    return std::unique_ptr<TMessageForm>(form);
}

int ShowMessageForm(const std::string& text, MessageKind kind, const ButtonKinds& buttons,
                    int helpContext, int x, int y) {
    const std::unique_ptr<TMessageForm> form = BuildMessageForm(text, kind, buttons);
    form->HelpContext = helpContext;
    PlaceOnScreen(form.get(), x, y);
    return form->ShowModal();
}

// The position -1, -1 keeps the dialog centred, and Esc presses its single button.
void ShowInfo(const std::string& text) {
    ShowMessageForm(text, mkInformation, {bkOK}, 0, -1, -1);
}
