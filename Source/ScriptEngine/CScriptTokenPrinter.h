#pragma once

#include "ScriptEngine/CScriptToken.h"

#include <cstddef>
#include <string>

// Turns token lists back into source text that the token parser reads again
// to the same tokens: the source form of functions. With an empty
// indentation unit everything comes out on one line.
class CScriptTokenPrinter
{
public:
    CScriptTokenPrinter(const std::string& indentation, const std::string& unit);

    // Prints tokens [from, to) of `list`.
    std::string print(const TOKEN_VECT& list, std::size_t from, std::size_t to);
    std::string print(const TOKEN_VECT& list) { return print(list, 0, list.size()); }

    // "(" + the parameters separated by ", " + ") ".
    static std::string argumentsString(const CScriptTokenDataFnc& function);
    // A declared name or pattern as written.
    static std::string patternText(const CScriptTokenDataDestructuringVar& pattern);

private:
    void printToken(const TOKEN_VECT& list, std::size_t index);
    std::string functionText(const CScriptToken& token) const;
    std::string loopText(const CScriptTokenDataLoop& loop) const;
    std::string tryText(const CScriptTokenDataTry& data) const;
    std::string literalText(const CScriptTokenDataObjectLiteral& literal) const;
    // Prints a payload list on one line.
    static std::string oneLine(const TOKEN_VECT& list, std::size_t count);

    std::string out;
    std::string indentation;
    const std::string unit;
    const char* separator;
    bool breakPending = false;
    bool previousWord = false;
    int unbrokenSemicolons = 0;
};

// The source text of tokens [from, to) of `list`.
std::string tokensToSource(const TOKEN_VECT& list, std::size_t from, std::size_t to, const std::string& indentation,
                           const std::string& unit);
