/*
 * Gives a button window-wide shortcuts, which it owns, and a tooltip naming them.
 */
#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QShortcut>

void SetButtonKeys(QAbstractButton* button, const QList<QKeySequence>& keys, const QString& names) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, button);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    // "&Run" with names "F9" gives "Run (F9)"; a later caption change leaves the tooltip as it
    // was.
    button->setToolTip(QString(button->text()).remove('&') + " (" + names + ")");
}
