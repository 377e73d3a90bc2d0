// The String library: byte positions, literal pattern matching with the
// g, i and y flags, split limits, the prototype and static forms, and case
// mapping that leaves bytes above 127 alone in any locale.

#include "LibraryCaller.h"
#include "ScriptTestEngine.h"

#include "DecimalCommaLocale.h"
#include "ScriptEngine/CScriptException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A function called with this and arguments written as texts.
struct StringCase
{
    // Script text of the this value, so a string carries its own quotes: "'abc'" is a string while
    // "1234" is a number.
    const char* thisText;
    const char* method;
    // An empty list calls the function with no arguments, which can differ from passing
    // "undefined": slice with the end left out runs to the end of the text, but with an undefined
    // end it gives ''.
    std::vector<std::string> arguments;
    // The caller's rendering of the result, which shows the type too: strings in quotes, whole
    // numbers as "Int 97", arrays in brackets, and a thrown error as its type and message.
    const char* expected;
};

// Natives called directly through `caller`, and script texts run by `script`,
// each on an engine with the libraries.
class ScriptString : public ::testing::Test
{
protected:
    // The function is looked up on `owner` by the row's method name, so one loop serves the
    // prototype, the String object and the root scope.
    void expectRows(const CScriptVarPtr& owner, const std::vector<StringCase>& rows)
    {
        for (const StringCase& row : rows)
        {
            // This text only labels a failure, for example 'abc'.charAt(-1); the call itself is
            // made from the row's parts. The closing bracket is added where the label is printed.
            std::string call = std::string(row.thisText) + "." + row.method + "(";
            for (std::size_t i = 0; i < row.arguments.size(); ++i)
                call += (i ? ", " : "") + row.arguments[i];
            EXPECT_EQ(caller.call(owner, row.method, row.thisText, row.arguments), row.expected) << call << ")";
        }
    }
    void expectPrototypeRows(const std::vector<StringCase>& rows) { expectRows(caller.engine.stringProto, rows); }
    void expectStaticRows(const std::vector<StringCase>& rows) { expectRows(caller.global("String"), rows); }

    // The two members hold separate engines, so what a script defines is not seen by the direct
    // calls. Each test gets a new fixture, but the rows within one test share its engines.
    LibraryCaller caller;
    ScriptTestEngine script;
};

}  // namespace

TEST_F(ScriptString, CharactersAndCodes)
{
    // A position outside the text gives '' from charAt and NaN from charCodeAt. A missing or NaN
    // position counts as 0, and 1.9 is cut to 1. A this value that is a number is read as its
    // text, so position 2 of 1234 is '3'. fromCharCode keeps the low byte: 321 - 256 = 65, which
    // is 'A'.
    expectPrototypeRows({
        {"'abc'", "charAt", {"-1"}, "''"},
        {"'abc'", "charAt", {"3"}, "''"},
        {"'abc'", "charAt", {}, "'a'"},
        {"'abc'", "charAt", {"1.9"}, "'b'"},
        {"'abc'", "charAt", {"NaN"}, "'a'"},
        {"'abc'", "charCodeAt", {"3"}, "NaN"},
        {"'abc'", "charCodeAt", {"-1"}, "NaN"},
        {"'abc'", "charCodeAt", {"0"}, "Int 97"},
        {"'\xE9'", "charCodeAt", {"0"}, "Int 233"},
        {"'\x80'", "charCodeAt", {}, "Int 128"},
        {"1234", "charAt", {"2"}, "'3'"},
        {"''", "fromCharCode", {"321"}, "'A'"},
        {"''", "fromCharCode", {"0"}, "''"},
        {"undefined", "fromCharCode", {"66"}, "'B'"},
        {"'a\"b'", "quote", {}, "'\"a\\\"b\"'"},
    });
    // charToInt gives the byte signed, where charCodeAt gives it unsigned.
    expectRows(caller.engine.rootScope,
               {
                   {"undefined", "charToInt", {"'\xE9'"}, "Int -23"},
                   {"undefined", "charToInt", {"'\x80x'"}, "Int -128"},
                   {"undefined", "charToInt", {"'A'"}, "Int 65"},
                   {"undefined", "charToInt", {"''"}, "Int 0"},
               });
    // fromCharCode is reached through the prototype only, which is why the rows above call it on a
    // string or on undefined.
    EXPECT_FALSE(caller.global("String")->findChild("fromCharCode"));
}

TEST_F(ScriptString, StaticFormsTakeTheStringFirst)
{
    // The first argument takes the place of this and the others move up by one, so the 3 in the
    // indexOf row is the start position and the 'c' at 2 is passed over for the one at 5. A null
    // or undefined first argument raises the same TypeError, whose text says undefined in both
    // cases.
    expectStaticRows({
        {"undefined", "charAt", {"'abc'", "1"}, "'b'"},
        {"undefined", "concat", {"'a'", "'b'", "'c'"}, "'abc'"},
        {"undefined", "indexOf", {"'abcabc'", "'c'", "3"}, "Int 5"},
        {"undefined", "slice", {"'abcdef'", "2"}, "'cdef'"},
        {"undefined", "slice", {"'abcdef'", "2", "-1"}, "'cde'"},
        {"undefined", "substring", {"'abcdef'", "4", "2"}, "'cd'"},
        {"undefined", "substring", {"'abc'", "5"}, "''"},
        {"undefined", "substr", {"'abcdef'", "1"}, "'bcdef'"},
        {"undefined", "substr", {"'abcdef'", "1", "2"}, "'bc'"},
        {"undefined", "toUpperCase", {"'ab'"}, "'AB'"},
        {"undefined", "trimLeft", {"' a '"}, "'a '"},
        {"undefined", "replace", {"'abab'", "'b'", "'X'", "'g'"}, "'aXaX'"},
        {"undefined", "charAt", {"undefined", "0"}, "TypeError: can't convert undefined to object"},
        {"undefined", "charAt", {"null", "0"}, "TypeError: can't convert undefined to object"},
    });
    // The prototype forms apply the same check to this. Arguments of concat are turned into text,
    // so null adds "null" and is not refused.
    expectPrototypeRows({
        {"'a'", "concat", {"'b'", "'c'"}, "'abc'"},
        {"'a'", "concat", {"1", "null"}, "'a1null'"},
        {"undefined", "charAt", {"0"}, "TypeError: can't convert undefined to object"},
        {"null", "trim", {}, "TypeError: can't convert undefined to object"},
    });
}

// Start positions are cut to whole numbers and are inclusive: 2.9 becomes 2 and still finds the
// 'c' there. indexOf treats -5 as 0. lastIndexOf treats -1 as 0 as well, so it finds 'a' at 0 but
// no 'c', and takes NaN as no limit. An empty pattern matches at the text's length, 3, but not
// beyond it at 10.
TEST_F(ScriptString, SearchingAndComparing)
{
    // localeCompare orders by unsigned byte and gives just -1, 0 or 1: 'B' (66) comes before 'a'
    // (97), and byte 0xE9 comes after 'z'. In search the y flag ties the match to position 0, so
    // 'b' in 'abc' is not found with it, while 'a' is.
    expectPrototypeRows({
        {"'abcabc'", "indexOf", {"'c'", "-5"}, "Int 2"},
        {"'abcabc'", "indexOf", {"'c'", "2.9"}, "Int 2"},
        {"'abcabc'", "indexOf", {"'c'", "3"}, "Int 5"},
        {"'abcabc'", "indexOf", {"'c'", "Infinity"}, "Int -1"},
        {"'abcabc'", "indexOf", {"'x'"}, "Int -1"},
        {"'abc'", "indexOf", {"''", "10"}, "Int -1"},
        {"'abc'", "indexOf", {"''", "3"}, "Int 3"},
        {"'abcabc'", "lastIndexOf", {"'c'"}, "Int 5"},
        {"'abcabc'", "lastIndexOf", {"'c'", "4"}, "Int 2"},
        {"'abcabc'", "lastIndexOf", {"'c'", "NaN"}, "Int 5"},
        {"'abcabc'", "lastIndexOf", {"'a'", "-1"}, "Int 0"},
        {"'abcabc'", "lastIndexOf", {"'c'", "-1"}, "Int -1"},
        {"'abc'", "lastIndexOf", {"''"}, "Int 3"},
        {"'abc'", "lastIndexOf", {"''", "1"}, "Int 1"},
        {"'b'", "localeCompare", {"'a'"}, "Int 1"},
        {"'a'", "localeCompare", {"'ab'"}, "Int -1"},
        {"'B'", "localeCompare", {"'a'"}, "Int -1"},
        {"'a'", "localeCompare", {"'a'"}, "Int 0"},
        {"'\xE9'", "localeCompare", {"'z'"}, "Int 1"},
        {"'abc'", "search", {"'c'"}, "Int 2"},
        {"'abc'", "search", {}, "Int 0"},
        {"''", "search", {}, "Int -1"},
        {"'aBc'", "search", {"'b'", "'i'"}, "Int 1"},
        {"'abc'", "search", {"'b'", "'y'"}, "Int -1"},
        {"'abc'", "search", {"'a'", "'gy'"}, "Int 0"},
        {"'abc'", "search", {"'a'", "'x'"}, "SyntaxError: invalid regular expression flag x"},
    });
}

// Neither side has special characters: '.' matches only a dot, and '$&' is inserted as it stands.
// A pattern that is not a string is used as its text, so undefined matches the word "undefined".
TEST_F(ScriptString, ReplaceMatchesLiterally)
{
    // Without g only the first match is replaced. With y a match must start at position 0, and
    // with gy each further one must start where the last ended: 'abab' becomes 'XX', but in
    // 'abxab' the x breaks the run and the second 'ab' stays. An empty pattern inserts once at the
    // front, even with g, and does nothing to an empty text. The flags are checked one by one, so
    // 'gq' is refused for its q.
    expectPrototypeRows({
        {"'abab'", "replace", {"'b'", "'X'"}, "'aXab'"},
        {"'abab'", "replace", {"'b'", "'X'", "'g'"}, "'aXaX'"},
        {"'aBc'", "replace", {"'b'", "'X'", "'i'"}, "'aXc'"},
        {"'aBcb'", "replace", {"'B'", "'X'", "'gi'"}, "'aXcX'"},
        {"'a.b'", "replace", {"'.'", "'-'", "'gm'"}, "'a-b'"},
        {"'abc'", "replace", {"''", "'-'"}, "'-abc'"},
        {"'abc'", "replace", {"''", "'-'", "'g'"}, "'-abc'"},
        {"''", "replace", {"''", "'-'"}, "''"},
        {"'abc'", "replace", {"'b'", "'$&'"}, "'a$&c'"},
        {"'xab'", "replace", {"'ab'", "'X'", "'y'"}, "'xab'"},
        {"'abab'", "replace", {"'ab'", "'X'", "'gy'"}, "'XX'"},
        {"'abxab'", "replace", {"'ab'", "'X'", "'gy'"}, "'Xxab'"},
        {"'ax'", "replace", {"'ab'", "'X'", "'y'"}, "'ax'"},
        {"'an undefined'", "replace", {"undefined", "'x'"}, "'an x'"},
        {"'a1'", "replace", {"1", "2"}, "'a2'"},
        {"'abab'", "replace", {"'b'", "'X'", "'q'"}, "SyntaxError: invalid regular expression flag q"},
        {"'abab'", "replace", {"'b'", "'X'", "'gq'"}, "SyntaxError: invalid regular expression flag q"},
    });
}

// Separators at either end or side by side leave empty pieces, so 'a,b,' has three. An empty
// separator cuts the text into single characters, while a missing one returns it whole in an array
// of one.
TEST_F(ScriptString, SplitCasesAndLimits)
{
    // The limit keeps the first pieces and drops the rest: 2 turns 'a,b,c' into 'a' and 'b'. 0 and
    // NaN keep none, and an undefined limit counts as no limit.
    expectPrototypeRows({
        {"'a,b,,c'", "split", {"','"}, "['a', 'b', '', 'c']"},
        {"'a,b,'", "split", {"','"}, "['a', 'b', '']"},
        {"',a'", "split", {"','"}, "['', 'a']"},
        {"'a::b'", "split", {"'::'"}, "['a', 'b']"},
        {"'abc'", "split", {"''"}, "['a', 'b', 'c']"},
        {"'abc'", "split", {}, "['abc']"},
        {"''", "split", {"','"}, "['']"},
        {"'a,b,c'", "split", {"','", "2"}, "['a', 'b']"},
        {"'a,b,c'", "split", {"','", "0"}, "[]"},
        {"'a,b,c'", "split", {"','", "NaN"}, "[]"},
        {"'a,b'", "split", {"','", "-1"}, "['a']"},
        {"'abc'", "split", {"''", "-1"}, "[]"},
        {"'abc'", "split", {"''", "2"}, "['a', 'b']"},
        {"'a,b'", "split", {"','", "undefined"}, "['a', 'b']"},
    });
}

// slice counts a negative position from the end, so -2 in a text of 6 starts at 4 and gives 'ef';
// -100 would fall before the start and becomes 0. With start 4 and end 2 it gives ''.
TEST_F(ScriptString, SlicesAndSubstrings)
{
    // substring differs from slice in two ways: it swaps its bounds when they are reversed, so 4
    // and 2 give 'cd', and it takes -1 as 0. The second argument of substr is a length: 1 and 2
    // give 'bc', a length of 0 gives '', and a negative one takes the rest of the text.
    expectPrototypeRows({
        {"'abcdef'", "slice", {"-2"}, "'ef'"},
        {"'abcdef'", "slice", {"2", "-1"}, "'cde'"},
        {"'abcdef'", "slice", {"4", "2"}, "''"},
        {"'abcdef'", "slice", {"-100", "2"}, "'ab'"},
        {"'abc'", "slice", {"1", "undefined"}, "''"},
        {"'abc'", "slice", {"1", "10"}, "'bc'"},
        {"'abcdef'", "substring", {"4", "2"}, "'cd'"},
        {"'abcdef'", "substring", {"-1", "2"}, "'ab'"},
        {"'abcdef'", "substring", {"2"}, "'cdef'"},
        {"'abc'", "substring", {"5"}, "''"},
        {"'abcdef'", "substr", {"-2"}, "''"},
        {"'abcdef'", "substr", {"1", "2"}, "'bc'"},
        {"'abcdef'", "substr", {"1", "-1"}, "'bcdef'"},
        {"'abcdef'", "substr", {"6"}, "''"},
        {"'abcdef'", "substr", {"1", "0"}, "''"},
    });
}

TEST_F(ScriptString, TrimmingAndCase)
{
    // Tabs, carriage returns and line feeds are trimmed like spaces. A text made up of whitespace
    // alone comes back unchanged from all three trim functions, and does not become ''.
    expectPrototypeRows({
        {"'  a b  '", "trim", {}, "'a b'"},
        {"'  a b  '", "trimLeft", {}, "'a b  '"},
        {"'  a b  '", "trimRight", {}, "'  a b'"},
        {"'\t\r\nx\n'", "trim", {}, "'x'"},
        {"'   '", "trim", {}, "'   '"},
        {"' \t'", "trimLeft", {}, "' \t'"},
        {"' \t'", "trimRight", {}, "' \t'"},
        {"''", "trim", {}, "''"},
        {"'aBc1'", "toUpperCase", {}, "'ABC1'"},
        {"'aBc1'", "toLowerCase", {}, "'abc1'"},
        {"'aBc1'", "toLocaleUpperCase", {}, "'ABC1'"},
        {"'aBc1'", "toLocaleLowerCase", {}, "'abc1'"},
    });
}

// A desktop session's locale may map bytes above 127 as letters of a
// one-byte character set; case mapping here changes the ASCII letters only,
// and hands no plain char above 127 to a character function.
TEST_F(ScriptString, CaseMappingIgnoresTheLocale)
{
    std::string error;
    ASSERT_TRUE(testsupport::selectDecimalCommaLocale(error)) << error;
    // The destructor puts the classic locale back however the test is left, so the tests that run
    // afterwards do not inherit the changed one.
    struct RestoreLocale
    {
        ~RestoreLocale() { testsupport::selectClassicLocale(); }
    } restore;

    // Holds the 128 bytes from 0x80 to 0xFF. ASCII letters are put on both sides of them below, so
    // the expected text also shows that the mapping carries on after the high bytes.
    std::string high;
    for (int c = 128; c < 256; ++c)
        high += static_cast<char>(c);
    CScriptVarPtr text = newStringVar(&caller.engine, "aZ" + high + "zA");
    EXPECT_EQ(caller.call(caller.engine.stringProto, "toUpperCase", text, {}), "'AZ" + high + "ZA'");
    EXPECT_EQ(caller.call(caller.engine.stringProto, "toLowerCase", text, {}), "'az" + high + "za'");
    // Case-blind matching folds the ASCII letters only as well.
    CScriptVarPtr pattern = newStringVar(&caller.engine, "\xC4");
    CScriptVarPtr ignoreCase = newStringVar(&caller.engine, "i");
    // 0xC4 and 0xE4 are the capital and small form of one letter in Latin-1. Folding them together
    // would match at position 1; the expected 2 is the exact byte.
    EXPECT_EQ(caller.call(caller.engine.stringProto, "search", newStringVar(&caller.engine, "x\xE4\xC4"),
                          {pattern, ignoreCase}),
              "Int 2");
}

// A replacement function gets each match and the root scope as this, never
// the replace native's own scope, which it could otherwise read and write.
TEST_F(ScriptString, ReplaceCallsAFunctionPerMatch)
{
    // Filled by the native callback through its data pointer, so it has to outlive each call of
    // replace that uses the callback.
    struct Seen
    {
        std::vector<std::string> matches;
        // Counted pointers keep the this values alive after the calls, so that they can be
        // compared by identity.
        std::vector<CScriptVarPtr> thisValues;
    } seen;
    auto counter = [](const CScriptVarScopeFncPtr& scope, void* data) {
        // The cast relies on &seen being what was registered with the callback below.
        Seen& record = *static_cast<Seen*>(data);
        record.matches.push_back(scope->argumentAt(0)->toText());
        record.thisValues.push_back(scope->parameter("this"));
        // Returns the running count as a number, which replace has to turn into text: the matches
        // 'B' and 'b' of "aBab" become 1 and 2, giving 'a1a2'.
        scope->setResult(newNumberVar(scope->getContext(), CScriptNumber(static_cast<int>(record.matches.size()))));
    };
    CTinyJS& engine = caller.engine;
    CScriptVarPtr callback = newNativeCallbackVar(&engine, counter, &seen);
    auto text = [&](const char* t) { return newStringVar(&engine, t); };

    EXPECT_EQ(caller.call(engine.stringProto, "replace", text("aBab"), {text("b"), callback, text("gi")}), "'a1a2'");
    // The function gets the text as it stands in the subject, 'B' first, and not the pattern's
    // 'b'.
    EXPECT_EQ(seen.matches, (std::vector<std::string>{"B", "b"}));
    // An ASSERT, because the next lines index both elements.
    ASSERT_EQ(seen.thisValues.size(), 2u);
    EXPECT_EQ(seen.thisValues[0], CScriptVarPtr(engine.rootScope));
    EXPECT_EQ(seen.thisValues[1], CScriptVarPtr(engine.rootScope));

    // An exception of the function ends replace and reaches the caller.
    auto failing = [](const CScriptVarScopeFncPtr& scope, void*) { scope->throwScriptError(RangeError, "no"); };
    EXPECT_EQ(caller.call(engine.stringProto, "replace", text("ab"),
                          {text("b"), newNativeCallbackVar(&engine, failing, nullptr)}),
              "RangeError: no");
}

TEST_F(ScriptString, MethodsFromScripts)
{
    // These rows go through the parser and the method lookup on values, which the direct calls
    // leave out. Results are plain texts here, without quotes. The doubled backslash in the
    // charToInt row leaves the escape for the script to read: byte 0xFF as a signed value is 255 -
    // 256 = -1.
    const struct
    {
        const char* code;
        const char* expected;
    } rows[] = {
        {"'abc'.charAt(1) + 'abc'.length", "b3"},
        {"''.fromCharCode(321)", "A"},
        {"String.charAt(undefined, 0)", "TypeError: can't convert undefined to object"},
        {"String.prototype.charAt.call(null, 0)", "TypeError: can't convert undefined to object"},
        {"typeof String.fromCharCode", "undefined"},
        {"'a,b,,c'.split(',').length", "4"},
        {"'abab'.replace('b', 'X', 'q')", "SyntaxError: invalid regular expression flag q"},
        {"var s = 'x'; s.concat(1, 2) + s", "x12x"},
        {"charToInt('\\xff')", "-1"},
    };
    // The rows share one engine, so a variable a row defines, such as `s`, stays for the rows
    // after it.
    for (const auto& row : rows)
        EXPECT_EQ(script.run(row.code), row.expected) << row.code;
}

TEST_F(ScriptString, ReplaceCallsScriptFunctions)
{
    // In the row that writes to this, a 'y' taken as the flags would leave 'abab' without a match
    // at position 0, so "aXaX" shows that the running replace kept its own values. `again` calls
    // replace from within its own callback on a text that matches each time, so only the recursion
    // limit ends it, with an error that a script's try can catch.
    const struct
    {
        const char* code;
        const char* expected;
    } rows[] = {
        {"'aBab'.replace('b', function(m) { return '<' + m + '>'; }, 'gi')", "a<B>a<b>"},
        {"'ab'.replace('b', function(m) { return 5; })", "a5"},
        // The function sees the root scope as this, as a plain call at the top
        // level does; its writes there leave the result alone.
        {"var top = this, same; 'ab'.replace('b', function() { same = this === top; return 'X'; }); same", "true"},
        {"'abab'.replace('b', function() { this.return = 'W'; this.newsubstr = 'Q'; this.flags = 'y'; "
         "return 'X'; }, 'g')",
         "aXaX"},
        {"try { 'ab'.replace('b', function() { throw new RangeError('no'); }); 'finished' } "
         "catch (e) { e.name + ': ' + e.message }",
         "RangeError: no"},
        // Outside any try the throw leaves the script as any uncaught throw does.
        {"'ab'.replace('b', function() { throw new RangeError('no'); })", "Error: uncaught exception: 'RangeError: no'"},
        {"var calls = 0; 'abab'.replace('b', function() { if (++calls == 1) throw 1; return ''; }, 'g')",
         "Error: uncaught exception: '1'"},
        {"function again(m) { return 'ab'.replace('b', again); } 'ab'.replace('b', again)",
         "Error: too much recursion"},
        {"function again(m) { return 'ab'.replace('b', again); } "
         "try { 'ab'.replace('b', again); } catch (e) { 'caught ' + e.message }",
         "caught too much recursion"},
    };
    // The run with too much recursion is followed by another on the same engine, so the engine
    // must have recovered from the first for the second to pass.
    for (const auto& row : rows)
        EXPECT_EQ(script.run(row.code), row.expected) << row.code;
}
