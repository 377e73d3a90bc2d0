// Array and object literals: the destructuring decision, keys, accessors and
// omitted elements, and the patterns of declarations.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include "TokenListCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using scripttest::describe;
using scripttest::parse;
using scripttest::parseError;

namespace
{
// The first literal token found walking the list and the payloads below it.
const CScriptToken* findToken(const TOKEN_VECT& list, int id)
{
    // Walks in pre-order: a token is tested before its own payloads, so the leftmost, outermost
    // match wins. The pointer returned points into the parser's list and is valid only as long as
    // that list is.
    for (const CScriptToken& t : list)
    {
        if (t.id() == id)
            return &t;
        // Holds the lists below this token, and stays empty for other kinds. Elements of object
        // literals, function parameters and try blocks are not entered, so callers reach those
        // through the payload itself.
        std::vector<const TOKEN_VECT*> inner;
        // A for/in target lies in the condition list, not at top level, so the cases with [k, v]
        // and { k } are found only through this step.
        if (t.id() == LEX_LOOP || t.id() == LEX_FOR_IN)
            inner = {&t.loop().init, &t.loop().condition, &t.loop().iteration, &t.loop().body};
        else if (t.id() >= LEX_FUNCTION_STATEMENT && t.id() <= LEX_SETTER)
            inner = {&t.fnc().body};
        // The range test above relies on the function token ids being contiguous. The lists are
        // searched in the order given, and the first hit ends the whole search.
        for (const TOKEN_VECT* list2 : inner)
            if (const CScriptToken* found = findToken(*list2, id))
                return found;
    }
    return nullptr;
}

// Returns a reference into parser.tokens, so a caller must keep the parser in a variable while it
// uses the literal.
const CScriptTokenDataObjectLiteral& literalOf(const CScriptTokenParser& parser)
{
    const CScriptToken* token = findToken(parser.tokens, LEX_OBJECT_LITERAL);
    EXPECT_TRUE(token);
    return token->objectLiteral();
}

// A bracketed literal can turn out to be a value or an assignment target, which depends on what
// follows it. Checks the two flags that record the outcome, then the errors for literals that fit
// neither role.
TEST(ScriptParserLiterals, Destructuring)
{
    const struct
    {
        const char* source;
        // True when the literal is assigned to. [a, 1] == b is false because == does not assign,
        // so the 1 does no harm there. For a value, undecided is expected to stay set, the
        // opposite of this field.
        bool target;
    } cases[] = {
        {"[a, b] = pair;", true},      {"({ x, y } = point);", true}, {"for ([k, v] in o);", true},
        {"for ({ k } of o);", true},   {"[a, b];", false},           {"x = [a.b, c[0]];", false},
        {"[a, 1] == b;", false},       {"({ x: a, y: b.c } = p);", true},
    };
    for (const auto& c : cases)
    {
        auto parser = parse(c.source);
        ASSERT_TRUE(parser) << c.source;
        const CScriptTokenDataObjectLiteral& literal = literalOf(*parser);
        EXPECT_EQ(literal.destructuring, c.target) << c.source;
        EXPECT_EQ(literal.undecided, !c.target) << c.source;
    }

    auto nested = parse("[a, [b, c]] = v;");
    const CScriptTokenDataObjectLiteral& outer = literalOf(*nested);
    ASSERT_EQ(outer.elements.size(), 2u);
    // The inner literal sits in the value tokens of element 1, where findToken does not look. The
    // '=' after the outer literal must turn the inner one into a target too.
    const CScriptTokenDataObjectLiteral& inner = outer.elements[1].value.front().objectLiteral();
    EXPECT_TRUE(inner.destructuring);
    EXPECT_FALSE(inner.undecided);
    auto plain = parse("x = [a, [b, c]];");
    EXPECT_FALSE(literalOf(*plain).elements[1].value.front().objectLiteral().destructuring);

    const struct
    {
        const char* source;
        int type;
        const char* message;
        // In ({ x, y: f() }) the error is placed at the comma in column 5: shorthand x suits only
        // a pattern, and f() rules a pattern out. In [a, 1] = v it is placed at the '=' in column
        // 8, not at the 1.
        int column;  // 1-based
    } errors[] = {
        {"({ x, y: f() });", SyntaxError, "Got ',' expected ':'", 5},
        {"({ p: [q] } = v);", ReferenceError, "invalid assignment left-hand side", 13},
        {"[a, 1] = v;", ReferenceError, "invalid assignment left-hand side", 8},
        {"({ 1 });", SyntaxError, "Got '}' expected ':'", 6},
        {"({ [a]: 1 });", SyntaxError, "Got '[' expected 'ID' or 'STRING'", 4},
        // Found by the robustness run: keywords and "this" have no shorthand.
        {"({ x, var } = point);", SyntaxError, "Got '}' expected ':'", 11},
        {"({ x, this } = point);", SyntaxError, "Got '}' expected ':'", 12},
    };
    for (const auto& e : errors)
    {
        std::unique_ptr<CScriptException> error = parseError(e.source);
        ASSERT_TRUE(error) << e.source;
        EXPECT_EQ(error->message, e.message) << e.source;
        EXPECT_EQ(error->errorType, e.type) << e.source;
        // The exception counts columns from 0, the table from 1.
        EXPECT_EQ(error->column + 1, e.column) << e.source;
    }
}

TEST(ScriptParserLiterals, KeysAccessorsAndElements)
{
    const struct
    {
        const char* source;
        // Numeric keys are stored as the text of their value, not as written: 0x10 gives "16",
        // octal 010 gives "8", and 0.1 shows 17 significant digits. Keywords are valid keys when a
        // colon follows.
        const char* key;
    } keys[] = {
        {"x = { 0x10: 1 };", "16"},      {"x = { 1.5: 1 };", "1.5"},         {"x = { 0.1: 1 };", "0.10000000000000001"},
        {"x = { default: 1 };", "default"}, {"x = { 'a b': 1 };", "a b"},    {"x = { 010: 1 };", "8"},
        {"x = { 1e3: 1 };", "1000"},     {"x = { if: 1 };", "if"},
    };
    for (const auto& k : keys)
    {
        auto parser = parse(k.source);
        ASSERT_TRUE(parser) << k.source;
        ASSERT_EQ(literalOf(*parser).elements.size(), 1u) << k.source;
        EXPECT_EQ(literalOf(*parser).elements[0].key, k.key) << k.source;
    }

    auto accessors = parse("x = { get x() { return 1; }, set x(v) {}, get: 1, set: 2 };");
    const auto& elements = literalOf(*accessors).elements;
    // Four elements, because the getter and the setter for x stay separate entries with the same
    // key. A get or set followed by a colon is an ordinary key.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].key, "x");
    ASSERT_EQ(elements[0].value.size(), 1u);
    EXPECT_EQ(elements[0].value[0].id(), LEX_GETTER);
    EXPECT_EQ(elements[0].value[0].fnc().name, "x");
    EXPECT_EQ(elements[1].key, "x");
    EXPECT_EQ(elements[1].value[0].id(), LEX_SETTER);
    EXPECT_EQ(elements[1].value[0].fnc().parameters.size(), 1u);
    EXPECT_EQ(elements[2].key, "get");
    EXPECT_EQ(describe(elements[2].value), "1");
    EXPECT_EQ(describe(elements[3].value), "2");

    // Each yield occurs inside a literal's element, and the enclosing function must still be
    // marked as a generator.
    auto generator = parse("function g() { x = [yield 1]; y = { a: yield 1 }; }");
    ASSERT_TRUE(generator);
    EXPECT_TRUE(findToken(generator->tokens, LEX_FUNCTION_HOISTED)->fnc().isGenerator);

    auto holes = parse("x = [1, , 3, ];");
    const auto& items = literalOf(*holes).elements;
    // The omitted element counts but the trailing comma adds none, which makes three. The hole
    // keeps its index "1" as key and has an empty token list as value.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].key, "1");
    EXPECT_TRUE(items[1].value.empty());
    EXPECT_EQ(describe(items[2].value), "3");
}

// Flattens a pattern into text in stored order, one "(key,target)" per entry. Brackets are entries
// as well, with the bracket as target.
std::string pairs(const CScriptTokenDataDestructuringVar& pattern)
{
    std::string text;
    for (const auto& [key, target] : pattern.pattern)
        text += "(" + key + "," + target + ")";
    return text;
}

// Traced for [a, { b }]: "(,[)" opens, "(0,a)" is the first element, "(1,{)" opens the nested
// pattern at index 1, "(b,b)" is its shorthand, then "(,})" and "(,])" close. An omitted element
// gives "(,)" and still uses up an index, so b in [a, , b] has key 2.
TEST(ScriptParserLiterals, Patterns)
{
    const struct
    {
        const char* source;
        const char* pairs;
    } cases[] = {
        {"var a;", "(,a)"},
        {"var [a, , b] = arr;", "(,[)(0,a)(,)(2,b)(,])"},
        {"var { p, q: r } = o;", "(,{)(p,p)(q,r)(,})"},
        {"var [a, { b, c: [d] }] = x;", "(,[)(0,a)(1,{)(b,b)(c,[)(0,d)(c,])(1,})(,])"},
        {"var { 'a b': c } = o;", "(,{)(a b,c)(,})"},
        {"let [] = x;", "(,[)(,])"},
    };
    for (const auto& c : cases)
    {
        auto parser = parse(c.source);
        ASSERT_TRUE(parser) << c.source;
        // A plain name such as var a is stored as a pattern too, with a single entry and an empty
        // key.
        const CScriptToken* pattern = findToken(parser->tokens, LEX_DESTRUCTURING_VAR);
        ASSERT_TRUE(pattern) << c.source;
        EXPECT_EQ(pairs(pattern->destructuringVar()), c.pairs) << c.source;
    }

    auto parameters = parse("function f([a, b], { c }) {}");
    const CScriptTokenDataFnc& f = findToken(parameters->tokens, LEX_FUNCTION_HOISTED)->fnc();
    // A pattern counts as one parameter, whatever number of names it binds.
    ASSERT_EQ(f.parameters.size(), 2u);
    EXPECT_EQ(pairs(f.parameters[1].destructuringVar()), "(,{)(c,c)(,})");

    // A string key needs a colon and a target, since it has no shorthand, and a bracket pattern in
    // a declaration needs an initializer.
    const struct
    {
        const char* source;
        const char* message;
    } errors[] = {
        {"var { 'a' } = o;", "Got 'STRING' expected 'ID'"},
        {"var [a, b];", "Got ';' expected '='"},
        {"var { a b } = o;", "Got 'ID' expected ',' or '}'"},
        {"var 5;", "Got 'INT' expected 'ID'"},
    };
    for (const auto& e : errors)
    {
        std::unique_ptr<CScriptException> error = parseError(e.source);
        ASSERT_TRUE(error) << e.source;
        EXPECT_EQ(error->message, e.message) << e.source;
    }
}
} // namespace
