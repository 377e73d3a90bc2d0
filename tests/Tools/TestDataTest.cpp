#include "TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The locator that every data-driven test relies on: a present folder is found,
// a missing one is reported empty, and CI turns absence into a failure.
TEST(TestData, FindsPresentAndReportsMissingFolders)
{
    EXPECT_TRUE(testsupport::findTestData("no-such-folder-here").empty());

    const std::string saved = testsupport::testDataRoot();
    ::setenv("HD_TESTDATA_DIR", "/", 1);
    EXPECT_EQ(testsupport::findTestData("tmp"), "//tmp");
    EXPECT_TRUE(testsupport::findTestData("definitely-not-a-folder").empty());
    ::setenv("HD_TESTDATA_DIR", saved.c_str(), 1);
}

TEST(TestData, CiMakesMissingDataRequired)
{
    const char* saved = std::getenv("CI");
    const std::string savedValue = saved ? saved : "";
    struct Case { const char* value; bool required; };
    for (const Case& c : {Case{"true", true}, Case{"1", true}, Case{"false", false},
                          Case{"0", false}, Case{"", false}})
    {
        ::setenv("CI", c.value, 1);
        EXPECT_EQ(testsupport::testDataRequired(), c.required) << "CI=" << c.value;
    }
    if (saved)
        ::setenv("CI", savedValue.c_str(), 1);
    else
        ::unsetenv("CI");
}

TEST(TestData, SharedReferenceFolderIsPresent)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    std::string bytes;
    ASSERT_TRUE(testsupport::readFile(dir + "/empty.lzham", bytes));
    EXPECT_EQ(bytes.size(), 7u);
}
