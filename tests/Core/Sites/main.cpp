#include "RunTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The application needs a Qt application object; nothing here draws.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
