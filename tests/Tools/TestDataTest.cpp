#include "TestData.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

namespace
{
// Restores an environment variable when the test ends.
class SavedVariable
{
public:
    explicit SavedVariable(const char* name) : mName(name)
    {
        const char* value = std::getenv(name);
        mSet = value != nullptr;
        mValue = value ? value : "";
    }
    ~SavedVariable()
    {
        if (mSet)
            ::setenv(mName, mValue.c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    bool mSet = false;
    std::string mValue;
};

void requireAContextThatWasNotMade()
{
    HD_REQUIRE_GL_CONTEXT(false);
}
} // namespace

// In CI a graphics test without a display or a context fails, naming what is missing.
TEST(TestData, MissingGLContextFailsInCi)
{
    SavedVariable ci("CI");
    SavedVariable display("DISPLAY");
    ::setenv("CI", "true", 1);
    ::unsetenv("DISPLAY");
    EXPECT_FATAL_FAILURE(requireAContextThatWasNotMade(),
                         "no display for an OpenGL context (DISPLAY is not set) (required in CI)");
    ::setenv("DISPLAY", ":97", 1);
    EXPECT_FATAL_FAILURE(requireAContextThatWasNotMade(), "no OpenGL context on display :97 (required in CI)");
}

TEST(TestData, SharedReferenceFolderIsPresent)
{
    HD_REQUIRE_TESTDATA(dir, "lzham");
    std::string bytes;
    ASSERT_TRUE(testsupport::readFile(dir + "/empty.lzham", bytes));
    EXPECT_EQ(bytes.size(), 7u);
}
