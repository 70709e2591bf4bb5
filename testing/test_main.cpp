#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // A full QApplication so that widget tests and non-widget tests share one main; offscreen by
    // default so that no test needs a display unless it asks for Xvfb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Ended as the program ends, through the event loop's end: what is torn down when the application is
    // about to quit (threads that must not outlive the application object) goes before the application does.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
