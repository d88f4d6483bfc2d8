#pragma once
#include <QPlainTextEdit>

class QMimeData;

// The program's text editors: a QPlainTextEdit whose paste takes whatever the clipboard holds.
// Qt 6.4 reads the first of the pasted data's formats without asking whether it has one, and the
// data of an X clipboard that no program owns has none, so Ctrl+V there would end the program;
// such data holds nothing to paste. A text with a line longer than the editor takes
// (MaxMemoLineCharacters) is refused, its line named in the error box. Owned by its parent widget;
// GUI thread.
class TMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
