/*
 * Asks for a file to open and turns the confirmed name into the one it stands for. Execute builds
 * the dialog from the settings, with NameFilters translating the filter string, then passes the
 * choice through WithDefaultExt. Only a confirmed choice changes FileName and the remembered
 * folder.
 */
#include "OpenDialog.h"

#include "FileDialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QStringList TOpenDialog::NameFilters() const {
    const QStringList parts = Filter.split('|');
    QStringList filters;
    // Steps by pairs; a last description without its patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces, so "*.sql;*.txt" becomes "*.sql *.txt"; "*.*" becomes
        // "*" to match names without a dot too.
        patterns.replace(';', ' ').replace("*.*", "*");
        filters << QString("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

QString WithDefaultExt(const QString& name, const QString& defaultExt) {
    const QFileInfo typed(name);
    if (defaultExt.isEmpty() || typed.fileName().contains('.'))
        return name;
    const QString withExt = typed.fileName() + '.' + defaultExt;
    // The exact spelling goes first, as a case-sensitive file system may hold several spellings.
    if (typed.dir().exists(withExt))
        return typed.dir().filePath(withExt);
    // Names compared one by one: a name filter would read wildcards in the typed name.
    for (const QString& entry : typed.dir().entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (entry.compare(withExt, Qt::CaseInsensitive) == 0)
            return typed.dir().filePath(entry);
    return name;
}

bool TOpenDialog::Execute() {
    QFileDialog dialog(owner_, Title, FileDialogFolder());
    dialog.setObjectName("OD");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(NameFilters());
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = WithDefaultExt(dialog.selectedFiles().first(), DefaultExt);
    KeepFileDialogFolder(FileName);
    return true;
}
