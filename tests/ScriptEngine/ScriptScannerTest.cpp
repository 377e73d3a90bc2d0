// The scanner: token ids, texts and positions, string escapes, the division
// and regular-expression rule, the error messages and the token table.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// Checks how source text is cut into tokens: ids, texts, positions, error reports and the table
// between ids and their texts. scanAll walks a whole text and records each token in a small
// comparable and printable struct, so that one table row can state the full expected result;
// scanError and raises catch the exception a refused text or token ends in. The later tests drive
// a scanner by hand, stepping, refusing, saving a position and returning to it, and finally match
// every keyword text against the scanner.
struct Token
{
    int id;
    // Empty for operators, punctuation and stray bytes. Numbers keep their spelling, except that a
    // leading dot gains a zero: ".5" becomes "0.5".
    std::string text;
    // Counted from zero, like the column.
    int line;
    int column;
    bool operator==(const Token& o) const
    {
        return id == o.id && text == o.text && line == o.line && column == o.column;
    }
};

// GoogleTest finds this operator through the namespace of Token and uses it to show both lists
// when they differ.
std::ostream& operator<<(std::ostream& out, const Token& t)
{
    return out << "{" << tokenToText(t.id) << " \"" << t.text << "\" " << t.line << ":" << t.column << "}";
}

std::vector<Token> scanAll(const std::string& source)
{
    CScriptScanner scanner(source.c_str(), "t.js");
    std::vector<Token> tokens;
    // The first token is already there once the scanner is constructed, so the loop reads before
    // it advances. The end of input is not recorded.
    while (scanner.token != LEX_EOF)
    {
        tokens.push_back({scanner.token, scanner.tokenText, scanner.line(), scanner.column()});
        // Passing the current id makes the expectation hold by itself. The token has to be
        // recorded first, because this call replaces it.
        scanner.consumeToken(scanner.token);
    }
    return tokens;
}

// Scans all of `source`, expecting an exception; returns it.
std::unique_ptr<CScriptException> scanError(const std::string& source)
{
    try
    {
        scanAll(source);
    }
    catch (CScriptException* e)
    {
        // Ownership of the thrown pointer passes to the caller.
        return std::unique_ptr<CScriptException>(e);
    }
    // Reached when the text scans without error; callers check for the empty pointer before using
    // the result.
    return nullptr;
}

// Whether `f` raises a script exception (which is deleted).
template <class F>
bool raises(F f)
{
    // Only script exceptions are handled; an exception of another type passes through and fails
    // the test.
    try
    {
        f();
    }
    catch (CScriptException* e)
    {
        delete e;
        return true;
    }
    return false;
}

// "\r\n" counts as one line break, and so does a lone "\r". A string continued over a line break
// is reported at the start of the line it ends on: for 'a, backslash, newline, b' that is 1:0, and
// the c after it stands at 1:3.
TEST(ScriptScanner, Tokens)
{
    // Numbers take the longest prefix that fits, and the rest starts a new token. "1.2.3" gives
    // 1.2 and then .3, recorded as "0.3" at column 3; "019" is octal up to 01 and leaves 9, while
    // "08" stays whole. An exponent or hex prefix without digits is still one token.
    const struct
    {
        const char* source;
        // An octal escape keeps the low eight bits: 777 is 511, which leaves 255, the byte ff.
        // Outside strings a byte from 128 up becomes a negative id, its value minus 256, so C3, or
        // 195, appears as -61.
        std::vector<Token> tokens;
    } cases[] = {
        // Lines and comments.
        {"a\r\nb", {{LEX_ID, "a", 0, 0}, {LEX_ID, "b", 1, 0}}},
        {"a\rb", {{LEX_ID, "a", 0, 0}, {LEX_ID, "b", 1, 0}}},
        {"a\n\n  b", {{LEX_ID, "a", 0, 0}, {LEX_ID, "b", 2, 2}}},
        {"/*/ x", {{LEX_ID, "x", 0, 4}}},
        {"/* one\n z */ z", {{LEX_ID, "z", 1, 6}}},
        {"// line\r\n x", {{LEX_ID, "x", 1, 1}}},
        {"x /* never closed", {{LEX_ID, "x", 0, 0}}},
        // Numbers, kept as written.
        {".5", {{LEX_FLOAT, "0.5", 0, 0}}},
        {"5.", {{LEX_FLOAT, "5.", 0, 0}}},
        {"1.2.3", {{LEX_FLOAT, "1.2", 0, 0}, {LEX_FLOAT, "0.3", 0, 3}}},
        {"010", {{LEX_INT, "010", 0, 0}}},
        {"019", {{LEX_INT, "01", 0, 0}, {LEX_INT, "9", 0, 2}}},
        {"0x1G", {{LEX_INT, "0x1", 0, 0}, {LEX_ID, "G", 0, 3}}},
        {"0XfF", {{LEX_INT, "0XfF", 0, 0}}},
        {"08", {{LEX_INT, "08", 0, 0}}},
        {"1e+5", {{LEX_FLOAT, "1e+5", 0, 0}}},
        {"2E-3", {{LEX_FLOAT, "2E-3", 0, 0}}},
        {"1e", {{LEX_FLOAT, "1e", 0, 0}}},
        {"0x", {{LEX_INT, "0x", 0, 0}}},
        // Strings and escapes.
        {"\"\\x41\"", {{LEX_STRING, "A", 0, 0}}},
        {"'\\x4'", {{LEX_STRING, "\x04", 0, 0}}},
        {"'\\101\\0\\040\\777'", {{LEX_STRING, std::string("A\0 \xff", 4), 0, 0}}},
        {"'\\q\\\\\\'\\\"\\/'", {{LEX_STRING, "q\\'\"/", 0, 0}}},
        {"'\\a\\b\\f\\n\\r\\t\\v'", {{LEX_STRING, "\a\b\f\n\r\t\v", 0, 0}}},
        {"'a\\\nb' c", {{LEX_STRING, "ab", 1, 0}, {LEX_ID, "c", 1, 3}}},
        {"\"it's\"", {{LEX_STRING, "it's", 0, 0}}},
        // Words: keywords, contextual words and identifiers.
        {"if yield let of this $a_1",
         {{LEX_R_IF, "if", 0, 0},
          {LEX_R_YIELD, "yield", 0, 3},
          {LEX_R_LET, "let", 0, 9},
          {LEX_ID, "of", 0, 13},
          {LEX_ID, "this", 0, 16},
          {LEX_ID, "$a_1", 0, 21}}},
        // Bytes outside strings are single tokens with negative ids.
        {"\xC3\xA9", {{-61, "", 0, 0}, {-87, "", 0, 1}}},
        // Division after what can end an operand.
        {"a / b", {{LEX_ID, "a", 0, 0}, {'/', "", 0, 2}, {LEX_ID, "b", 0, 4}}},
        {"(a)/2", {{'(', "", 0, 0}, {LEX_ID, "a", 0, 1}, {')', "", 0, 2}, {'/', "", 0, 3}, {LEX_INT, "2", 0, 4}}},
        {"x[1]/=2",
         {{LEX_ID, "x", 0, 0},
          {'[', "", 0, 1},
          {LEX_INT, "1", 0, 2},
          {']', "", 0, 3},
          {LEX_SLASHEQUAL, "", 0, 4},
          {LEX_INT, "2", 0, 6}}},
        // Operators, longest first.
        {">>>= >>> >>= >> >=", {{LEX_RSHIFTUEQUAL, "", 0, 0}, {LEX_RSHIFTU, "", 0, 5}, {LEX_RSHIFTEQUAL, "", 0, 9},
                                {LEX_RSHIFT, "", 0, 13}, {LEX_GEQUAL, "", 0, 16}}},
        {"===!==<<=++--&&||^=%=*=&=|=-=+=",
         {{LEX_TYPEEQUAL, "", 0, 0},
          {LEX_NTYPEEQUAL, "", 0, 3},
          {LEX_LSHIFTEQUAL, "", 0, 6},
          {LEX_PLUSPLUS, "", 0, 9},
          {LEX_MINUSMINUS, "", 0, 11},
          {LEX_ANDAND, "", 0, 13},
          {LEX_OROR, "", 0, 15},
          {LEX_XOREQUAL, "", 0, 17},
          {LEX_PERCENTEQUAL, "", 0, 19},
          {LEX_ASTERISKEQUAL, "", 0, 21},
          {LEX_ANDEQUAL, "", 0, 23},
          {LEX_OREQUAL, "", 0, 25},
          {LEX_MINUSEQUAL, "", 0, 27},
          {LEX_PLUSEQUAL, "", 0, 29}}},
        {"== != <= <<", {{LEX_EQUAL, "", 0, 0}, {LEX_NEQUAL, "", 0, 3}, {LEX_LEQUAL, "", 0, 6}, {LEX_LSHIFT, "", 0, 9}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanAll(c.source), c.tokens) << c.source;
}

TEST(ScriptScanner, Errors)
{
    // A slash is read as the start of a regular expression where no operand can have ended: at the
    // beginning, after return, after "}" and after "=". Behind a name, a number or a closing
    // bracket it would be division.
    const struct
    {
        const char* source;
        int type;
        const char* message;
        // The place where the offending token begins, not where scanning gave up: a bad escape
        // inside a string is reported at the opening quote.
        int line;
        int column;
    } cases[] = {
        {"/x/", Error, "42TinyJS was built without support of regular expressions", 0, 0},
        {"return /x/", Error, "42TinyJS was built without support of regular expressions", 0, 7},
        {"{}\n  /x/", Error, "42TinyJS was built without support of regular expressions", 1, 2},
        {"a = /x/", Error, "42TinyJS was built without support of regular expressions", 0, 4},
        {"x 'abc", SyntaxError, "unterminated string literal", 0, 2},
        {"'ab\ncd'", SyntaxError, "unterminated string literal", 0, 0},
        {"'ab\\", SyntaxError, "unterminated string literal", 0, 0},
        {"  '\\xg'", SyntaxError, "malformed hexadezimal character escape sequence", 0, 2},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<CScriptException> e = scanError(c.source);
        // Ends the test at once when nothing was thrown, since the lines below use the exception.
        ASSERT_TRUE(e) << c.source;
        EXPECT_EQ(e->errorType, c.type) << c.source;
        EXPECT_EQ(e->message, c.message) << c.source;
        EXPECT_EQ(e->lineNumber, c.line) << c.source;
        EXPECT_EQ(e->column, c.column) << c.source;
        EXPECT_EQ(e->fileName, "t.js");
    }
}

TEST(ScriptScanner, ExpectAndConsume)
{
    // Kept in a variable that lives to the end of the test, so the characters remain valid through
    // the rewind as well.
    std::string source = "a\n} x";
    CScriptScanner scanner(source.c_str(), "f.js", 3);
    EXPECT_NO_THROW(scanner.expectToken(LEX_ID));
    const struct
    {
        int expected;
        int alternative;
        // Expecting the end of input words the message as "unexpected" instead of naming what was
        // wanted. An alternative is added after "or", and -1 stands for none.
        const char* message;
    } refusals[] = {
        {';', -1, "Got 'ID' expected ';'"},
        {LEX_EOF, -1, "Got unexpected ID"},
        {LEX_STRING, ',', "Got 'ID' expected 'STRING' or ','"},
        {LEX_EOF, LEX_R_FUNCTION, "Got unexpected ID or 'function'"},
    };
    for (const auto& r : refusals)
    {
        try
        {
            // Checking never moves the scanner, so all the rows are tried on the same first token.
            scanner.expectToken(r.expected, r.alternative);
            // Reached only when the call did not throw.
            ADD_FAILURE() << r.message;
        }
        catch (CScriptException* e)
        {
            EXPECT_EQ(e->errorType, SyntaxError);
            EXPECT_EQ(e->message, r.message);
            EXPECT_EQ(e->lineNumber, 3);
            EXPECT_EQ(e->column, 0);
            delete e;
        }
    }
    // The result tells whether a line break lies between the consumed token and the next one; the
    // steps that stay on one line return false.
    EXPECT_TRUE(scanner.consumeToken(LEX_ID, -1));  // crossed a line break
    EXPECT_EQ(scanner.token, '}');
    EXPECT_EQ(scanner.line(), 4);
    EXPECT_TRUE(raises([&] { scanner.expectToken(';'); }));  // "}" is the parser's business
    EXPECT_FALSE(scanner.consumeToken('}'));
    // Taken while x is the current token, so returning here makes x current again.
    const CScriptScannerPosition atX = scanner.position();
    EXPECT_FALSE(scanner.consumeToken(LEX_ID));
    EXPECT_EQ(scanner.token, LEX_EOF);
    // The end of input satisfies a demand for a semicolon even though none was written.
    EXPECT_NO_THROW(scanner.expectToken(';'));
    EXPECT_FALSE(scanner.consumeToken(LEX_EOF));  // stays at the end
    EXPECT_EQ(scanner.token, LEX_EOF);

    scanner.rewind(atX);
    EXPECT_EQ(scanner.token, LEX_ID);
    EXPECT_EQ(scanner.tokenText, "x");
    EXPECT_EQ(scanner.line(), 4);
    EXPECT_EQ(scanner.column(), 2);
    // The token before x is not brought back: this reads 0 although the brace preceded it.
    EXPECT_EQ(scanner.lastToken, 0);
}

TEST(ScriptScanner, TokenTable)
{
    // Ids without a text come out as "?[n]", and so does the space, 32, whereas 127 prints as
    // itself. Different ids may share a text, as 284 and 285 do.
    const struct
    {
        int id;
        const char* text;
        bool word;
    } cases[] = {
        {LEX_EOF, "EOF", false},      {319, "?[319]", false},         {323, "?[323]", false},
        {-61, "?[-61]", false},       {284, "LABEL", true},           {285, "LABEL", true},
        {LEX_R_FUNCTION, "function", true}, {LEX_FUNCTION_EXPRESSION, "function", true},
        {LEX_EQUAL, "==", false},     {LEX_RSHIFTUEQUAL, ">>>=", false}, {LEX_INT, "INT", true},
        {LEX_T_OF, "of", true},       {LEX_DESTRUCTURING_VAR, "Destructuring Var", false},
        {LEX_SKIP, "LEX_SKIP", false}, {LEX_R_YIELD, "yield", true},  {'a', "a", false},
        {127, "\x7f", false},         {32, "?[32]", false},           {330, "?[330]", false},
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails.
        bool word = !c.word;
        EXPECT_EQ(tokenToText(c.id, &word), c.text) << c.id;
        EXPECT_EQ(word, c.word) << c.id;
    }
    // Every keyword text scans back to its id.
    int keywords = 0;
    // Starts at 256, above all single-byte characters, and runs across unused numbers too; their
    // "?[n]" texts are no keywords and are passed over.
    for (int id = 256; id < 330; ++id)
    {
        bool word = false;
        const std::string text = tokenToText(id, &word);
        // A text leads back to one id only, so other ids with the same text are skipped, as are
        // operators and words such as "of".
        if (keywordToken(text) == id)
        {
            ++keywords;
            EXPECT_EQ(scanAll(text), (std::vector<Token>{{id, text, 0, 0}}));
        }
    }
    // Without this count the loop would also pass if no text were recognised. A keyword added to
    // or removed from the scanner changes the number.
    EXPECT_EQ(keywords, 30);
    // Zero means no keyword. These words are ordinary identifiers to the scanner, and the match is
    // case-sensitive, so "If" is one as well.
    for (const char* notKeyword : {"of", "get", "set", "this", "arguments", "undefined", "Infinity", "NaN", "If", ""})
        EXPECT_EQ(keywordToken(notKeyword), 0) << notKeyword;
}
} // namespace
