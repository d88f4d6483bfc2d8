/*
 * Checks two helpers for arranging windows: one brings a hidden control into view, the other is a
 * bar dragged to share a page's height between an editor and a history below it. The splitter
 * tests build a small page, drag the bar with simulated mouse events and compare the resulting
 * heights.
 */
#include "MouseDrag.h"
#include "PageControl.h"
#include "Splitter.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ShowControl, BringsItsPageToTheFront) {
    QTabWidget pages;
    auto* first = new QWidget;
    auto* second = new QWidget;
    // The extra widget in between means the page is not the direct parent, so ShowControl has to
    // climb more than one level to find it.
    auto* nested = new QWidget(new QWidget(first));
    pages.addTab(first, "Query");
    pages.addTab(second, "Rezultat");
    pages.setCurrentIndex(1);
    pages.show();
    nested->hide();
    ShowControl(nested);
    EXPECT_EQ(pages.currentIndex(), 0);
    EXPECT_FALSE(nested->isHidden());
}

namespace {
// A page as the console lays it out: a filling editor, the bar, and a 71 px history below.
struct TSplitPage {
    // The members below are initialised before this body runs, in the order declared: page first,
    // as the parent that owns the others, and bar last, because it is given the editor and the
    // history.
    TSplitPage() {
        page.resize(300, 200);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(editor, 1);
        layout->addWidget(bar);
        layout->addWidget(history);
        history->setFixedHeight(71);
        page.show();
    }
    // A positive dy moves the bar down and shrinks the history.
    void Drag(int dy) { DragVertically(bar, QPoint(10, 1), dy); }
    QWidget page;
    QPlainTextEdit* editor = new QPlainTextEdit(&page);
    QPlainTextEdit* history = new QPlainTextEdit(&page);
    TSplitter* bar = new TSplitter(&page, editor, history);
};
} // namespace

TEST(TSplitter, DragsTheHistoryKeepsTheEditorAndSnapsShut) {
    // The page is 200 px high and the bar takes 3, leaving 197 to share. From 71 px, a drag of 40
    // leaves 31, which is kept; a drag of 41 would leave 30, which snaps to 0. The far upward drag
    // stops where the editor still has MinSize.
    const struct {
        int dy;
        int history;
    } drags[] = {
        {-50, 121}, {20, 51}, {40, 31}, {41, 0}, {-500, 200 - 3 - TSplitter::MinSize},
    };
    for (const auto& d : drags) {
        TSplitPage split;
        split.Drag(d.dy);
        EXPECT_EQ(split.history->height(), d.history) << "drag by " << d.dy;
        EXPECT_EQ(split.editor->height(), 200 - 3 - d.history) << "drag by " << d.dy;
        EXPECT_EQ(split.page.size(), QSize(300, 200)) << "drag by " << d.dy;
        EXPECT_TRUE(split.bar->isVisible());
    }
}

TEST(TSplitter, AShutHistoryDragsOpenAgain) {
    TSplitPage split;
    split.Drag(60);
    ASSERT_EQ(split.history->height(), 0);
    // The drag counts from the shut height of 0 and not from the 11 px that the first drag would
    // have left, so the result is 80 and not 91.
    split.Drag(-80);
    EXPECT_EQ(split.history->height(), 80);
}
