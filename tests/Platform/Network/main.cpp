#include "RunTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The client delivers its callbacks through the Qt event loop, which needs an
// application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
