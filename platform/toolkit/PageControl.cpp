#include "PageControl.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>

namespace {
// The page's first control in the window's tab order that takes the focus by Tab. The order is
// the window's: the page's own controls need not follow the page in it.
void FocusFirstControl(QWidget* page) {
    QWidget* window = page->window();
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void Step(QTabWidget* pages, int by) {
    const int count = pages->count();
    pages->setCurrentIndex((pages->currentIndex() + by + count) % count);
    FocusFirstControl(pages->currentWidget());
}
} // namespace

void ShowControl(QWidget* control) {
    control->show();
    for (QWidget* page = control; page; page = page->parentWidget()) {
        for (QWidget* above = page->parentWidget(); above; above = above->parentWidget()) {
            auto* pages = qobject_cast<QTabWidget*>(above);
            if (pages && pages->indexOf(page) >= 0)
                pages->setCurrentWidget(page);
        }
    }
}

void SetPageKeys(QTabWidget* pages) {
    const struct {
        QKeySequence key;
        int by;
    } keys[] = {{Qt::CTRL | Qt::Key_Tab, 1},
                {Qt::CTRL | Qt::Key_PageDown, 1},
                {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
                {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& page : keys) {
        auto* shortcut = new QShortcut(page.key, pages);
        shortcut->setContext(Qt::WindowShortcut);
        // A named copy: clang before 16 lets no lambda capture a structured binding.
        QObject::connect(shortcut, &QShortcut::activated, pages,
                         [pages, by = page.by] { Step(pages, by); });
    }
}
