// Printing token lists back to source: printed functions read back to the
// same text, one-line printing, and the loop and key forms.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptTokenPrinter.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include "TokenListCheck.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using scripttest::parse;

namespace
{
// The source form of the first function of a parsed text (a statement or,
// in parentheses, an expression).
std::string printFirstFunction(const CScriptTokenParser& parser, const std::string& unit)
{
    for (std::size_t i = 0; i < parser.tokens.size(); ++i)
    {
        const int id = parser.tokens[i].id();
        if (id >= LEX_FUNCTION_STATEMENT && id <= LEX_FUNCTION_EXPRESSION)
            return tokensToSource(parser.tokens, i, i + 1, "", unit);
    }
    ADD_FAILURE() << "no function in " << scripttest::describe(parser.tokens);
    return std::string();
}

TEST(ScriptPrinter, PrintedFunctionsReadBackToTheSameText)
{
    for (const std::string& snippet : scripttest::corpus())
    {
        for (const char* unit : {"  ", ""})
        {
            auto original = parse("function f(p, [q, r], { s }) {\n" + snippet + "\n}");
            ASSERT_TRUE(original) << snippet;
            const std::string first = printFirstFunction(*original, unit);
            auto again = parse(first);
            ASSERT_TRUE(again) << snippet;
            EXPECT_EQ(printFirstFunction(*again, unit), first) << snippet;
            if (!*unit)
            {
                EXPECT_EQ(first.find('\n'), std::string::npos) << first;
            }
        }
    }
}

TEST(ScriptPrinter, Forms)
{
    const struct
    {
        const char* source;
        const char* printed;
    } cases[] = {
        {"do { x(); } while (a);", "do { x(); } while(a);"},
        {"while (a) b();", "while(a)b();"},
        {"for (var i = 0; i < n; i++) ;", "for(var i=0;i<n; i++);"},
        {"for (k in o) {}", "for(k in o){}"},
        {"for each (var v in o) f(v);", "for each(var v in o)f(v);"},
        {"for (let v of o) {}", "for(let v of o){}"},
        {"x = { 'a b': 1, for: 2, c: 3, 1: 4, $d: 5 };", "x={ \"a b\" : 1, \"for\" : 2, c : 3, \"1\" : 4, $d : 5 };"},
        {"x = [1, , 'two', [3]];", "x=[ 1, , \"two\", [ 3 ] ];"},
        // Found by the robustness run: a hole at the end keeps its comma, and a
        // number before a member access keeps its space also when it prints as a word.
        {"x = [1, , ];", "x=[ 1, , ];"},
        {"var [a, , ] = b;", "var [a, ,]=b;"},
        {"x = 1e.y;", "x=NaN.y;"},
        {"x = { get a() { return 1; }, set a(v) {} };", "x={ get a() { return 1; }, set a(v) {} };"},
        {"var [a, , b] = c, { d, e: f, g: [h] } = i;", "var [a, , b]=c,{d, e: f, g: [h]}=i;"},
        {"a = b - -c + +d - --e;", "a=b- -c+ +d- --e;"},
        {"x = 1 .toString() + 0.5;", "x=1 .toString()+0.5;"},
        {"try { a(); } catch (e if e > 1) { b(); } finally { c(); }",
         "try { a(); } catch(e if e>1) { b(); } finally { c(); }"},
        {"outer: for (;;) { break outer; }", "outer:for(;; ){ break outer; }"},
        {"f = function (x) x * 2;", "f=function (x) x*2;;"},
        {"if (a) { } else { b = typeof c in d; }", "if(a){} else{ b=typeof c in d; }"},
    };
    for (const auto& c : cases)
    {
        auto parser = parse(c.source);
        ASSERT_TRUE(parser) << c.source;
        // Everything but the end of input, on one line.
        std::string printed = tokensToSource(parser->tokens, 0, parser->tokens.size() - 1, "", "");
        while (!printed.empty() && printed.back() == ' ')
            printed.pop_back();
        EXPECT_EQ(printed, c.printed) << c.source;
        auto again = parse(printed);
        ASSERT_TRUE(again) << printed;
    }

    auto withParameters = parse("function f(a, [b, , c], { d: e }) {}");
    EXPECT_EQ(withParameters->tokens[1].fnc().getArgumentsString(), "(a, [b, , c], {d: e}) ");
}

TEST(ScriptPrinter, IndentedLayout)
{
    auto parser = parse("function f(a) { if (a) { return 1; } else { var x = { k: [1] }; } }");
    ASSERT_TRUE(parser);
    EXPECT_EQ(tokensToSource(parser->tokens, 1, 2, "", "  "),
              "function f(a) {\n"
              "  if(a){\n"
              "    return 1;\n"
              "  }\n"
              "  else{\n"
              "    var x={ k : [ 1 ] };\n"
              "  }\n"
              "}");
}
} // namespace
