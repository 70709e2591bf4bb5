// The program tests' main: the application object made as the runner makes it, so that what the
// program's libraries register before it (the preview's URL scheme) is in place.
#include "runner/program_host.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareProgram();
    QApplication application(argc, argv);
    nameProgram();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
