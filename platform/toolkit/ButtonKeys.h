#pragma once
#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;

// Keys that press a button from anywhere in its window, exactly as a click does (a disabled
// button ignores them, a modal window above keeps them away); the tooltip names them.
void SetButtonKeys(QAbstractButton* button, const QList<QKeySequence>& keys, const QString& names);
