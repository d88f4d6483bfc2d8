#include "ErrorBox.h"

#include "Application.h"
#include "ScreenPlacement.h"

#include <QMessageBox>

std::string WithClosingPeriod(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

void ShowErrorBox(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(Application->Title),
                    QString::fromStdString(WithClosingPeriod(message)), QMessageBox::Ok,
                    Application->Owner());
    box.setObjectName("ErrorBox");
    box.setWindowModality(Qt::ApplicationModal);
    CentreOnScreen(&box);
    box.exec();
}
