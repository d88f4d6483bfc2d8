#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// The open-file dialog component: it holds the settings, and each Execute shows a new file
// dialog made from them, so no state of one showing leaks into the next. Owned by its window.
class TOpenDialog {
public:
    explicit TOpenDialog(QWidget* owner) : owner_(owner) {}

    QString Title;
    // Pairs of description and patterns: "Sql datoteke|*.sql|Vse datoteke|*.*".
    QString Filter;
    // Added to a chosen name that has no extension.
    QString DefaultExt;
    // The chosen file after Execute returned true.
    QString FileName;

    // Shows the dialog modally, in the file dialogs' folder (FileDialogFolder.h); true when the
    // user confirmed a file, which need not exist.
    bool Execute();
    // The filter as the file dialog lists it, first entry first.
    QStringList NameFilters() const;

private:
    QWidget* owner_;
};

// The file that a confirmed name means. A name without an extension means the name with the
// default extension where that file exists, else a file of its folder that matches that name
// without regard to case, else the name as typed.
QString WithDefaultExt(const QString& name, const QString& defaultExt);
