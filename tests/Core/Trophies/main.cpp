#include "RunTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The trophies own an HTTP client, which needs an application object.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
