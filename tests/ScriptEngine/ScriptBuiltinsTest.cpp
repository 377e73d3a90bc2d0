// The engine's built-in natives: constructors, Iterator, the Function
// constructor with call, apply and bind, eval, require and the number
// functions.

#include "ScriptTestEngine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// A folder of its own below the system's temporary folder, removed afterwards.
class TemporaryFolder
{
public:
    // mkdtemp replaces the six X in place, so the pattern must be a writable array and not a
    // string literal.
    TemporaryFolder()
    {
        char pattern[] = "/tmp/script-builtins-XXXXXX";
        path = mkdtemp(pattern);
    }
    // The recursive removal also takes what a test makes in the folder by itself, such as the fifo
    // below.
    ~TemporaryFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string file(const std::string& name, const std::string& contents) const
    {
        const std::string name_ = path + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the contents are
        // on disk before the path is handed out.
        std::ofstream(name_, std::ios::binary) << contents;
        return name_;
    }
    std::string path;
};

}  // namespace

// With new, a single number sets the length, and a fraction, a negative number, NaN or Infinity is
// a RangeError. A single string such as '3', or a number given without new, becomes the one
// element instead. In the row that gives "122" the elements 1 and 2 are followed by the length 2.
TEST(ScriptBuiltinsConstructors, Table)
{
    ScriptTestEngine::checkRows({
        {"Object()", "undefined"},
        {"Object(null)", "null"},
        {"var o = Object(5); typeof o + (o instanceof Number) + (o + 1)", "objecttrue6"},
        {"new Array(3).length", "3"},
        {"var a = new Array(0); a.length + ',' + (0 in a)", "0,false"},
        {"new Array(2.5)", "RangeError: invalid array length"},
        {"new Array(-1)", "RangeError: invalid array length"},
        {"new Array(NaN)", "RangeError: invalid array length"},
        {"new Array(Infinity)", "RangeError: invalid array length"},
        {"var a = new Array('3'); a.length + typeof a[0]", "1string"},
        {"var a = new Array(1, 2); '' + a[0] + a[1] + a.length", "122"},
        {"var a = Array(3); a.length + ',' + a[0]", "1,3"},
        {"[] instanceof Array", "true"},
        {"'[' + String() + ']'", "[]"},
        {"String(12) + String({toString: function() { return 'o'; }})", "12o"},
        {"Number() === 0", "true"},
        {"Number('0x10')", "16"},
        {"Boolean()", "false"},
        {"Boolean('x')", "true"},
        {"var n = new Number(4); typeof n + (n + 1) + (n instanceof Number)", "object5true"},
        {"typeof new String('s') + typeof new Boolean(true)", "objectobject"},
        {"Iterator()", "TypeError: missing argument 0 when calling function Iterator"},
        {"var s = ''; for (var p in Iterator({a: 1, b: 2})) s += p[0] + p[1] + ';'; s", "a1;b2;"},
        {"var s = ''; for (var k in Iterator({a: 1, b: 2}, true)) s += k; s", "ab"},
        {"var it = Iterator({a: 1}); Iterator(it) === it", "true"},
        {"function g() { yield 1; } var x = g(); Iterator(x) === x", "true"},
        {"Number.MAX_VALUE > 1e308", "true"},
    });
}

TEST(ScriptBuiltinsFunctions, Table)
{
    ScriptTestEngine::checkRows({
        {"var f = Function('a', 'b', 'return a + b'); f(2, 3) + ',' + f.length", "5,2"},
        {"Function('return 7')()", "7"},
        {"Function()()", "undefined"},
        {"function f() { return this; } f.call(null) === null", "true"},
        {"function f(a, b) { return a + b; } f.call(null, 1, 2)", "3"},
        {"var x = 'root'; function f() { return this.x; } f.apply(null) + f.bind(null)()", "rootroot"},
        {"function f() { return arguments.length; } var o = {}; f.apply(o, undefined)", "0"},
        {"function f(a, b) { return a + ',' + typeof b; } f.apply({}, {length: 2, 0: 'x'})", "x,undefined"},
        {"function f(a, b) { return a + b; } f.apply(null, [1, 2])", "3"},
        {"function f() {} f.apply({}, 5)",
         "TypeError: second argument to Function.prototype.apply must be an array or an array like object"},
        {"function f() {} var p = {length: 1}; var q = {}; q.__proto__ = p; f.apply({}, q)",
         "TypeError: second argument to Function.prototype.apply must be an array or an array like object"},
        {"function f() {} f.apply({}, {length: 2000000000})",
         "RangeError: too many arguments to Function.prototype.apply"},
        {"var o = {bind: Function.prototype.bind}; o.bind()",
         "TypeError: Function.prototype.bind called on incompatible Object"},
        {"var o = {call: Function.prototype.call}; o.call()",
         "TypeError: Function.prototype.call called on incompatible Object"},
        {"(function(a,b){ return this.x + a + b; }).bind({x:1}, 2)(3)", "6"},
        {"function f() { return f.call(null); } try { f(); } catch (e) { e.message }", "too much recursion"},
        {"function g() { return g.apply(null, []); } try { g(); } catch (e) { e.message }", "too much recursion"},
    });
    ScriptTestEngine script;
    // The script's own catch would have given 'caught'. The expected text shows that a syntax
    // error of the Function constructor passes it and reaches the host. Twelve characters are just
    // the length of "SyntaxError:", so the rest of the message is left open.
    const std::string text = script.run("try { Function('return +'); } catch (e) { 'caught'; }");
    EXPECT_EQ(text.substr(0, 12), "SyntaxError:") << text;
    EXPECT_EQ(script.run("function f() { return f.call(null); } f()"), "Error: too much recursion");
}

// Arguments left out give an empty message and file name and -1 for line and column, while an
// explicit undefined becomes the text "undefined". The column 'x' in the last row is not a number,
// counts as 0 and shows as 1.
TEST(ScriptBuiltinsErrors, ConstructorArguments)
{
    ScriptTestEngine::checkRows({
        {"var e = Error(); '[' + e.message + '|' + e.fileName + '|' + e.lineNumber + '|' + e.column + ']'",
         "[||-1|-1]"},
        {"Error(undefined).message", "undefined"},
        // The properties hold 1-based numbers: line 3.9 is the 0-based line 3.
        {"var e = new TypeError('m', 'f', 3.9, 'x'); e.lineNumber + ',' + e.column + ',' + e", "4,1,TypeError: m at Line:4 Column:1 in f"},
    });
}

// Variables declared by eval land in the scope of the calling function: f sees w as 5, while the
// root object has no w. Inside a try, a syntax error or a thrown value of the evaluated text can
// be caught by the caller. Without one, the thrown 7 reaches the host wrapped in an Error.
TEST(ScriptBuiltinsEval, Table)
{
    ScriptTestEngine::checkRows({
        {"eval('1;;2')", "2"},
        {"eval('var z = 4'); z", "4"},
        {"function f() { eval('var w = 5'); return w; } f() + ',' + this.w", "5,undefined"},
        {"try { eval('1 +'); } catch (e) { e.name + ',' + e.fileName }", "SyntaxError,eval"},
        {"try { eval('throw 7'); 'missed'; } catch (e) { 'caught ' + e }", "caught 7"},
        {"eval('throw 7')", "Error: uncaught exception: '7'"},
        {"typeof eval('')", "undefined"},
    });
    ScriptTestEngine script;
    EXPECT_EQ(script.run("eval('1 +')").substr(0, 12), "SyntaxError:");
    // The same engine must still run a script after the failed eval.
    EXPECT_EQ(script.run("1"), "1");
}

TEST(ScriptBuiltinsRequire, FilesAndHooks)
{
    TemporaryFolder folder;
    const std::string code = folder.file("code.js", "var fromFile = 2;\nfromFile * 21");
    const std::string failing = folder.file("failing.js", "\n  undefinedName");
    ScriptTestEngine script;
    // The value of require is that of the file's last expression, 2 * 21 = 42, and fromFile stays
    // visible to the caller, so the sum is 42 + 2 = 44.
    EXPECT_EQ(script.run("require('" + code + "') + fromFile"), "44");
    EXPECT_EQ(script.run("try { require('" + failing + "'); } catch (e) { e.fileName + ':' + e.lineNumber }"),
              "eval:2");
    struct stat status;
    // The expected error 2 (no such file) holds only while the working directory has no x.js, so
    // this is checked first.
    ASSERT_NE(stat("x.js", &status), 0);
    EXPECT_EQ(script.run("require('x.js')"), "Error: can't read \"x.js\" (Error=2)");

    // Nothing that is not a regular file below the limit is read.
    const std::string fifo = folder.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = folder.file("large.js", "");
    // Extends the empty file to one byte above the limit without writing any data.
    ASSERT_EQ(truncate(large.c_str(), CTinyJS::kMaxRequireSize + 1), 0);
    struct Row
    {
        std::string path;
        int error;
    };
    // A fifo without a writer would block an ordinary open for reading, and /dev/zero never ends,
    // so both have to be refused by their file type before any reading.
    const std::vector<Row> rows = {{folder.path, EISDIR}, {fifo, EINVAL}, {"/dev/zero", EINVAL}, {large, EFBIG}};
    for (const Row& row : rows)
    {
        ScriptTestEngine::runGuarded([&row]() {
            ScriptTestEngine guarded;
            EXPECT_EQ(guarded.run("require('" + row.path + "')"),
                      "Error: can't read \"" + row.path + "\" (Error=" + std::to_string(row.error) + ")");
        });
    }

    // A hook that returns 0 has filled in the source text to run. The file x.js still does not
    // exist, so "hooked 1" can come only from the hook. Any other return value, such as the 5
    // below, appears as the error number in the message.
    script.engine.fileReader = [](const std::string&, std::string& text) {
        text = "'hooked ' + 1";
        return 0;
    };
    EXPECT_EQ(script.run("require('x.js')"), "hooked 1");
    script.engine.fileReader = [](const std::string&, std::string&) { return 5; };
    EXPECT_EQ(script.run("require('x.js')"), "Error: can't read \"x.js\" (Error=5)");
}

// Without a radix, the leading zero makes '017' octal, 8 + 7 = 15, while radix 16 gives 16 + 7 =
// 23. The radixes 1 and 37 lie just outside 2 to 36 and give NaN. Dividing 1 by the result is what
// tells -0 from 0.
TEST(ScriptBuiltinsNumbers, Table)
{
    ScriptTestEngine::checkRows({
        {"isNaN()", "true"},
        {"isNaN('x') + ',' + isNaN('1')", "true,false"},
        {"isFinite('12')", "true"},
        {"isFinite('x')", "false"},
        {"isFinite(1 / 0)", "false"},
        {"1 / parseInt('  -0')", "-Infinity"},
        {"parseInt('0x1f')", "31"},
        {"parseInt('017')", "15"},
        {"parseInt('017', 10)", "17"},
        {"parseInt('017', 16)", "23"},
        {"parseInt('12', 1) + ',' + parseInt('12', 37)", "NaN,NaN"},
        {"parseInt('') + ',' + parseInt('-')", "NaN,NaN"},
        {"parseInt('3abc')", "3"},
        {"parseInt('99999999999')", "99999999999"},
        {"parseFloat('  -Infinityx')", "-Infinity"},
        {"parseFloat('1e3')", "1000"},
        {"parseFloat('.5')", "0.5"},
        {"parseFloat('--5')", "5"},
        {"parseFloat('abc') + ',' + parseFloat('')", "NaN,NaN"},
    });
    ScriptTestEngine script;
    // The texts in the table can't show how a number is stored, so the kind is read from the value
    // itself. 99999999999 is above 2147483647, the largest 32-bit integer, and must be a double,
    // while '1e3' is whole and must come back as an integer.
    CScriptVarPointer<CScriptVarNumber> large(script.value("parseInt('99999999999')"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->getNumber().getKind(), CScriptNumber::DOUBLE);
    CScriptVarPointer<CScriptVarNumber> thousand(script.value("parseFloat('1e3')"));
    ASSERT_TRUE(thousand);
    EXPECT_EQ(thousand->getNumber().getKind(), CScriptNumber::INT);
}
