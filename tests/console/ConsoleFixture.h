#pragma once
#include "Button.h"
#include "Data.h"
#include "ModalScript.h"
#include "TempHome.h"
#include "uSql.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

// The console window and the connection module as start-up makes them, on a throwaway home
// with an alias T to an SQLite file, t.sqlite.
class Console : public testing::Test {
protected:
    Console();
    ~Console() override;

    void Type(const QString& sql);
    // Makes the console the active window again, as a closing dialog leaves it, so its keys work.
    void Activate();
    // Clicks a button while the script answers the windows it opens; fails the test on trouble.
    void Click(QWidget* button, TModalScript& script);
    // "Open" of a query that returns one value; that value as the grid shows it.
    QString OpenValue(const QString& sql);
    // Runs SQL on the alias's file directly, outside the console.
    std::string Scalar(const std::string& sql);

    static std::function<void(QWidget*)> Answer(const QString& text);
    // Reads the message of an "Informacija" or error window, then presses Enter.
    static std::function<void(QWidget*)> ReadAndClose(QString& text);
    // Types the path into a file dialog and confirms it.
    static std::function<void(QWidget*)> ChooseFile(const std::string& path);
    // Notes what the "Izvajanje" window says runs, then cancels it with Esc.
    static std::function<void(QWidget*)> NoteAndCancel(QString& activity);
    // Notes what "Izvajanje" says runs, checks that the console still paints meanwhile, then
    // cancels the call as `cancel` does.
    std::function<void(QWidget*)> NotePaintsAndCancel(QString& activity,
                                                      std::function<void(QWidget*)> cancel);

    TTempHome home;
    std::unique_ptr<TFSql> form;
    std::unique_ptr<TD> module;
};
