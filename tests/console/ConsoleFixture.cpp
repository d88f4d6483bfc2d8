/*
 * Drives the console form as a user would, with simulated keys and mouse clicks, against an SQLite
 * alias written to the test's home. Windows that open on the way are handled by callbacks made
 * here, which a script runs with the window as argument. Scalar goes round the form and reads
 * through a database object of its own.
 */
#include "ConsoleFixture.h"

#include "DBGrid.h"
#include "DataSetModel.h"
#include "Database.h"
#include "Eventually.h"
#include "PaintCount.h"
#include "Query.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

Console::Console() {
    // Written before the form and the module are made, so that alias T exists by the time either
    // could look for it.
    home.Write(".config/vedrun/aliases.ini", "[T]\nDRIVER=SQLITE\nPATH=t.sqlite\nCREATE=YES\n");
    form = std::make_unique<TFSql>(nullptr);
    module = std::make_unique<TD>();
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get(), BoundMs(5000)));
}

Console::~Console() {
    // The reverse of the order of creation, whatever order the members are declared in.
    module.reset();
    form.reset();
}

void Console::Type(const QString& sql) {
    form->MSql->setFocus();
    form->MSql->selectAll();
    QTest::keyClick(form->MSql, Qt::Key_Delete);
    KeyClicks(form->MSql, sql);
}

void Console::Activate() {
    form->activateWindow();
    // Activation is only a request to the window system, so it is waited for.
    EXPECT_EVENTUALLY(QApplication::activeWindow() == form.get());
}

void Console::Click(QWidget* button, TModalScript& script) {
    QTest::mouseClick(button, Qt::LeftButton);
    // Modal windows opened by the click run inside it, so the script must be filled beforehand and
    // is checked once the click returns.
    EXPECT_TRUE(script.Done()) << script.Trouble().toStdString();
}

QString Console::OpenValue(const QString& sql) {
    Type(sql);
    // No steps are added, as no window is expected here.
    TModalScript script;
    Click(form->BitBtn3, script);
    TDataSetModel* model = form->DBGrid1->Model();
    // An empty string can mean no rows as well as an empty first cell.
    return model->rowCount() > 0 ? model->index(0, 0).data().toString() : QString();
}

std::string Console::Scalar(const std::string& sql) {
    TDatabase db;
    db.SetAliasName("T");
    db.SetDatabaseName("DIRECT");
    TQuery query;
    query.SetDatabaseName("DIRECT");
    query.SQL.Add(sql);
    query.Open();
    // Copied out before the query and its rows go; the statement must yield at least one row.
    return std::string(query.Rows().Cell(0, 0).Bytes);
}

std::function<void(QWidget*)> Console::Answer(const QString& text) {
    return [text](QWidget* window) {
        TypeText(window, text);
        PressKey(window, Qt::Key_Return);
    };
}

std::function<void(QWidget*)> Console::ReadAndClose(QString& text) {
    // The caller's string is held by reference and must live until the window has been handled; a
    // window of neither kind leaves it unchanged.
    return [&text](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window))
            text = box->text();
        else if (auto* label = window->findChild<QLabel*>("Message"))
            text = label->text();
        PressKey(window, Qt::Key_Return);
    };
}

std::function<void(QWidget*)> Console::ChooseFile(const std::string& path) {
    return [path](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setFocus();
        // Selects the name already there, so that the typed path replaces it.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        KeyClicks(name, QString::fromStdString(path));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        // Found by its standard role, so a translated caption makes no difference.
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        QTest::mouseClick(open, Qt::LeftButton);
    };
}

std::function<void(QWidget*)> Console::NotePaintsAndCancel(QString& activity,
                                                           std::function<void(QWidget*)> cancel) {
    return [this, &activity, cancel = std::move(cancel)](QWidget* window) {
        activity = window->findChild<QLabel*>("Activity")->text();
        TPaints paints(form->BitBtn2);
        // Only schedules a repaint; the paint counted below shows that the form still handles
        // events while the window is up.
        form->BitBtn2->update();
        EXPECT_EVENTUALLY(paints.count > 0);
        cancel(window);
    };
}

std::function<void(QWidget*)> Console::NoteAndCancel(QString& activity) {
    return [&activity](QWidget* window) {
        // Read before Escape, which may close the window and take the label with it.
        activity = window->findChild<QLabel*>("Activity")->text();
        PressKey(window, Qt::Key_Escape);
    };
}
