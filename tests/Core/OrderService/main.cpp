#include "RunTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The order client owns a network access manager, which needs an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
