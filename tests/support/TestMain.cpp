#include "RunTests.h"

#include <gtest/gtest.h>

// The main of every test program that brings none of its own.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::runAllTests();
}
