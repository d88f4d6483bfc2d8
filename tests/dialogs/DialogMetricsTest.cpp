/*
 * Checks the measuring helpers that dialog layouts are built on, against exact pixel values for
 * the application font. The character size gives the dialog units, the units turn layout numbers
 * into pixels, and the text functions give the room a string needs on one line or wrapped.
 * Expected text widths are measured with Qt's own metrics, while line height and unit sizes are
 * fixed numbers, so another font or size breaks these tests first. The icons are compared with
 * those of the current style.
 */
#include "SystemIcons.h"
#include "TempHome.h"
#include "TextMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <gtest/gtest.h>

#include <cmath>

namespace {
class DialogMetricsTest : public testing::Test {
protected:
    TTempHome home;
    QFont font = QApplication::font(); // what every new window gets
    // DejaVu Sans at 11 px: a line is 13 pixels high. A width is the text's advance as Qt's
    // font metrics measure it, rounded up to whole pixels so that all of the text shows.
    int lineHeight = 13;
    // The advance is fractional, and rounding to nearest could cut the last column of pixels,
    // hence the ceiling.
    int Width(const QString& text) const {
        return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    }
};

TEST_F(DialogMetricsTest, AverageCharacterSizeOfTheApplicationFont) {
    // The 52 letters measure 353 x 13 in this font; 353 div 52 = 6.
    const TDialogUnits units = GetAveCharSize(font);
    // Integer division drops the rest: 353 / 52 is about 6.79, yet the unit is 6 and not 7.
    EXPECT_EQ(units.Width, 6);
    EXPECT_EQ(units.Height, 13);
    const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(GetTextExtentPoint(font, letters), QSize(353, 13));
}

TEST_F(DialogMetricsTest, DialogUnitsScaleAQuarterCharacterAcrossAndAnEighthDown) {
    // X is n * 6 / 4 and Y is n * 13 / 8, with halves rounded up: n = 41 gives 61.5, so 62 across,
    // and 66.625, so 67 down. Truncation would give 61 and 66.
    const TDialogUnits units{6, 13};
    const struct {
        int n, x, y;
    } cases[] = {{0, 0, 0},     {4, 6, 7},       {8, 12, 13},    {10, 15, 16},
                 {14, 21, 23},  {19, 29, 31},    {41, 62, 67},   {50, 75, 81},
                 {63, 95, 102}, {164, 246, 267}, {180, 270, 293}};
    for (const auto& c : cases) {
        EXPECT_EQ(units.X(c.n), c.x) << c.n;
        EXPECT_EQ(units.Y(c.n), c.y) << c.n;
    }
}

TEST_F(DialogMetricsTest, ExtentIsOneLineWithTabsNotExpanded) {
    // Empty text still has the height of a line, so a control sized from it does not collapse.
    EXPECT_EQ(GetTextExtentPoint(font, ""), QSize(0, lineHeight));
    EXPECT_EQ(GetTextExtentPoint(font, "Število vrstic"),
              QSize(Width("Število vrstic"), lineHeight));
    // A tab measures the same as one space; it does not jump to a tab stop.
    EXPECT_EQ(GetTextExtentPoint(font, "a\tb"), QSize(Width("a b"), lineHeight));
}

TEST_F(DialogMetricsTest, DrawTextCalculatesTheWrappedRectangle) {
    const QString word = "Nerazumljivobesedilobrezpresledkov";
    const struct {
        const char* what;
        QString text;
        // The start rectangle supplies the origin and the width to wrap at. Its bottom equals its
        // top in these cases, so the height found must come from the text.
        TRect start;
        TRect expected;
    } cases[] = {
        {"short", "Kratko besedilo", {0, 0, 400, 0}, {0, 0, Width("Kratko besedilo"), lineHeight}},
        {"wraps at the width",
         "ena dve tri",
         {0, 0, Width("ena dve"), 0},
         {0, 0, Width("ena dve"), 2 * lineHeight}},
        {"one word a line",
         "ena dve tri",
         {0, 0, Width("ena") + 1, 0},
         {0, 0, Width("ena"), 3 * lineHeight}},
        {"line breaks kept",
         "prva\ndruga vrstica\n\nzadnja",
         {0, 0, 400, 0},
         {0, 0, Width("druga vrstica"), 4 * lineHeight}},
        {"a long word widens", word + " ena", {0, 0, 40, 0}, {0, 0, Width(word), 2 * lineHeight}},
        {"tab not expanded", "a\tb", {0, 0, 400, 0}, {0, 0, Width("a b"), lineHeight}},
        {"empty", "", {0, 0, 400, 0}, {0, 0, 0, lineHeight}},
        {"offset origin",
         "ena dve tri",
         {10, 5, 10 + Width("ena dve"), 5},
         {10, 5, 10 + Width("ena dve"), 5 + 2 * lineHeight}},
    };
    for (const auto& c : cases) {
        TRect rect = c.start;
        // The rectangle is changed in place. Its right edge shrinks to the widest line, as from
        // 400 to the width of the short text, or grows when one word is wider than the 40 pixels
        // offered. Left and top stay put, as the case starting at 10, 5 shows.
        DrawText(font, c.text, rect);
        EXPECT_EQ(rect.Left, c.expected.Left) << c.what;
        EXPECT_EQ(rect.Top, c.expected.Top) << c.what;
        EXPECT_EQ(rect.Right, c.expected.Right) << c.what;
        EXPECT_EQ(rect.Bottom, c.expected.Bottom) << c.what;
    }
}

TEST_F(DialogMetricsTest, SystemIconsAreTheStyleMessageBoxIconsAt32) {
    const struct {
        TSystemIcon icon;
        QStyle::StandardPixmap standard;
    } cases[] = {{IDI_EXCLAMATION, QStyle::SP_MessageBoxWarning},
                 {IDI_HAND, QStyle::SP_MessageBoxCritical},
                 {IDI_ASTERISK, QStyle::SP_MessageBoxInformation},
                 {IDI_QUESTION, QStyle::SP_MessageBoxQuestion}};
    for (const auto& c : cases) {
        const QPixmap icon = LoadIcon(c.icon);
        EXPECT_EQ(icon.size(), QSize(32, 32)) << c.icon;
        // Pixmaps have no equality operator, so the pixels are compared as images.
        EXPECT_EQ(icon.toImage(),
                  QApplication::style()->standardIcon(c.standard).pixmap(32, 32).toImage())
            << c.icon;
    }
    // Guards against a style that yields the same picture, perhaps an empty one, for different
    // icons; the comparisons above would still pass then.
    EXPECT_NE(LoadIcon(IDI_HAND).toImage(), LoadIcon(IDI_EXCLAMATION).toImage());
}
} // namespace
