#include "Application.h"
#include "TempHome.h"

#include <QSettings>
#include <gtest/gtest.h>

// GUI test programs share one application object, set up as the program's start-up sets it.
// Qt fixes the folder of its own settings (the file dialog's, say) at first use for the whole
// process, so the process gets a home of its own first; each test's home then nests inside it.
// Listing the tests (ctest's discovery, run without the tests' environment) needs no application,
// so it needs no display either.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const TTempHome processHome;
    int result = 0;
    {
        TApplication application(argc, argv);
        application.Title = "VEDRUN";
        application.Initialize();
        QSettings(QSettings::UserScope, "QtProject").fileName(); // fixes Qt's settings folder now
        result = RUN_ALL_TESTS();
    }
    return result;
}
