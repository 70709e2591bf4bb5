// The program tests' main: the application object made and named as the runner makes it.
#include "runner/program_host.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    nameProgram();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Ended as the program ends, through the event loop's end: what is torn down when the application is
    // about to quit (threads that must not outlive the application object) goes before the application does.
    QTimer::singleShot(0, &application, &QCoreApplication::quit);
    application.exec();
    return result;
}
