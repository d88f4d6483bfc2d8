#include "OpenDialog.h"

#include <QFileDialog>

QStringList TOpenDialog::NameFilters() const {
    const QStringList parts = Filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ').replace("*.*", "*");
        filters << QString("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

bool TOpenDialog::Execute() {
    QFileDialog dialog(owner_, Title);
    dialog.setObjectName("OD");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(NameFilters());
    dialog.setDefaultSuffix(DefaultExt);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().first();
    return true;
}
