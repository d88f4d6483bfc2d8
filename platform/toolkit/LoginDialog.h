#pragma once
#include "ModalResult.h"

#include <string>

class QLineEdit;

// The platform's "Database Login" dialog: the database name, a user name and a masked password.
// The typed password is wiped from our buffers once taken, or when the dialog goes untaken.
class TLoginDialog : public TModalForm {
public:
    TLoginDialog(QWidget* owner, const std::string& databaseName, const std::string& userName);
    ~TLoginDialog() override;

    std::string UserName() const;
    // Moves the typed password into `password` and empties the edit.
    void TakePassword(std::string& password);

private:
    QLineEdit* userName_;
    QLineEdit* password_;
};

// Makes the data layer ask for logins with TLoginDialog.
void InstallLoginDialog();
