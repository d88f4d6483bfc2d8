#pragma once
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <string>
#include <vector>

// The application object: title, main window (the first form created), message loop, help, and
// the default exception handler. One instance, made by the program's main before any window.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();

    // Sets up the platform: the font every new window gets, the login dialog of the data layer.
    void Initialize();

    std::string Title;

    // Takes ownership of a form; the first one becomes the main window. Forms are freed in the
    // reverse order of their creation when the application ends.
    template <class Form> Form* CreateForm() {
        auto* form = new Form(nullptr);
        Adopt(form);
        return form;
    }
    // Takes ownership of a non-visual module, freed with the forms in reverse order of creation.
    template <class Module> Module* CreateModule() {
        auto module = std::make_shared<Module>();
        owned_.push_back({nullptr, module});
        return module.get();
    }
    QWidget* MainForm() const { return mainForm_; }

    // The owner of the program's dialogs: the main window while it exists, so a window manager
    // keeps them above it; else a hidden window. What they leave behind ends with the application.
    QWidget* Owner() const { return mainForm_ ? mainForm_.data() : owner_.get(); }

    // Runs the message loop until the main window closes, then frees what the application owns.
    int Run();

    // Opens the application's help at a context. The program ships no help file, so the context
    // asked for is only kept: LastHelpContext is all there is to see of a Help button's press.
    void HelpContext(int context);
    int LastHelpContext() const { return lastHelpContext_; }

    // Shows the exception's message in the error box; the message loop goes on.
    void HandleException(const std::exception& error);

    // Frees the owned modules and forms, last created first.
    void FreeOwned();

private:
    void Adopt(QWidget* form);

    QApplication qt_;
    std::unique_ptr<QWidget> owner_;
    QPointer<QWidget> mainForm_;
    struct Owned {
        QPointer<QWidget> form;
        std::shared_ptr<void> module;
    };
    std::vector<Owned> owned_;
    int lastHelpContext_ = 0;
};

extern TApplication* Application;
