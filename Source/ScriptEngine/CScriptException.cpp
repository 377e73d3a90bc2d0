/*
 * Builds script errors and renders them as one line of text. The shorter constructors delegate to
 * the one that takes a type and a std::string file, filling in Error as the type and an empty name
 * for a null file pointer.
 */
#include "ScriptEngine/CScriptException.h"

#include <sstream>

// Indexed by ERROR_TYPES, so the order must follow the enum.
const char* const ERROR_NAME[ERROR_COUNT] = {"Error",          "EvalError",   "RangeError",
                                             "ReferenceError", "SyntaxError", "TypeError"};

CScriptException::CScriptException(const std::string& msg, const std::string& file, int line, int col)
    : CScriptException(Error, msg, file, line, col)
{
}

CScriptException::CScriptException(const std::string& msg, const char* file, int line, int col)
    : CScriptException(Error, msg, std::string(file ? file : ""), line, col)
{
}

CScriptException::CScriptException(int type, const std::string& msg, const char* file, int line, int col)
    : CScriptException(type, msg, std::string(file ? file : ""), line, col)
{
}

CScriptException::CScriptException(int type, const std::string& msg, const std::string& file, int line, int col)
    : errorType(type), message(msg), fileName(file), lineNumber(line), column(col)
{
}

std::string CScriptException::toString() const
{
    std::ostringstream text;
    // An out-of-range type must not read past the name table.
    text << (errorType >= 0 && errorType < ERROR_COUNT ? ERROR_NAME[errorType] : ERROR_NAME[Error]) << ": "
         << message;
    if (lineNumber >= 0)
        text << " at Line:" << lineNumber + 1;
    if (column >= 0)
        text << " Column:" << column + 1;
    if (!fileName.empty())
        text << " in " << fileName;
    return text.str();
}
