#pragma once

#include <string>

// Error types shared by exceptions and the scripts' Error objects.
enum ERROR_TYPES
{
    Error = 0,
    EvalError,
    RangeError,
    ReferenceError,
    SyntaxError,
    TypeError
};
constexpr int ERROR_COUNT = 6;

// Name of an error type ("Error" ... "TypeError").
extern const char* const ERROR_NAME[ERROR_COUNT];

// A script error leaving the engine, and every syntax error of the scanner and
// parser. Thrown by pointer; the handler that catches it owns and deletes it.
class CScriptException
{
public:
    CScriptException(const std::string& message, const std::string& file, int line = -1, int column = -1);
    CScriptException(const std::string& message, const char* file = "", int line = -1, int column = -1);
    CScriptException(int type, const std::string& message, const std::string& file, int line = -1, int column = -1);
    CScriptException(int type, const std::string& message, const char* file = "", int line = -1, int column = -1);

    // "Type: message", then " at Line:L" and " Column:C" (1-based) where known,
    // then " in file" where one is given.
    std::string toString() const;

    int errorType;
    std::string message;
    std::string fileName;
    int lineNumber;  // 0-based, -1 for none
    int column;      // 0-based, -1 for none
    // An error no script may catch (the engine's memory limit): the engine's
    // own handlers pass it on to the host unchanged.
    bool fatal = false;
};
