#include "LoginDialog.h"

#include "Application.h"
#include "LoginHook.h"
#include "ScreenPlacement.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <strings.h>

namespace {
// The edit's text, the edit emptied. setText rather than clear: only it also drops the undo
// history, which holds every letter typed.
QString TakeText(QLineEdit* edit) {
    QString text = edit->text();
    edit->setText(QString());
    return text;
}

// Overwrites the text in place; it is the buffer's only holder by then.
void Wipe(QString& text) {
    text.fill(QChar(u'\0'));
}
void Wipe(QByteArray& bytes) {
    explicit_bzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
}
} // namespace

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
    // Fixed at its size, as every other dialog here: a window manager that maps it at a stale
    // size would otherwise shrink it to its minimum after it was centred.
    form->setSizeConstraint(QLayout::SetFixedSize);
    (userName.empty() ? userName_ : password_)->setFocus();
    CentreOnScreen(this);
}

TLoginDialog::~TLoginDialog() {
    QString left = TakeText(password_);
    Wipe(left);
}

std::string TLoginDialog::UserName() const {
    return userName_->text().toStdString();
}

void TLoginDialog::TakePassword(std::string& password) {
    QString typed = TakeText(password_);
    QByteArray utf8 = typed.toUtf8();
    password.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    Wipe(utf8);
    Wipe(typed);
}

void InstallLoginDialog() {
    SetLoginHook([](const std::string& databaseName, std::string& userName, std::string& password) {
        TLoginDialog dialog(Application->Owner(), databaseName, userName);
        if (dialog.ShowModal() != mrOk)
            return false;
        userName = dialog.UserName();
        dialog.TakePassword(password);
        return true;
    });
}
