#pragma once
#include "Application.h"
#include "Data.h"
#include "uSql.h"

#include <QCoreApplication>

// The program's own start-up, as app/Vedrun.cpp does it, with the console shown.
struct TConsole {
    TConsole(int& argc, char** argv) : application(argc, argv) {
        application.Initialize();
        application.Title = "VEDRUN";
        form = application.CreateForm<TFSql>();
        application.CreateModule<TD>();
        form->show();
        QCoreApplication::processEvents();
    }
    TApplication application;
    TFSql* form;
};
