#include "Application.h"

#include <gtest/gtest.h>

// GUI test programs share one application object, set up as the program's start-up sets it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    application.Title = "VEDRUN";
    application.Initialize();
    return RUN_ALL_TESTS();
}
