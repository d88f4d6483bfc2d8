#include "Memo.h"

#include <QMimeData>

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (source->formats().isEmpty())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
