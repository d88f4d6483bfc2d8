/*
 * Builds message dialogs without showing them and compares their controls with positions worked
 * out here a second time. Expect wraps the text, sizes the block of icon and text, adds the button
 * row and derives a rectangle for each control; the parameterised test then compares the real form
 * with that. Lengths are fixed pixel values for the application font, while the wrapping width
 * follows the primary screen. Further tests cover captions, icons and the limits of the text
 * block.
 */
#include "SloDial3.h"

#include "Application.h"
#include "SystemIcons.h"
#include "TempHome.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {
// The order here matches the order in which the buttons must appear from left to right.
const ButtonKinds allButtons = {bkYes,   bkNo,     bkOK,  bkCancel, bkAbort,
                                bkRetry, bkIgnore, bkAll, bkHelp};

// The names and captions run in parallel, one pair per button in screen order. The buttons
// themselves may be given in any order: Ignore, Retry, Abort must still appear as Abort, Retry,
// Ignore.
struct TLayoutCase {
    const char* what;
    std::string text;
    MessageKind kind;
    ButtonKinds buttons;
    std::vector<QString> names; // left to right
    std::vector<QString> captions;
    QString defaultName; // empty: no default button
};

// GoogleTest finds this overload by argument lookup and uses it in failure messages; without it a
// case would be printed as raw bytes.
void PrintTo(const TLayoutCase& c, std::ostream* os) {
    *os << c.what;
}

// The application font is DejaVu Sans at 11 px: its 52 letters measure 353 x 13, so the dialog
// units are w = 6, h = 13, and the layout lengths of the message dialog follow from those.
constexpr int hMargin = 12, vMargin = 13, hSpacing = 15, vSpacing = 16;
constexpr int buttonWidth = 75, buttonHeight = 23, buttonSpacing = 6;
constexpr int lineHeight = 13, iconSize = 32;

// The widest a message line may be before it wraps, unless a single word is longer.
int HalfScreenWidth() {
    return QGuiApplication::primaryScreen()->size().width() / 2;
}

// The size a text takes with its words wrapped at a width, line by line as a reader sees it:
// each line's advance as Qt's font metrics measure it, rounded up to whole pixels; spaces at a
// wrap take no room.
QSize WrappedSize(const QString& text, int width) {
    const QFontMetricsF metrics(QApplication::font());
    qreal widest = 0;
    int lines = 0;
    // Empty parts are kept here, so a blank line counts, and empty text yields one paragraph and a
    // size of 0 x 13.
    for (const QString& paragraph : text.split('\n')) {
        QString line;
        // Empty parts are dropped here, so the space that ends LongText adds neither a word nor
        // width.
        for (const QString& word : paragraph.split(' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + ' ' + word;
            // A word goes on a new line when it no longer fits. The first word of a line is
            // accepted at any width, since otherwise an overlong word would leave an empty line
            // before it.
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                widest = std::max(widest, metrics.horizontalAdvance(line));
                ++lines;
                line = word;
            } else {
                line = longer;
            }
        }
        // The last line of a paragraph never meets the overflow branch, so it is counted here.
        widest = std::max(widest, metrics.horizontalAdvance(line));
        ++lines;
    }
    return {static_cast<int>(std::ceil(widest)), lines * lineHeight};
}

// Where the controls must be, from the layout rules with those lengths.
struct TExpectedLayout {
    QSize client;
    std::optional<QRect> image;
    QRect message;
    std::vector<QRect> buttons;
};

// For empty text with an icon and one OK, the block is 0 + 15 + 32 = 47 wide and 32 high. The
// button row is 75 wide, so the client is 75 + 24 = 99 by 32 + 23 + 16 + 26 = 97, with the button
// at 12, 61.
TExpectedLayout Expect(const TLayoutCase& c) {
    const QSize text = WrappedSize(QString::fromStdString(c.text), HalfScreenWidth());
    const bool icon = c.kind != mkCustom;
    const int blockWidth = text.width() + (icon ? hSpacing + iconSize : 0);
    // An icon sets a floor of 32 pixels; text of three lines, 39 pixels, is already taller and
    // decides the height itself.
    const int blockHeight = icon ? std::max(text.height(), iconSize) : text.height();
    const int n = static_cast<int>(c.buttons.size());
    // Nine buttons take 9 * 75 + 8 * 6 = 723. Without the test for zero, a form with no buttons
    // would get a width of -6.
    const int groupWidth = n ? n * buttonWidth + (n - 1) * buttonSpacing : 0;

    TExpectedLayout e;
    // The wider of text block and button row decides the width. The height has room for the button
    // row even when there are no buttons.
    e.client = {std::max(blockWidth, groupWidth) + 2 * hMargin,
                blockHeight + buttonHeight + vSpacing + 2 * vMargin};
    if (icon)
        e.image = QRect(hMargin, vMargin, iconSize, iconSize);
    // The text ends at the right edge of the block, which puts it after the icon and its spacing
    // at 12 + 47 = 59, or at the plain margin of 12 without an icon.
    e.message = {hMargin + blockWidth - text.width(), vMargin, text.width(), text.height()};
    for (int i = 0; i < n; ++i)
        e.buttons.emplace_back((e.client.width() - groupWidth) / 2 +
                                   i * (buttonWidth + buttonSpacing),
                               blockHeight + vMargin + vSpacing, buttonWidth, buttonHeight);
    return e;
}

// Children are found in the order of the object tree, which need not be their order on screen, so
// they are sorted by position.
std::vector<QPushButton*> ButtonsLeftToRight(QWidget* form) {
    auto buttons = form->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return {buttons.begin(), buttons.end()};
}

// Forty words in one paragraph, to make a line wider than half the screen and force wrapping.
std::string LongText() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "beseda" + std::to_string(i) + " ";
    return text;
}

class MessageFormLayout : public testing::TestWithParam<TLayoutCase> {
protected:
    TTempHome home;
};

TEST_P(MessageFormLayout, ControlsSitWhereTheDialogUnitsPutThem) {
    const TLayoutCase& c = GetParam();
    const auto form = BuildMessageForm(c.text, c.kind, c.buttons);
    // The expected sizes are measured with the application font, so a form in another font would
    // make every later comparison meaningless.
    ASSERT_EQ(form->font(), QApplication::font());
    const TExpectedLayout e = Expect(c);

    // Building must not show the form; the layout has to be complete before that.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), Application->Owner());
    EXPECT_EQ(form->size(), e.client);
    // Both limits equal the size, so the form cannot be resized.
    EXPECT_EQ(form->minimumSize(), e.client);
    EXPECT_EQ(form->maximumSize(), e.client);
    EXPECT_FALSE(form->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);

    auto* image = form->findChild<QLabel*>("Image");
    // The image must exist exactly when one is expected. Stopping here also keeps the next step
    // from reading an absent rectangle.
    ASSERT_EQ(image != nullptr, e.image.has_value());
    if (image) {
        EXPECT_EQ(image->geometry(), *e.image);
    }
    auto* message = form->findChild<QLabel*>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString::fromStdString(c.text));
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->geometry(), e.message);

    const auto buttons = ButtonsLeftToRight(form.get());
    // The loop indexes names, captions and rectangles by button, so a different count has to stop
    // the test first.
    ASSERT_EQ(buttons.size(), c.names.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->objectName(), c.names[i]);
        EXPECT_EQ(buttons[i]->text(), c.captions[i]);
        EXPECT_EQ(buttons[i]->geometry(), e.buttons[i]) << c.names[i].toStdString();
        // An empty default name equals no button's name, so in that case none may be the default.
        EXPECT_EQ(buttons[i]->isDefault(), c.names[i] == c.defaultName) << c.names[i].toStdString();
    }
    if (!buttons.empty()) {
        // The leftmost button has the focus even if another is the default: with Abort, Retry and
        // Ignore, focus is on Abort while Retry is the default.
        EXPECT_EQ(form->focusWidget(), buttons.front());
    }
}

// Several cases list the buttons out of screen order on purpose. They also settle the default
// button: OK wins over Yes when both are there, Yes is chosen beside No, Retry beside Abort and
// Ignore, and No with Ignore has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFormLayout,
    testing::Values(TLayoutCase{"information",
                                "Število spremenjenih vrstic: 5",
                                mkInformation,
                                {bkOK},
                                {"OK"},
                                {"&V redu"},
                                "OK"},
                    TLayoutCase{"warning",
                                "Datoteka ni shranjena.",
                                mkWarning,
                                {bkCancel, bkOK},
                                {"OK", "Cancel"},
                                {"&V redu", "&Prekliči"},
                                "OK"},
                    TLayoutCase{"error",
                                "Povezava ni uspela.",
                                mkError,
                                {bkIgnore, bkRetry, bkAbort},
                                {"Abort", "Retry", "Ignore"},
                                {"P&rekini", "P&onovi", "Pr&ezri"},
                                "Retry"},
                    TLayoutCase{"confirmation",
                                "Izbrišem?",
                                mkConfirmation,
                                {bkNo, bkYes},
                                {"Yes", "No"},
                                {"&Da", "&Ne"},
                                "Yes"},
                    TLayoutCase{"custom",
                                "Brez ikone",
                                mkCustom,
                                {bkYes, bkNo, bkCancel},
                                {"Yes", "No", "Cancel"},
                                {"&Da", "&Ne", "&Prekliči"},
                                "Yes"},
                    TLayoutCase{"no default",
                                "Ni privzetega",
                                mkWarning,
                                {bkNo, bkIgnore},
                                {"No", "Ignore"},
                                {"&Ne", "Pr&ezri"},
                                ""},
                    TLayoutCase{"wider than half the screen",
                                LongText(),
                                mkInformation,
                                {bkOK},
                                {"OK"},
                                {"&V redu"},
                                "OK"},
                    TLayoutCase{"line breaks",
                                "Prva vrstica\nDruga\nTretja",
                                mkCustom,
                                {bkOK},
                                {"OK"},
                                {"&V redu"},
                                "OK"},
                    TLayoutCase{"empty", "", mkError, {bkOK}, {"OK"}, {"&V redu"}, "OK"},
                    TLayoutCase{
                        "every button",
                        "Vsi",
                        mkConfirmation,
                        allButtons,
                        {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "Help"},
                        {"&Da", "&Ne", "&V redu", "&Prekliči", "P&rekini", "P&onovi", "Pr&ezri",
                         "&Vse", "Po&moč"},
                        "OK"},
                    TLayoutCase{"no buttons", "Brez gumbov", mkCustom, {}, {}, {}, ""}),
    [](const testing::TestParamInfo<TLayoutCase>& info) {
        std::string name = info.param.what;
        // GoogleTest accepts letters, digits and underscores in a test name, so "line breaks"
        // becomes "line_breaks". The descriptions must stay unique after this change.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

class MessageForm : public testing::Test {
protected:
    TTempHome home;
};

TEST_F(MessageForm, KindChoosesCaptionAndIcon) {
    const std::string oldTitle = Application->Title;
    // A custom message takes its caption from the application title, so a recognisable title is
    // set before the forms are built.
    Application->Title = "Trenutni naslov";
    const struct {
        MessageKind kind;
        QString caption;
        // No value means that the form must have no image label at all, not an empty one.
        std::optional<TSystemIcon> icon;
    } cases[] = {{mkWarning, "Opozorilo", IDI_EXCLAMATION},
                 {mkError, "Napaka", IDI_HAND},
                 {mkInformation, "Informacija", IDI_ASTERISK},
                 {mkConfirmation, "Potrditev", IDI_QUESTION},
                 {mkCustom, "Trenutni naslov", std::nullopt}};
    for (const auto& c : cases) {
        const auto form = BuildMessageForm("Besedilo", c.kind, {bkOK});
        EXPECT_EQ(form->windowTitle(), c.caption);
        auto* image = form->findChild<QLabel*>("Image");
        ASSERT_EQ(image != nullptr, c.icon.has_value()) << c.caption.toStdString();
        if (image) {
            EXPECT_EQ(image->pixmap().toImage(), LoadIcon(*c.icon).toImage());
        }
    }
    // The title belongs to the application object that other tests share.
    Application->Title = oldTitle;
}

TEST_F(MessageForm, TextBlockHonoursTheScreenHalfAndTheIcon) {
    // The limit comes from the screen the test runs on, so it is asked for and not written as a
    // number.
    const int half = HalfScreenWidth();

    const auto wide = BuildMessageForm(LongText(), mkCustom, {bkOK});
    const QLabel* message = wide->findChild<QLabel*>("Message");
    EXPECT_LE(message->width(), half);
    EXPECT_GT(message->height(), lineHeight);
    // The label's own wrapping at this width must need exactly the height it was given; if the two
    // disagreed, lines would be cut off or space left over.
    EXPECT_EQ(message->heightForWidth(message->width()), message->height());

    const auto lines = BuildMessageForm("ena\ndve\ntri", mkCustom, {bkOK});
    // Line breaks in the text stay line breaks, three lines of 13 pixels, although the words would
    // fit on one.
    EXPECT_EQ(lines->findChild<QLabel*>("Message")->height(), 3 * lineHeight);

    // The icon keeps 32 pixels for the text block; the label keeps its own height.
    const auto withIcon = BuildMessageForm("Kratko", mkWarning, {bkOK});
    const auto withoutIcon = BuildMessageForm("Kratko", mkCustom, {bkOK});
    EXPECT_EQ(withIcon->findChild<QLabel*>("Message")->height(), lineHeight);
    // Margins, spacing and button row cancel out, which leaves the difference between the two
    // blocks: 32 - 13 = 19 pixels.
    EXPECT_EQ(withIcon->height() - withoutIcon->height(), iconSize - lineHeight);
}
} // namespace
