#include "PageControl.h"

#include <QTabWidget>
#include <QWidget>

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
