#include "RunTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The file watcher delivers its changes through the Qt event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
