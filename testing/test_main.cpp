#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // A full QApplication so that widget tests and non-widget tests share one main; offscreen by
    // default so that no test needs a display unless it asks for Xvfb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
