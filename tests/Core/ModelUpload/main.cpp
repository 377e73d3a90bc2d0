#include "RunTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The uploader owns HTTP clients, which need an application object; the
// image plugins are found through it too.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
