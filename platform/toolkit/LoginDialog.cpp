#include "LoginDialog.h"

#include "Application.h"
#include "LoginHook.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <strings.h>

TLoginDialog::TLoginDialog(QWidget* owner, const std::string& databaseName,
                           const std::string& userName)
    : TModalForm(owner), userName_(new QLineEdit(this)), password_(new QLineEdit(this)) {
    setObjectName("LoginDialog");
    setWindowTitle("Database Login");
    userName_->setObjectName("UserName");
    userName_->setText(QString::fromStdString(userName));
    password_->setObjectName("Password");
    password_->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    SetModalResult(buttons->button(QDialogButtonBox::Ok), mrOk);
    SetModalResult(buttons->button(QDialogButtonBox::Cancel), mrCancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto* form = new QFormLayout(this);
    auto* database = new QLabel(QString::fromStdString(databaseName), this);
    database->setObjectName("DatabaseName");
    form->addRow("Database:", database);
    form->addRow("User Name:", userName_);
    form->addRow("Password:", password_);
    form->addRow(buttons);
    (userName.empty() ? userName_ : password_)->setFocus();
}

TLoginDialog::~TLoginDialog() { password_->clear(); }

std::string TLoginDialog::UserName() const { return userName_->text().toStdString(); }

std::string TLoginDialog::Password() const { return password_->text().toStdString(); }

void InstallLoginDialog() {
    SetLoginHook([](const std::string& databaseName, std::string& userName, std::string& password) {
        TLoginDialog dialog(Application->Owner(), databaseName, userName);
        if (dialog.ShowModal() != mrOk)
            return false;
        userName = dialog.UserName();
        password = dialog.Password();
        return true;
    });
}
