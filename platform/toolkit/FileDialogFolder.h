#pragma once
#include <QString>

// The folder the program's file dialogs open in: the home folder, then the folder of the file
// last confirmed in any of them during the run. Nothing of it is kept between runs. GUI thread.
QString FileDialogFolder();
// Remembers the folder of a confirmed file for the next file dialog.
void KeepFileDialogFolder(const QString& file);
