#include "RunTests.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// The QML engine and image loading need a GUI application object; the
// offscreen platform needs no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
