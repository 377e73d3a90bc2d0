/*
 * Checks the text a stack walker produces, both for hand-made frames and for a real walk of the
 * running test. A derived walker collects the output in memory and counts module reports. The
 * first test feeds frames straight to the formatting step, the second runs the whole walk twice on
 * one walker to see what is kept between walks.
 */
#include "Platform/StackWalker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Collects the lines instead of writing them to standard error.
class RecordingWalker : public StackWalker
{
public:
    std::vector<std::string> lines;
    int modules = 0;

    using StackWalker::reportFrame;

protected:
    // Counts the report and then passes it on, so the base class still handles it as usual.
    void reportModule(const char* image, const char* module, uint64_t baseAddress, uint32_t size, uint32_t result,
                      const char* symType, const char* pdbName, uint64_t fileVersion) override
    {
        ++modules;
        StackWalker::reportModule(image, module, baseAddress, size, result, symType, pdbName, fileVersion);
    }
    void writeOutput(const char* text) override { lines.push_back(text); }
};

TEST(StackWalker, FrameLineFormats)
{
    struct Case
    {
        const char* what;
        const char* lineFile;
        const char* module;
        const char* fullName;
        const char* shortName;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"with a source line", "/src/a.cpp", "app", "f(int)", "f", "_Z1fi", "/src/a.cpp (42): f(int)\n"},
        {"without line", "", "app", "f(int)", "f", "_Z1fi", "00000000DEADBEEF (app): (filename not available): f(int)\n"},
        {"short name only", "", "app", "", "f", "_Z1fi", "00000000DEADBEEF (app): (filename not available): f\n"},
        {"symbol name only", "", "app", "", "", "_Z1fi", "00000000DEADBEEF (app): (filename not available): _Z1fi\n"},
        {"nothing known", "", "", "", "", "",
         "00000000DEADBEEF ((module-name not available)): (filename not available): (function-name not available)\n"},
    };
    for (const Case& c : cases)
    {
        RecordingWalker walker;
        static StackWalker::FrameRecord frame;
        // The record is static and keeps its values from row to row, so it is reset before being
        // filled.
        frame = StackWalker::FrameRecord();
        // With no source file the address appears, padded to sixteen digits as 00000000DEADBEEF.
        // With one, the line number appears instead, as "(42)".
        frame.address = 0xDEADBEEF;
        frame.lineNumber = 42;
        std::strcpy(frame.lineFileName, c.lineFile);
        std::strcpy(frame.moduleName, c.module);
        std::strcpy(frame.undecoratedFullName, c.fullName);
        std::strcpy(frame.undecoratedName, c.shortName);
        std::strcpy(frame.name, c.name);
        walker.reportFrame(StackWalker::First, frame);
        walker.reportFrame(StackWalker::Last, frame); // the repeated last frame prints nothing
        ASSERT_EQ(walker.lines.size(), 1u) << c.what;
        EXPECT_EQ(walker.lines[0], c.expected) << c.what;
    }
}

TEST(StackWalker, ModulesAreReportedOncePerWalker)
{
    RecordingWalker walker;
    ASSERT_TRUE(walker.walkStack());
    const int modules = walker.modules;
    // A running program has at least its own image and the shared libraries it uses.
    EXPECT_GT(modules, 1);
    ASSERT_TRUE(walker.walkStack());
    // The second walk must add no module reports, so the count taken after the first still holds.
    EXPECT_EQ(walker.modules, modules);
    // This very test is on the stack, named from the program's symbol table.
    bool named = false;
    // The searched lines come from both walks. The class name looked for is the one the TEST macro
    // builds from the suite and test names.
    for (const std::string& line : walker.lines)
    {
        named = named || line.find("StackWalker_ModulesAreReportedOncePerWalker_Test::TestBody()") != std::string::npos;
    }
    EXPECT_TRUE(named);
}
} // namespace
