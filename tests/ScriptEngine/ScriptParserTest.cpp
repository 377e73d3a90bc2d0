// The token parser: grammar errors with their positions, semicolon insertion,
// the layout of the token list (forward declarations, hoisting, loops and
// labels), the reader, stored literals, bounded nesting and skip links.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include "TokenListCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <pthread.h>
#include <string>

using scripttest::describe;
using scripttest::parse;
using scripttest::parseError;

namespace
{
// One rejected script with the exact error it must raise. Positions are written from 1, as an
// editor shows them, while the exception counts from 0.
struct ErrorCase
{
    const char* source;
    int type;
    const char* message;
    int line;    // 1-based
    int column;  // 1-based
};

// Shared by the tests of errors. It records mismatches with non-fatal checks, so one wrong case
// does not hide the ones after it.
void expectErrors(const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases)
    {
        std::unique_ptr<CScriptException> e = parseError(c.source);
        // Without an exception there is nothing to compare, so the case is recorded as failed and
        // the loop goes on.
        if (!e)
        {
            ADD_FAILURE() << "no error for: " << c.source;
            continue;
        }
        EXPECT_EQ(e->message, c.message) << c.source;
        EXPECT_EQ(e->errorType, c.type) << c.source << ": " << e->toString();
        EXPECT_EQ(e->lineNumber + 1, c.line) << c.source;
        EXPECT_EQ(e->column + 1, c.column) << c.source;
        EXPECT_EQ(e->fileName, "p.js");
    }
}

TEST(ScriptParserErrors, StatementLevel)
{
    expectErrors({
        {"break;", SyntaxError, "'break' must be inside loop, switch or labeled statement", 1, 6},
        {"x;\ncontinue;", SyntaxError, "'continue' must be inside loop", 2, 9},
        {"return 1;", SyntaxError, "'return' statement, but not in a function.", 1, 1},
        {"a: { continue a; }", SyntaxError, "label 'a' not found", 1, 15},
        {"while (1) break b;", SyntaxError, "label 'b' not found", 1, 17},
        {"{ var x; let x; }", TypeError, "redeclaration of variable 'x'", 1, 10},
        {"{ let y; var y; }", TypeError, "redeclaration of variable 'y'", 1, 10},
        {"if (a) let x = 1;", SyntaxError, "let declaration not directly within block", 1, 8},
        {"switch (a) { default: default: }", SyntaxError, "more than one switch default", 1, 30},
        {"switch (a) { case 1: x", SyntaxError, "invalid switch statement", 1, 23},
        {"switch (a) { x }", SyntaxError, "invalid switch statement", 1, 14},
        {"try {} catch (e) {} catch (f) {}", SyntaxError, "catch after unconditional catch", 1, 21},
        {"try {}", SyntaxError, "Got 'EOF' expected 'catch' or 'finally'", 1, 7},
        {"for (var i = 0 in o);", ReferenceError, "invalid for/in left-hand side", 1, 16},
        {"for (var i = a in o);", ReferenceError, "invalid for/in left-hand side", 1, 16},
        {"for (a + b in o);", ReferenceError, "invalid for/in left-hand side", 1, 12},
        {"function () {}", SyntaxError, "Function statement requires a name.", 1, 10},
        {"function g() {\n yield 1;\n return 2;\n}", TypeError, "generator function returns a value.", 1, 1},
        {"do x(); while (y) z()", SyntaxError, "Got 'ID' expected ';'", 1, 19},
        {"{ a;", SyntaxError, "Got 'EOF' expected '}'", 1, 5},
    });
}

// Both the error type and the position matter here. Assigning to 1, f() or a + b is a
// ReferenceError placed at the '=', while assigning to this is a SyntaxError. In "a + b: c;" the
// ':' in column 6 is refused because a label must be a lone identifier. The last case holds only
// for a build without regular expressions.
TEST(ScriptParserErrors, ExpressionLevel)
{
    expectErrors({
        {"a: a: x;", SyntaxError, "dublicate label 'a'", 1, 4},
        {"this = 1", SyntaxError, "invalid assignment left-hand side", 1, 2},
        {"1 = 2", ReferenceError, "invalid assignment left-hand side", 1, 3},
        {"f() = 1", ReferenceError, "invalid assignment left-hand side", 1, 5},
        {"a + b = 1", ReferenceError, "invalid assignment left-hand side", 1, 7},
        {"this++", SyntaxError, "invalid increment operand", 1, 1},
        {"--this", SyntaxError, "invalid decrement operand", 1, 3},
        {"yield 1", SyntaxError, "'yield' expression, but not in a function.", 1, 1},
        {"a + b: c;", SyntaxError, "Got ':' expected ';'", 1, 6},
        {"a = ;", SyntaxError, "Got unexpected ;", 1, 5},
        {"f(a b)", SyntaxError, "Got 'ID' expected ',' or ')'", 1, 5},
        {"a.+", SyntaxError, "Got '+' expected 'ID'", 1, 3},
        {"x = /re/", Error, "42TinyJS was built without support of regular expressions", 1, 5},
    });
}

// A line break ends a statement only where the next token cannot continue it: "a = b\n(c)" stays
// one call, whereas in "x\n++y" the ++ belongs to y. A '}' or the end of input also supplies the
// missing ';'. LEX_SKIP stands before each expression statement and carries its skip link.
TEST(ScriptParserSemicolons, InsertionAndLineBreaks)
{
    const struct
    {
        const char* source;
        const char* tokens;
    } cases[] = {
        {"a = 1\nb = 2", "LEX_SKIP a = 1 ; LEX_SKIP b = 2 ; EOF"},
        {"x\n++y", "LEX_SKIP x ; LEX_SKIP ++ y ; EOF"},
        {"{ a }", "{ LEX_SKIP a ; } EOF"},
        {"a", "LEX_SKIP a ; EOF"},
        {"throw\nx", "throw ; LEX_SKIP x ; EOF"},
        {"while (1) { break }", "LEX_LOOP EOF"},
        {"do ; while (a)", "LEX_LOOP EOF"},
        {"a = b\n(c)", "LEX_SKIP a = b ( c ) ; EOF"},
    };
    for (const auto& c : cases)
    {
        auto parser = parse(c.source);
        ASSERT_TRUE(parser) << c.source;
        EXPECT_EQ(describe(parser->tokens), c.tokens) << c.source;
    }
    // The inserted ";" is synthetic: no position.
    auto parser = parse("a = 1\nb = 2");
    // Index 4 is the first ';', after LEX_SKIP, a, = and 1.
    EXPECT_EQ(parser->tokens[4].line, 0);
    EXPECT_EQ(parser->tokens[4].column, 0);

    // After return and break a line break ends the statement at once, even though the next token
    // could continue it. So 1 and outer become expression statements of their own and not a return
    // value or a jump target.
    auto returns = parse("function f() { return\n1 }");
    EXPECT_EQ(describe(returns->tokens[1].fnc().body), "{ return ; LEX_SKIP 1 ; }");
    auto labelled = parse("outer: for (;;) { break\nouter; }");
    EXPECT_EQ(describe(labelled->tokens[2].loop().body), "{ break ; LEX_SKIP outer ; }");

    // On a single line nothing is inserted, and the error points at b in column 7.
    expectErrors({{"a = 1 b = 2", SyntaxError, "Got 'ID' expected ';'", 1, 7}});
}

// Looks at one list without entering payloads. Plain blocks are stored flat in the list around
// them, so a forward token inside their braces is found as well.
const CScriptTokenDataForwards* forwardOf(const TOKEN_VECT& list)
{
    for (const CScriptToken& t : list)
        if (t.id() == LEX_T_FORWARD)
            return &t.forwards();
    return nullptr;
}

// The set is sorted, so expected texts are alphabetical and do not follow the source order.
std::string names(const std::set<std::string>& set)
{
    std::string text;
    for (const std::string& name : set)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// A scope with declarations starts with a LEX_T_FORWARD token that lists them, so the names are
// known before the first statement is reached. Scopes without declarations get no such token.
TEST(ScriptParserLayout, ForwardDeclarations)
{
    EXPECT_FALSE(forwardOf(parse("a(); b = 1; { c(); }")->tokens));

    auto simple = parse("var a; b();");
    ASSERT_EQ(simple->tokens[0].id(), LEX_T_FORWARD);
    EXPECT_EQ(names(simple->tokens[0].forwards().varNames), "a");

    auto lets = parse("let b, a; const c = 1; { let d; var e; }");
    const CScriptTokenDataForwards& top = lets->tokens[0].forwards();
    // At the top level, let names are filed with the var names, and e is lifted out of the inner
    // block. That leaves letNames empty here, and d alone belongs to the block.
    EXPECT_EQ(names(top.varNames), "a,b,e");
    EXPECT_EQ(names(top.constNames), "c");
    EXPECT_TRUE(top.letNames.empty());
    std::size_t block = 0;
    // The block's tokens are part of the top-level list. Its forward token comes directly after
    // the '{'.
    while (lets->tokens[block].id() != '{')
        ++block;
    ASSERT_EQ(lets->tokens[block + 1].id(), LEX_T_FORWARD);
    EXPECT_EQ(names(lets->tokens[block + 1].forwards().letNames), "d");
    EXPECT_TRUE(lets->tokens[block + 1].forwards().blockVarNames.empty());

    auto twice = parse("function f() { return 1; }\nfunction f() { return 2; }");
    ASSERT_EQ(twice->tokens[0].id(), LEX_T_FORWARD);
    const auto& functions = twice->tokens[0].forwards().functions;
    // Two functions of the same name share one entry in the set, but both hoisted tokens stay in
    // the list. The entry refers to the same payload as the first of them, which the address
    // comparison below proves.
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(twice->tokens[1].id(), LEX_FUNCTION_HOISTED);
    EXPECT_EQ(twice->tokens[2].id(), LEX_FUNCTION_HOISTED);
    EXPECT_EQ(&functions.begin()->fnc(), &twice->tokens[1].fnc());

    // A function declared under a condition must not exist before the condition has been met. It
    // therefore stays in place as LEX_FUNCTION_STATEMENT and appears in no forward token.
    auto nested = parse("if (x) { function g() {} }\nif (y) function h() {}");
    const std::string layout = describe(nested->tokens);
    EXPECT_FALSE(forwardOf(nested->tokens));
    int statements = 0;
    for (const CScriptToken& t : nested->tokens)
        statements += t.id() == LEX_FUNCTION_STATEMENT;
    EXPECT_EQ(statements, 2) << layout;

    auto inFunction = parse("function f(a, b) { var x; let y; g(); function g() {} }");
    const CScriptTokenDataFnc& f = inFunction->tokens[1].fnc();
    EXPECT_EQ(f.name, "f");
    EXPECT_EQ(f.parameters.size(), 2u);
    // Body index 0 is the '{', so the forward token is at 1. The outermost block of a function
    // acts like the top level: let y is listed with var x.
    ASSERT_EQ(f.body[1].id(), LEX_T_FORWARD);
    EXPECT_EQ(names(f.body[1].forwards().varNames), "x,y");
    EXPECT_EQ(f.body[1].forwards().functions.size(), 1u);

    auto catchScope = parse("try { a(); } catch (e) { let z; } finally { b(); }");
    const CScriptTokenDataTry& tryData = catchScope->tokens[0].tryData();
    ASSERT_EQ(tryData.catchClauses.size(), 1u);
    // The exception variable e and the let z of the catch block share one scope, so a single
    // forward token in the clause's head names both.
    EXPECT_EQ(names(tryData.catchClauses[0].head[0].forwards().letNames), "e,z");
    EXPECT_EQ(describe(tryData.finallyBlock), "{ LEX_SKIP b ( ) ; }");
}

// Loops of every form in the table are reduced to one token with four lists. The lists hold what
// differs, and kind tells the forms apart.
TEST(ScriptParserLayout, LoopsAndLabels)
{
    auto labelled = parse("outer: inner: for (;;) {}");
    EXPECT_EQ(describe(labelled->tokens), "outer : inner : LEX_LOOP EOF");
    // Each label takes two tokens, the name and the ':', which puts the loop at index 4. The loop
    // also carries its own copy of the label names, outermost first.
    EXPECT_EQ(labelled->tokens[0].id(), LEX_LOOP_LABEL);
    EXPECT_EQ(labelled->tokens[2].id(), LEX_LOOP_LABEL);
    EXPECT_EQ(labelled->tokens[4].loop().labels, (std::vector<std::string>{"outer", "inner"}));
    // A label in front of a block gets a different id from one in front of a loop.
    auto block = parse("a: { break a; }");
    EXPECT_EQ(block->tokens[0].id(), LEX_LABEL);

    // In the for/in and for/of forms the iteration list holds the object expression, and the
    // condition list holds an assignment that fetches the next value through LEX_T_EXCEPTION_VAR.
    // With let, the init list holds the forward token of the loop's own scope. The ';' of a for
    // header stays in the init list, so for (;;) gives ";" there and an empty condition.
    const struct
    {
        const char* source;
        int id;
        int kind;
        const char* init;
        const char* condition;
        const char* iteration;
        const char* body;
    } cases[] = {
        {"for each (v in o) f(v);", LEX_FOR_IN, 0, "", "v = LEX_T_EXCEPTION_VAR . next ( ) ;", "o",
         "LEX_SKIP f ( v ) ;"},
        {"for (k in o) ;", LEX_FOR_IN, 1, "", "k = LEX_T_EXCEPTION_VAR . next ( ) ;", "o", ";"},
        {"for (var k in o) ;", LEX_FOR_IN, 1, "", "var Destructuring Var = LEX_T_EXCEPTION_VAR . next ( ) ;", "o",
         ";"},
        {"for (let k in o) {}", LEX_FOR_IN, 1, "LEX_T_FORWARD",
         "let Destructuring Var = LEX_T_EXCEPTION_VAR . next ( ) ;", "o", "{ }"},
        {"for (v of a.b) ;", LEX_FOR_IN, 2, "", "v = LEX_T_EXCEPTION_VAR . next ( ) ;", "a . b", ";"},
        {"for (var i = 0, n = 3; i < n; i++) ;", LEX_LOOP, 3,
         "var Destructuring Var = 0 , Destructuring Var = 3 ;", "i < n", "i ++", ";"},
        {"for (;;) {}", LEX_LOOP, 3, ";", "", "", "{ }"},
        {"while (a) b();", LEX_LOOP, 4, "", "a", "", "LEX_SKIP b ( ) ;"},
        {"do { b(); } while (a);", LEX_LOOP, 5, "", "a", "", "{ LEX_SKIP b ( ) ; }"},
    };
    for (const auto& c : cases)
    {
        auto parser = parse(c.source);
        ASSERT_TRUE(parser) << c.source;
        // A var in the loop header is declared in the surrounding scope, whose forward token then
        // comes before the loop. A let is kept inside the loop, which stays at index 0.
        std::size_t at = parser->tokens[0].id() == LEX_T_FORWARD ? 1 : 0;
        const CScriptToken& loopToken = parser->tokens[at];
        ASSERT_EQ(loopToken.id(), c.id) << c.source;
        const CScriptTokenDataLoop& loop = loopToken.loop();
        EXPECT_EQ(loop.kind, c.kind) << c.source;
        EXPECT_EQ(describe(loop.init), c.init) << c.source;
        EXPECT_EQ(describe(loop.condition), c.condition) << c.source;
        EXPECT_EQ(describe(loop.iteration), c.iteration) << c.source;
        EXPECT_EQ(describe(loop.body), c.body) << c.source;
    }
}

// A leading \xA7 makes the parser read a single expression, so '{' opens an object literal and not
// a block. The list has neither LEX_SKIP nor ';'. Anything after the expression is an error, even
// a ';'. The marker takes up one column, which puts the 2 of the first error in column 12.
TEST(ScriptParserLayout, ExpressionMarkerText)
{
    auto json = parse("\xA7{ a : [1, 2] }");
    ASSERT_TRUE(json);
    EXPECT_EQ(describe(json->tokens), "LEX_OBJECT_LITERAL EOF");
    expectErrors({{"\xA7{ a : 1 } 2", SyntaxError, "Got unexpected INT", 1, 12},
                  {"\xA7 1; 2", SyntaxError, "Got unexpected ;", 1, 4}});
}

// The reader keeps a stack of positions, one for each list being read. Pushing a loop body makes
// it the current list, and running off its end returns to the list below. The checks follow that
// stack through both ways of leaving a body: by skip link and token by token.
TEST(ScriptParserReader, Positions)
{
    auto parser = parse("a;");
    ASSERT_TRUE(parser);
    while (parser->token != LEX_EOF)
        parser->consumeToken(parser->token);
    const std::size_t at = parser->positions.back().index;
    // At the end of input, consuming more must neither move the index nor remove the last
    // position.
    for (int i = 0; i < 3; ++i)
        parser->consumeToken(LEX_EOF);
    EXPECT_EQ(parser->positions.size(), 1u);
    EXPECT_EQ(parser->positions.back().index, at);
    // With the end of input as current token, a ';' is not found, but this is answered with false
    // and not with an exception.
    EXPECT_FALSE(parser->expectToken(';'));

    auto loops = parse("while (a) { b; } c;");
    ASSERT_EQ(loops->token, LEX_LOOP);
    // A reference, not a copy: the reader walks the body where it lies in the loop's payload, as
    // the comparison with prevPosition.list further down shows.
    const TOKEN_VECT& body = loops->currentToken().loop().body;
    loops->pushTokenList(body);
    EXPECT_EQ(loops->token, '{');
    EXPECT_EQ(loops->positions.size(), 2u);
    loops->skipTokens(loops->currentToken().intData());  // the block's link ends the list
    EXPECT_EQ(loops->positions.size(), 1u);
    EXPECT_EQ(loops->token, LEX_LOOP);  // where it was when the body was pushed

    // The same body once more, this time one token at a time. Consuming its last token removes the
    // pushed position, so the number of steps equals the size of the body.
    loops->pushTokenList(body);
    std::size_t steps = 0;
    while (loops->positions.size() == 2)
    {
        loops->consumeToken(loops->token);
        ++steps;
    }
    EXPECT_EQ(steps, body.size());
    EXPECT_EQ(loops->token, LEX_LOOP);
    // The previous position still refers to the body's last token, although the current one is
    // already back in the outer list.
    EXPECT_EQ(loops->prevPosition.list, &body);
    EXPECT_EQ(loops->prevPosition.index, body.size() - 1);
    loops->consumeToken(LEX_LOOP);
    EXPECT_EQ(loops->token, LEX_SKIP);
    // The link of LEX_SKIP leads past the whole statement "c;", which leaves the end of input.
    loops->skipTokens(loops->currentToken().intData());
    EXPECT_EQ(loops->token, LEX_EOF);

    try
    {
        // The message checked below names just 'ID' and ',', so this call must pass at the end of
        // input without raising.
        loops->consumeToken(';');
        loops->expectToken(LEX_ID, ',');
        ADD_FAILURE() << "no error";
    }
    catch (CScriptException* e)
    {
        // Exceptions are thrown as pointers, so the handler owns the object and has to delete it.
        EXPECT_EQ(e->message, "Got 'EOF' expected 'ID' or ','");
        EXPECT_EQ(e->fileName, "p.js");
        delete e;
    }
}

// Checks the form in which number and string literals are kept in the token list, and what a
// copied token shares with its source.
TEST(ScriptParserReader, StoredLiterals)
{
    auto parser = parse("1.0; 1e3; 2147483647; 2147483648; 010; 0x10; 1e400; 0x; 1.5; 1e+5; 'a\\x41';");
    ASSERT_TRUE(parser);
    std::vector<const CScriptToken*> literals;
    // Leaves the 11 literals in source order, so the indexes below match their places in the
    // script. The pointers stay valid because the list is not changed afterwards.
    for (const CScriptToken& t : parser->tokens)
        if (t.id() != LEX_SKIP && t.id() != ';' && t.id() != LEX_EOF)
            literals.push_back(&t);
    ASSERT_EQ(literals.size(), 11u);
    // Pairs of literal index and value. A whole number that fits an int is stored as LEX_INT even
    // when written as 1.0 or 1e+5. 2147483647 is the largest such value, and the next number
    // becomes a float.
    const int ints[][2] = {{0, 1}, {1, 1000}, {2, 2147483647}, {4, 8}, {5, 16}, {9, 100000}};
    for (const auto& i : ints)
    {
        EXPECT_EQ(literals[i[0]]->id(), LEX_INT) << i[0];
        EXPECT_EQ(literals[i[0]]->intData(), i[1]) << i[0];
    }
    EXPECT_EQ(literals[3]->id(), LEX_FLOAT);
    EXPECT_EQ(literals[3]->floatData(), 2147483648.0);
    // 1e400 exceeds the range of a double and is stored as the identifier Infinity. 0x without
    // digits becomes NaN.
    EXPECT_EQ(literals[6]->id(), LEX_ID);
    EXPECT_EQ(literals[6]->string().text, "Infinity");
    EXPECT_EQ(literals[7]->id(), LEX_FLOAT);
    EXPECT_TRUE(std::isnan(literals[7]->floatData()));
    EXPECT_EQ(literals[8]->floatData(), 1.5);
    EXPECT_EQ(literals[10]->string().text, "aA");
    EXPECT_EQ(literals[0]->line, 0);
    // Stored positions count from 0: "1.0; " takes columns 0 to 4, so 1e3 starts at 5.
    EXPECT_EQ(literals[1]->column, 5);

    // A float token owns its double; an identifier token shares its text.
    CScriptToken copy = *literals[8];
    copy.setFloatData(2.5);
    EXPECT_EQ(literals[8]->floatData(), 1.5);
    // Other holders may exist, so the test compares against this count and not against a fixed
    // number. The inner scope destroys the copy before the final check.
    const int before = literals[6]->tokenData()->refs();
    {
        CScriptToken shared = *literals[6];
        EXPECT_EQ(&shared.string(), &literals[6]->string());
        EXPECT_EQ(literals[6]->tokenData()->refs(), before + 1);
    }
    EXPECT_EQ(literals[6]->tokenData()->refs(), before);
}

// Runs `body` on a thread with a stack of `stackSize` bytes.
void onThreadWithStack(std::size_t stackSize, void (*body)())
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackSize);
    pthread_t thread;
    // The start routine takes a void*, so the function pointer is passed through one and cast back
    // in the thread. For this reason body has to be a plain function or a lambda without captures.
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* f) -> void* {
                      reinterpret_cast<void (*)()>(f)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(body)),
              0);
    pthread_attr_destroy(&attributes);
    // Waiting here lets the checks made on the thread be recorded before the calling test ends.
    pthread_join(thread, nullptr);
}

std::string repeat(const std::string& piece, int times)
{
    std::string text;
    // Avoids repeated growth: "(function(){" 10000 times is 120,000 bytes.
    text.reserve(piece.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Takes no arguments so that it can be called directly or handed to onThreadWithStack. Each source
// drives a different recursive path, such as groups, blocks, functions, chained assignments,
// conditionals, nested statements and patterns. The brackets are never closed, so the nesting
// limit has to act before the missing ends are noticed.
void expectTooMuchRecursion()
{
    const std::string sources[] = {
        repeat("(", 100000),
        repeat("[", 100000),
        repeat("{", 10000),
        repeat("(function(){", 10000),
        "x = " + repeat("a = ", 100000) + "1",
        repeat("a ? ", 100000),
        repeat("if (a) ", 100000),
        "var " + repeat("[", 100000),
    };
    for (const std::string& source : sources)
    {
        std::unique_ptr<CScriptException> e = parseError(source);
        // The sources run to hundreds of thousands of characters, so a failure prints only the
        // first 20.
        ASSERT_TRUE(e) << source.substr(0, 20);
        EXPECT_EQ(e->message, "too much recursion") << source.substr(0, 20);
        EXPECT_EQ(e->errorType, SyntaxError);
    }
}

TEST(ScriptParserNesting, DeepNestingRaisesAnError)
{
    expectTooMuchRecursion();
}

// With 512 KiB of stack the limit must still act in time, because a real stack overflow would end
// the process and not fail a check.
TEST(ScriptParserNesting, DeepNestingOnASmallStack)
{
    onThreadWithStack(512 * 1024, expectTooMuchRecursion);
}

// The counterpart to the limit: 100 levels must parse on the normal stack, so the limit cannot
// simply be set very low.
TEST(ScriptParserNesting, ModerateNestingParses)
{
    const std::string sources[] = {
        repeat("(", 100) + "1" + repeat(")", 100),
        repeat("[", 100) + repeat("]", 100),
        repeat("{", 100) + repeat("}", 100),
        repeat("(function(){", 100) + repeat("})", 100),
        repeat("a = ", 100) + "1",
    };
    for (const std::string& source : sources)
        EXPECT_TRUE(parse(source));
    // A small stack still takes ordinary nesting.
    onThreadWithStack(512 * 1024, [] { EXPECT_TRUE(parse(repeat("(function(){", 10) + repeat("})", 10))); });
}

// A skip link lets the reader jump over a construct without reading it, so it must land on the
// token right after it. An empty result from the checker means that no wrong link was found.
TEST(ScriptParserSkipLinks, LinksLandAfterTheirConstructs)
{
    for (const std::string& source : scripttest::corpus())
    {
        auto parser = parse(source);
        ASSERT_TRUE(parser) << source;
        for (const std::string& problem : scripttest::checkSkipLinks(parser->tokens))
            ADD_FAILURE() << source << "\n  " << problem;
    }
}

// Tests the checker itself: each link is shifted by one in both directions, and the checker has to
// object. Without this, a checker that finds nothing would let the corpus test pass.
TEST(ScriptParserSkipLinks, CheckerFindsWrongLinks)
{
    auto parser = parse("if (a) { b(); } c();");
    ASSERT_TRUE(parser);
    // The list has to be free of problems at the start, or the later reports would not prove that
    // the changed link caused them.
    ASSERT_TRUE(scripttest::checkSkipLinks(parser->tokens).empty());
    for (std::size_t i = 0; i < parser->tokens.size(); ++i)
    {
        const int link = parser->tokens[i].intData();
        // Skips tokens that have a payload or no link. The script contains no integer literal,
        // whose intData would be a value and not a link.
        if (link <= 0 || CScriptToken::hasTokenData(parser->tokens[i].id()))
            continue;
        for (int wrong : {link - 1, link + 1})
        {
            parser->tokens[i].setIntData(wrong);
            EXPECT_FALSE(scripttest::checkSkipLinks(parser->tokens).empty())
                << "token " << i << " link " << wrong << " in " << describe(parser->tokens);
        }
        // Restores the link, so that just one is wrong at any time.
        parser->tokens[i].setIntData(link);
    }
}
} // namespace
