// Error objects: their properties, text forms and exception records, the
// Error constructors, and raising runtime errors with and without a try.

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The name has to exist in the root scope, since the entry is dereferenced at once. The tests use
// it for the built-in constructors.
CScriptVarFunctionPtr global(CTinyJS& engine, const std::string& name)
{
    return CScriptVarFunctionPtr(engine.rootScope->findChild(name)->value);
}

}  // namespace

TEST(ScriptErrors, PositionsAndTexts)
{
    CTinyJS engine;
    // Positions are passed counting from zero and shown counting from one: 2 and 7 become 3 and 8
    // in the properties and texts, while the exception record keeps 2 and 7.
    CScriptVarPtr error = newErrorVar(&engine, RangeError, "out", "a.js", 2, 7);
    EXPECT_EQ(error->findChild("lineNumber")->value->toText(), "3");
    EXPECT_EQ(error->findChild("column")->value->toText(), "8");
    EXPECT_EQ(error->toText(), "RangeError: out at Line:3 Column:8 in a.js");
    // toException returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<CScriptException> exception(CScriptVarPointer<CScriptVarError>(error)->toException());
    EXPECT_EQ(exception->errorType, RangeError);
    EXPECT_EQ(exception->lineNumber, 2);
    EXPECT_EQ(exception->column, 7);
    EXPECT_EQ(exception->toString(), "RangeError: out at Line:3 Column:8 in a.js");

    // Without line and column neither is shown; the defaults come from Error.prototype.
    CScriptVarPtr bare = newErrorVar(&engine, TypeError, "m", "", -1, -1);
    EXPECT_EQ(bare->toText(), "TypeError: m");
    EXPECT_FALSE(bare->findChild("lineNumber"));
    std::unique_ptr<CScriptException> bareException(CScriptVarPointer<CScriptVarError>(bare)->toException());
    EXPECT_EQ(bareException->toString(), "TypeError: m");
    // Even an empty message keeps the colon and the space after the name.
    EXPECT_EQ(newErrorVar(&engine, Error, "", "", -1, -1)->toText(), "Error: ");
}

TEST(ScriptErrors, NameDecidesTheType)
{
    CTinyJS engine;
    struct Row
    {
        const char* name;
        int type;
    };
    // The match is exact, including case: "rangeerror" and unknown or empty names fall back to
    // Error.
    const std::vector<Row> rows = {{"RangeError", RangeError}, {"TypeError", TypeError}, {"Error", Error},
                                   {"rangeerror", Error},      {"Other", Error},         {"", Error}};
    for (const Row& row : rows)
    {
        CScriptResult execute;
        CScriptVarPtr error = engine.callFunction(execute, global(engine, "Error"),
                                                  {newStringVar(&engine, "m")}, engine.undefinedValue);
        // The object was made by the Error constructor and is renamed only afterwards, so the type
        // has to be worked out from the name property at conversion, not remembered from creation.
        error->addChildOrReplace("name", newStringVar(&engine, row.name));
        std::unique_ptr<CScriptException> exception(CScriptVarPointer<CScriptVarError>(error)->toException());
        EXPECT_EQ(exception->errorType, row.type) << row.name;
        EXPECT_EQ(exception->message, "m");
    }
}

TEST(ScriptErrors, Constructors)
{
    CTinyJS engine;
    const CScriptVarPtr undefined = engine.undefinedValue;
    struct Row
    {
        const char* constructor;
        std::vector<CScriptVarPtr> arguments;
        std::string text;
    };
    const std::vector<Row> rows = {
        {"Error", {}, "Error: "},
        {"TypeError", {newStringVar(&engine, "m")}, "TypeError: m"},
        {"SyntaxError",
         {newStringVar(&engine, "m"), newStringVar(&engine, "f.js"), newNumberVar(&engine, CScriptNumber(3.9)),
          newNumberVar(&engine, CScriptNumber(4))},
         "SyntaxError: m at Line:4 Column:5 in f.js"},
        {"EvalError", {undefined, undefined}, "EvalError: undefined in undefined"},
        {"ReferenceError", {newStringVar(&engine, "r"), newStringVar(&engine, ""), undefined},
         "ReferenceError: r at Line:1"},
    };
    for (const Row& row : rows)
    {
        CScriptResult execute;
        CScriptVarPtr error = engine.callFunction(execute, global(engine, row.constructor), row.arguments,
                                                  engine.undefinedValue);
        EXPECT_TRUE(error->isError());
        EXPECT_EQ(error->toText(), row.text) << row.constructor;
    }
    // The kinds inherit the defaults of Error.prototype.
    EXPECT_EQ(engine.errorProtos[RangeError]->findChildWithPrototypeChain("fileName")->value,
              engine.errorProtos[Error]->findChild("fileName")->value);
}

TEST(ScriptErrors, RaisingAtTheReadersPosition)
{
    CTinyJS engine;
    CScriptTokenParser reader("\n\n       x;", "r.js");
    while (reader.token != LEX_ID)
        reader.consumeToken(reader.token);
    engine.tokenReader = &reader;
    CScriptResult execute;
    try
    {
        // No position is given, so the engine takes line, column and file from its current reader.
        // Outside a try the error leaves as an exception and execute stays normal.
        engine.throwError(execute, ReferenceError, "x is not defined");
        ADD_FAILURE() << "no exception";
    }
    catch (CScriptException* raw)
    {
        std::unique_ptr<CScriptException> error(raw);
        EXPECT_EQ(error->toString(), "ReferenceError: x is not defined at Line:3 Column:8 in r.js");
    }
    EXPECT_TRUE(execute.isNormal());

    engine.tryActive = true;
    engine.throwError(execute, ReferenceError, "x is not defined");
    ASSERT_TRUE(execute.isThrow());
    EXPECT_EQ(execute.value->toText(), "ReferenceError: x is not defined at Line:3 Column:8 in r.js");
    EXPECT_EQ(execute.throwLine, -1) << "the Error object carries the position";

    // An abrupt state gives the exception even inside a try.
    try
    {
        // execute still holds the throw from the call before, which is the abrupt state meant
        // here. The explicit 0, 0 replaces the reader's position, but the file name still comes
        // from the reader.
        engine.throwError(execute, TypeError, "again", 0, 0);
        ADD_FAILURE() << "no exception";
    }
    catch (CScriptException* raw)
    {
        std::unique_ptr<CScriptException> error(raw);
        EXPECT_EQ(error->toString(), "TypeError: again at Line:1 Column:1 in r.js");
    }
    // The engine only borrows the reader, which is destroyed first because it was declared later.
    // Resetting the pointer keeps the engine from holding a dangling one during its own
    // destruction.
    engine.tokenReader = nullptr;
}
