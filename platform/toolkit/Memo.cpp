#include "Memo.h"

#include "EventHandler.h"
#include "MemoFile.h"

#include <QMimeData>

// A pasted or dropped text with a line too long for the editor is refused whole, as "Odpri..."
// refuses such a file.
void TMemo::insertFromMimeData(const QMimeData* source) {
    if (source->formats().isEmpty())
        return;
    RunHandler([&] {
        if (source->hasText())
            if (const std::optional<TOverlongLine> where =
                    FindOverlongLine(source->text().toStdString()))
                throw EOverlongLine("prilepljenega besedila", *where);
        QPlainTextEdit::insertFromMimeData(source);
    });
}
