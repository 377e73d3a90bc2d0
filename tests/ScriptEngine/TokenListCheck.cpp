/*
 * Turns script source into token lists for tests, prints such lists as text and verifies the jump
 * distances stored in them. A distance counts tokens from its own token and stays within its own
 * list, so lists nested in a token's payload are checked separately. checkSkipLinks starts a
 * Checker on the top list; for each token it first tests the distance and then walks into the
 * payload, adding every finding to one shared vector. A path string grows along the way and tells
 * where a finding lies. The corpus supplies sources to run through these steps.
 */
#include "TokenListCheck.h"

#include "ScriptEngine/CScriptException.h"

#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptTokenizer.h"
#include "ScriptEngine/ScriptVar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace scripttest
{
std::unique_ptr<CScriptTokenParser> parse(const std::string& source, const char* fileName)
{
    try
    {
        // The constructor does the parsing, so a syntax error surfaces here and not in a later
        // call.
        return std::make_unique<CScriptTokenParser>(source.c_str(), fileName);
    }
    catch (CScriptException* e)
    {
        // ADD_FAILURE does not stop the test, so the caller continues and must check for null
        // before using the parser.
        ADD_FAILURE() << "cannot read:\n" << source << "\n" << e->toString();
        // Script exceptions are thrown as pointers, so the handler owns the object and has to
        // delete it.
        delete e;
        return nullptr;
    }
}

std::unique_ptr<CScriptException> parseError(const std::string& source, const char* fileName)
{
    try
    {
        CScriptTokenParser parser(source.c_str(), fileName);
    }
    catch (CScriptException* e)
    {
        // The caller takes over the thrown object; the parser itself has already been destroyed by
        // unwinding, or was never completed.
        return std::unique_ptr<CScriptException>(e);
    }
    return nullptr;
}

std::string describe(const TOKEN_VECT& list)
{
    std::string text;
    for (const CScriptToken& t : list)
    {
        if (!text.empty())
            text += ' ';
        const int id = t.id();
        // The range test relies on the order of the token constants: everything from LEX_ID to
        // LEX_LOOP_LABEL is read as carrying text. Only strings get quotes, so the string "a" and
        // the name a stay distinguishable in the output.
        if (id >= LEX_ID && id <= LEX_LOOP_LABEL)
            text += id == LEX_STRING ? '"' + t.string().text + '"' : t.string().text;
        else if (id == LEX_INT)
            text += std::to_string(t.intData());
        else if (id == LEX_FLOAT)
            text += numberToText(CScriptNumber(t.floatData()), 10);
        else
            text += tokenToText(id);
    }
    return text;
}

namespace
{
bool isOpen(int id)
{
    return id == '(' || id == '[' || id == '{';
}

bool isClose(int id)
{
    return id == ')' || id == ']' || id == '}';
}

// Brackets of [from, to) never close more than they opened and end balanced.
bool balanced(const TOKEN_VECT& list, std::size_t from, std::size_t to)
{
    // The depth is tested at each closing bracket and not just at the end: ") (" sums to 0 but
    // fails at its first token. An empty range counts as balanced. The caller must keep the end
    // within the list, as the indexing is unchecked.
    int depth = 0;
    for (std::size_t k = from; k < to; ++k)
    {
        if (isOpen(list[k].id()))
            ++depth;
        else if (isClose(list[k].id()) && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Index of the bracket that closes the one at `open`, or npos.
std::size_t matching(const TOKEN_VECT& list, std::size_t open)
{
    // Counting starts on the opening bracket itself, which raises the depth to 1. For "( a ( b )
    // )" with the first bracket at 0 the depth goes 1, 2, 1, 0 and the result is 5.
    int depth = 0;
    for (std::size_t k = open; k < list.size(); ++k)
    {
        if (isOpen(list[k].id()))
            ++depth;
        else if (isClose(list[k].id()) && --depth == 0)
            return k;
    }
    // An unclosed bracket yields a value that no link within the list can equal, so the caller's
    // comparison fails and the problem is reported.
    return std::string::npos;
}

// Loops, try statements and functions are single tokens that hold their whole statement in the
// payload, so such a token can be the last one of a statement without a ";" after it. The function
// test depends on the order of the constants.
bool endsStatement(int id)
{
    return id == ';' || id == '}' || id == LEX_LOOP || id == LEX_FOR_IN || id == LEX_TRY_STATEMENT ||
           (id >= LEX_FUNCTION_STATEMENT && id <= LEX_FUNCTION_EXPRESSION);
}

// A wrong link is recorded and the walk goes on, so one run reports them all. The findings are
// never cleared, which is why each top-level check uses a new object.
class Checker
{
public:
    std::vector<std::string> problems;

    // `inHead`: a loop's init or condition, where declarations end before "in" or ";".
    void check(const TOKEN_VECT& list, const std::string& where, bool inHead)
    {
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            checkToken(list, i, where, inHead);
            // The index joins the path before the payload is entered, so the first token inside
            // the body of the fourth top-level token is reached as "top/3.body/0".
            descend(list[i], where + "/" + std::to_string(i));
        }
    }

private:
    void fail(const std::string& where, std::size_t i, const TOKEN_VECT& list, const std::string& why)
    {
        // The message shows the token, its distance and the whole list as text, so a finding can
        // be understood without running the parser again.
        std::ostringstream line;
        line << where << " token " << i << " '" << tokenToText(list[i].id()) << "' link " << list[i].intData()
             << ": " << why << " in [" << describe(list) << "]";
        problems.push_back(line.str());
    }

    void checkToken(const TOKEN_VECT& list, std::size_t i, const std::string& where, bool inHead)
    {
        const int id = list[i].id();
        // In these tokens the data is text, a payload or a numeric value, so it must not be read
        // as a distance.
        if (CScriptToken::hasTokenData(id) || id == LEX_INT || id == LEX_FLOAT)
            return;
        const int n = list[i].intData();
        // A negative distance wraps around in this unsigned sum, so the value may be used only
        // after the range test further down has passed.
        const std::size_t end = i + static_cast<std::size_t>(n);  // the token after the construct
        // These tokens must carry a distance. For the rest a number other than 0 is itself an
        // error, because nothing should have been stored there.
        const bool linked = id == LEX_SKIP || id == LEX_R_BREAK || id == LEX_R_CONTINUE || id == LEX_R_RETURN ||
                            id == LEX_R_THROW || id == LEX_R_VAR || id == LEX_R_CONST || id == LEX_R_LET ||
                            id == LEX_R_WITH || id == LEX_R_SWITCH || id == LEX_R_IF || id == LEX_R_ELSE ||
                            id == LEX_R_CASE || id == LEX_R_DEFAULT || id == '{' || id == '(' || id == '[' ||
                            id == '?' || id == LEX_ANDAND || id == LEX_OROR || id == LEX_R_NEW;
        // The colon is handled before the general test because 0 is valid for it, as on a label.
        // The range is then empty and counts as balanced.
        if (id == ':')
        {
            // A label's ":" carries nothing; a conditional's or a clause's covers its part.
            if (n < 0 || i + static_cast<std::size_t>(n) > list.size() ||
                !balanced(list, i + 1, i + static_cast<std::size_t>(n)))
                fail(where, i, list, "branch or clause not balanced");
            return;
        }
        if (!linked)
        {
            if (n != 0)
                fail(where, i, list, "a link on a token that carries none");
            return;
        }
        // The parentheses of if, switch, with and let heads and of the loop step carry no link.
        if (id == '(' && n == 0 && i > 0 &&
            (list[i - 1].id() == LEX_R_IF || list[i - 1].id() == LEX_R_SWITCH || list[i - 1].id() == LEX_R_WITH ||
             list[i - 1].id() == LEX_R_LET ||
             (i >= 3 && list[i - 3].id() == LEX_T_EXCEPTION_VAR)))
            return;
        // A distance must move forward by at least one token. Landing exactly on the list size is
        // allowed, since a construct may be the last thing in its list.
        if (n <= 0 || end > list.size())
        {
            fail(where, i, list, "outside its list");
            return;
        }
        switch (id)
        {
        case '{':
        case '(':
        case '[':
            // For "( a ) ;" with the bracket at 0 the distance is 3: it lands on the ";", and the
            // token before that is the closing bracket at 2.
            if (matching(list, i) != end - 1)
                fail(where, i, list, "does not land after the matching bracket");
            return;
        case '?':
            // This link lands on the ":" itself and not after it, so a token must still exist at
            // the target. In "a ? b : c" the "?" at 1 has distance 2 and reaches the ":" at 3.
            if (end >= list.size() || list[end].id() != ':' || !balanced(list, i + 1, end))
                fail(where, i, list, "does not land on its ':'");
            else if (!balanced(list, end + 1, end + 1 + static_cast<std::size_t>(list[end].intData())))
                fail(where, end, list, "else-branch not balanced");
            return;
        case LEX_ANDAND:
        case LEX_OROR:
        case LEX_R_NEW:
        case LEX_R_LET:  // a let expression ends with its expression
            // A distance of 1 would leave the operand empty, so it is rejected even though an
            // empty range is balanced.
            if (!balanced(list, i + 1, end) || end == i + 1)
                fail(where, i, list, "operand range not balanced");
            return;
        case LEX_R_SWITCH:
            if (list[end - 1].id() != '}' || !balanced(list, i + 1, end))
                fail(where, i, list, "does not land after the switch body");
            return;
        case LEX_R_CASE:
        case LEX_R_DEFAULT:
            // A clause jumps to the closing brace of the switch and not past it, nor to the next
            // clause.
            if (end >= list.size() || list[end].id() != '}')
                fail(where, i, list, "does not reach the switch's '}'");
            return;
        case LEX_R_IF:
        case LEX_R_ELSE:
        case LEX_R_WITH:
            // Balance alone would accept a link that stops in the middle of a statement, so the
            // last covered token must also be one that can end a statement.
            if (!endsStatement(list[end - 1].id()) || !balanced(list, i + 1, end))
                fail(where, i, list, "does not land after its statement");
            return;
        case LEX_SKIP:
            // Before an expression statement, a case expression or a then-branch.
            if (!balanced(list, i + 1, end))
                fail(where, i, list, "range not balanced");
            else if (list[end - 1].id() != ';' && (end >= list.size() || list[end].id() != ':') &&
                     !endsStatement(list[end - 1].id()))
                fail(where, i, list, "does not land after a statement");
            return;
        default:
            // break, continue, return, throw, var, const, let: up to and including ";".
            if (!balanced(list, i + 1, end))
                fail(where, i, list, "range not balanced");
            else if (!inHead && !endsStatement(list[end - 1].id()))
                fail(where, i, list, "does not land after its ';'");
            return;
        }
    }

    void descend(const CScriptToken& t, const std::string& where)
    {
        const int id = t.id();
        // Each list of a loop has its own indices and is checked from 0. Only the body holds full
        // statements; the three head parts may end without a ";".
        if (id == LEX_LOOP || id == LEX_FOR_IN)
        {
            const CScriptTokenDataLoop& loop = t.loop();
            check(loop.init, where + ".init", true);
            check(loop.condition, where + ".condition", true);
            check(loop.iteration, where + ".iteration", true);
            check(loop.body, where + ".body", false);
        }
        else if (id >= LEX_FUNCTION_STATEMENT && id <= LEX_SETTER)
            check(t.fnc().body, where + ".body", false);
        else if (id == LEX_TRY_STATEMENT)
        {
            const CScriptTokenDataTry& data = t.tryData();
            check(data.tryBlock, where + ".try", false);
            // A clause head may hold a pattern or a guard, which has no closing ";", so it is
            // checked as a head, while its block is held to the statement rules.
            for (const auto& clause : data.catchClauses)
            {
                check(clause.head, where + ".head", true);
                check(clause.block, where + ".catch", false);
            }
            // Without a finally part the list is empty, and checking an empty list reports
            // nothing.
            check(data.finallyBlock, where + ".finally", false);
        }
        else if (id == LEX_OBJECT_LITERAL)
        {
            // Element values are expressions without a ";", so they are checked under the looser
            // head rule. The key in the path names the property at fault.
            for (const auto& element : t.objectLiteral().elements)
                check(element.value, where + "." + element.key, true);
        }
        else if (id == LEX_T_FORWARD)
        {
            // Hoisted functions are stored as single tokens and not as a list with distances, so
            // only their payloads are walked.
            for (const CScriptToken& function : t.forwards().functions)
                descend(function, where + ".hoisted");
        }
    }
};
} // namespace

std::vector<std::string> checkSkipLinks(const TOKEN_VECT& list)
{
    Checker checker;
    checker.check(list, "top", false);
    return checker.problems;
}
const std::vector<std::string>& corpus()
{
    // The list is built on the first call and lives until the program ends, so the returned
    // reference stays valid. Double backslashes reach the script as escape sequences for its own
    // tokenizer, while a single "\n" is a real line break in the source.
    static const std::vector<std::string> scripts = {
    "var a = 1, b; const c = 2; let d = a ? b : c;",
    "if (a) b(); else if (c) d(); else { e(); }",
    "if (a) { b(); } c();",
    "while (a && b || c && d) { if (x) break; else continue; }",
    "do { a++; } while (a < 10); b();",
    "for (var i = 0; i < 10; i++) { if (i) continue; }",
    "for (k in o) f(k); for each (v in o) g(v); for (v of o) h(v);",
    "for (let i = 0; i < 2; i++) { let j = i; }",
    "outer: for (;;) { inner: while (1) { break outer; } }",
    "lbl: { x(); break lbl; }",
    "switch (a) { case 1: b(); break; case f(2): { c(); } default: d(); }",
    "switch (a) { }",
    "try { a(); } catch (e if e > 1) { b(); } catch (e) { c(); } finally { d(); }",
    "with (o) { a = b; }",
    "function f(a, b) { return a + b * (c - d) / e[f(1)]; } f(1, 2);",
    "var g = function (x) x * 2;\nvar h = function named() { yield 1; };",
    "let (x = 1, y = 2) { z = x + y; } w = let (q = 3) q * 2;",
    "throw new Error('x' + 1);",
    "a = new Foo(1).bar(2); b = new Foo; c = !typeof void delete -a.b;",
    "x = a ? b ? c : d : e ? f : g;",
    "o = { a: 1, 'b': [2, 3], c: { d: 4 }, get e() { return 5; }, set e(v) {} };",
    "[a, b] = [b, a]; ({ x, y } = point); var [p, , q] = arr, { r, s: t } = obj;",
    "function gen() { var x = yield 1; yield; }",
    "a.default = a.new; a.b.c[d][e](f)(g);",
    "x = (1, 2, (3, 4)); y = [[1], [[2]]];",
    "if (a) function g() {} else let (b = 1) c(b);",
    "for (var i in o) { for (var j = 0, k = 1; ; ) { break; } }",
    "a: { b: c(); }",
    "label: do x(); while (y);",
    "for (var [k, v] in o) f(k, v); for (let { a, b } of list) g(a, b);",
    "switch (x) { case 1: case 2: y(); default: }",
    "try { a(); } catch ([e, f]) { b(e); }",
    "var o = { get x() { return this._x; }, set x(v) { this._x = v; }, 'quoted key': 1, 2: 3, 0.5: 4 };",
    "var n = [0x1F, 010, 1e21, 1e-7, 0.1, 2147483648, 1e400, -0, 'esc\\x41\\n\\t\\\\'];",
    "x = a in b; y = a instanceof B; z = !a == !b; w = ~a ^ b | c & d << 2 >> 1 >>> 3;",
    "a += 1; a -= 1; a *= 2; a /= 2; a %= 2; a <<= 1; a >>= 1; a >>>= 1; a &= 1; a |= 1; a ^= 1;",
    "if (a) { } else { }",
    "function outer() { function inner() { return function () { return 1; }; } return inner; }",
    };
    return scripts;
}
} // namespace scripttest
