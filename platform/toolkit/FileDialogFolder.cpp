/*
 * Holds one folder in a file-local string, whose empty state stands for home.
 */
#include "FileDialogFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString lastFolder;
} // namespace

QString FileDialogFolder() {
    return lastFolder.isEmpty() ? QDir::homePath() : lastFolder;
}

void KeepFileDialogFolder(const QString& file) {
    lastFolder = QFileInfo(file).absolutePath();
}
