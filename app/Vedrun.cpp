/*
 * Creates the main form, then the data module, and returns the message loop's result.
 */
#include "Application.h"
#include "Data.h"
#include "uSql.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.Initialize();
    application.Title = "VEDRUN";
    application.CreateForm<TFSql>();
    application.CreateModule<TD>();
    return application.Run();
}
