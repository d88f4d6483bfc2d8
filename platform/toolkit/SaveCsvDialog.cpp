/*
 * Asks for the CSV file's name with a Qt save dialog and returns an empty string unless one was
 * accepted.
 */
#include "SaveCsvDialog.h"

#include "FileDialogFolder.h"

#include <QFileDialog>

QString AskCsvFileName(QWidget* owner) {
    QFileDialog dialog(owner, "Shrani kot CSV", FileDialogFolder());
    dialog.setObjectName("SaveCsvDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"CSV datoteke (*.csv)", "Vse datoteke (*)"});
    dialog.setDefaultSuffix("csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Reached only after a confirmed choice, so cancelling leaves the remembered folder as it was.
    KeepFileDialogFolder(dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}
