#include "SaveCsvDialog.h"

#include <QFileDialog>

QString AskCsvFileName(QWidget* owner) {
    QFileDialog dialog(owner, "Shrani kot CSV");
    dialog.setObjectName("SaveCsvDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({"CSV datoteke (*.csv)", "Vse datoteke (*)"});
    dialog.setDefaultSuffix("csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
