#pragma once
#include "ModalResult.h"

#include <string>

class QLineEdit;

// The platform's "Database Login" dialog: the database name, a user name and a masked password.
// The password edit is cleared when the dialog goes, so the text lives only as long as needed.
class TLoginDialog : public TModalForm {
public:
    TLoginDialog(QWidget* owner, const std::string& databaseName, const std::string& userName);
    ~TLoginDialog() override;

    std::string UserName() const;
    std::string Password() const;

private:
    QLineEdit* userName_;
    QLineEdit* password_;
};

// Makes the data layer ask for logins with TLoginDialog.
void InstallLoginDialog();
