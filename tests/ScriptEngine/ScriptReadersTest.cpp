// Settings read from a script by name: each reader calls the function and
// checks and converts its value, or fails with one exception naming the setting.

#include "LogCapture.h"
#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Checks the functions that fetch a setting from a script as a C++ bool, float, string or
// four-component vector. The fixture loads one small script function per kind of value, and the
// tests pass their names to the readers. A reader either returns the converted value or throws an
// exception whose message starts with the name it was given; failure() catches that, checks its
// type and position fields and hands back the message. The last test follows the script's print
// into the log.
class ScriptReaders : public ::testing::Test
{
protected:
    ScriptReaders()
    {
        engine.setOutput(&report);
        // Registered before the script is loaded, so that scripts run on this engine find print.
        engine.addNative("function print(text)", utilities::nativePrint, nullptr);
        engine.execute("function t() { return true; } function one() { return 1; } function three() { return 3; }"
                       "function tenth() { return 0.1; } function nan() { return NaN; }"
                       "function inf() { return Infinity; } function minusInf() { return -Infinity; }"
                       "function minusZero() { return -0; } function text3() { return '3'; }"
                       "function empty() { return ''; } function rgba() { return [1, 0.5, 0, 1]; }"
                       "function texts() { return ['1', '2', '3', '4']; } function rgb() { return [1, 0.5, 0]; }"
                       "function five() { return 5; } function big() { return [1e39, 0, 0, 1]; }"
                       "function thrower() { throw 'bad'; }");
    }

    // The message of the exception `read` ends with; empty when it succeeds.
    static std::string failure(const std::function<void()>& read)
    {
        try
        {
            read();
        }
        catch (CScriptException* e)
        {
            // The exception arrives as a pointer that the catcher must delete; the message is
            // copied out before that happens.
            std::unique_ptr<CScriptException> owned(e);
            // Holds for every failure caught here, including those caused by a reference or syntax
            // error: the outer exception is a plain Error without file or line, and the original
            // kind survives only in the message text.
            EXPECT_EQ(e->errorType, Error);
            EXPECT_EQ(e->lineNumber, -1);
            EXPECT_TRUE(e->fileName.empty());
            return e->message;
        }
        return std::string();
    }

    // Declared before the engine, which is given its address, so the stream is destroyed after the
    // engine.
    std::ostringstream report;
    CTinyJS engine;
};

}  // namespace

TEST_F(ScriptReaders, ValuesOfTheirKindAreRead)
{
    EXPECT_TRUE(utilities::evaluateScriptBool(engine, "t"));
    EXPECT_EQ(utilities::evaluateScriptNumber(engine, "three"), 3.0f);
    // 0.1 has no exact binary form, so the float and the double differ; the comparison holds
    // because the reader returns a float.
    EXPECT_EQ(utilities::evaluateScriptNumber(engine, "tenth"), 0.1f);
    EXPECT_EQ(utilities::evaluateScriptString(engine, "empty"), "");
    EXPECT_EQ(utilities::evaluateScriptVector4(engine, "rgba"), math::Vector4<float>(1, 0.5f, 0, 1));
    // Vector components given as strings are converted, although the number reader refuses the
    // string '3'.
    EXPECT_EQ(utilities::evaluateScriptVector4(engine, "texts"), math::Vector4<float>(1, 2, 3, 4));
}

TEST_F(ScriptReaders, OtherValuesAreRefusedWithTheSettingsName)
{
    struct Case
    {
        // The readers return different types; wrapping each call in a function that drops the
        // result lets them share one table.
        std::function<void(CTinyJS&)> read;
        const char* message;
    };
    using namespace utilities;
    // NaN, both infinities and minus zero are all refused as numbers. 1e39 is finite as a double
    // but exceeds the largest float, about 3.4e38, so it fails as a component; "rgb" has only
    // three components and "five" is no array.
    const std::vector<Case> cases = {
        {[](CTinyJS& e) { evaluateScriptBool(e, "one"); }, "one Error: is not a bool"},
        {[](CTinyJS& e) { evaluateScriptNumber(e, "nan"); }, "nan Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptNumber(e, "inf"); }, "inf Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptNumber(e, "minusInf"); }, "minusInf Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptNumber(e, "minusZero"); }, "minusZero Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptNumber(e, "text3"); }, "text3 Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptString(e, "three"); }, "three Error: is not a string"},
        // A colour must have four finite components.
        {[](CTinyJS& e) { evaluateScriptVector4(e, "rgb"); }, "rgb Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptVector4(e, "five"); }, "five Error: is not a number"},
        {[](CTinyJS& e) { evaluateScriptVector4(e, "big"); }, "big Error: is not a number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure([&] { c.read(engine); }), c.message);

    const std::string undefinedName = failure([&] { utilities::evaluateScriptNumber(engine, "missing"); });
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test. The rest of the message is not pinned down.
    EXPECT_EQ(undefinedName.rfind("missing ", 0), 0u) << undefinedName;
    EXPECT_NE(undefinedName.find("ReferenceError: missing is undefined"), std::string::npos) << undefinedName;
    const std::string thrown = failure([&] { utilities::evaluateScriptString(engine, "thrower"); });
    EXPECT_EQ(thrown.rfind("thrower Error: uncaught exception: 'bad'", 0), 0u) << thrown;
    // Two words in a row don't parse, which shows that the name is evaluated as script source
    // rather than merely looked up.
    const std::string syntax = failure([&] { utilities::evaluateScriptBool(engine, "a b"); });
    EXPECT_EQ(syntax.rfind("a b SyntaxError: ", 0), 0u) << syntax;

    // The engine goes on after every failure.
    EXPECT_TRUE(utilities::evaluateScriptBool(engine, "t"));
}

TEST_F(ScriptReaders, PrintLogsAtInfo)
{
    // Has to exist before the script runs, or the lines would be printed without being captured.
    testing_support::LogCapture log;
    engine.execute("print({}); print('x');");
    // Stops the test on a wrong count, because the entries are indexed right after it.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].level, eLogLevelInfo);
    EXPECT_EQ(log.entries[0].text, "> [object Object]\n");
    EXPECT_EQ(log.entries[1].text, "> x\n");
}
