#pragma once
#include <QString>

class QWidget;

// Asks where to save a result as CSV, in the toolkit's own file dialog "Shrani kot CSV": a name
// typed without an extension gets ".csv", and an existing file is replaced only when the user
// confirms. It opens in the file dialogs' folder (FileDialogFolder.h). Empty when the user cancels.
QString AskCsvFileName(QWidget* owner);
