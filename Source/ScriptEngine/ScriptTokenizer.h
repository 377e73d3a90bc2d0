#pragma once

// The scanner of script source text and the token table shared by every
// part of the engine that inspects tokens.

#include "ScriptEngine/CScriptToken.h"

#include <string>

// Display text of a token id: the table text for named ids, the character for
// ids 33..127, else "?[id]". `isWord` receives whether the id is a word.
std::string tokenToText(int id, bool* isWord = nullptr);

// The keyword id of `text`, or 0 when it is no keyword.
int keywordToken(const std::string& text);

// A place the scanner has passed, to go back to with rewind.
struct CScriptScannerPosition
{
    const char* tokenStart;
    int line;
    const char* lineStart;
};

// Reads zero-terminated source text byte by byte and delivers one token at a
// time. The text must outlive the scanner. Errors are CScriptException
// objects thrown by pointer.
class CScriptScanner
{
public:
    CScriptScanner(const char* source, const std::string& fileName, int firstLine = 0, int column = 0);

    void readChar();
    void scanToken();
    // Raises the expected-token SyntaxError unless the current token is
    // `expected` or `alternative`, or `expected` is ";" at the end of input.
    void expectToken(int expected, int alternative = -1);
    // expectToken, then the next token; returns whether a line break was crossed.
    bool consumeToken(int expected, int alternative = -1);
    void rewind(const CScriptScannerPosition& position);
    CScriptScannerPosition position() const { return {tokenStart, lineNumber, lineStart}; }

    // Position of the current token: 0-based column in bytes, and line.
    int column() const { return static_cast<int>(tokenStart - lineStart); }
    int line() const { return lineNumber; }

    int token = 0;
    int lastToken = 0;
    std::string tokenText;
    std::string fileName;
    bool lineBreakBefore = false;

private:
    [[noreturn]] void throwError(int type, const std::string& message) const;
    void scanNumber();
    void scanString();
    void scanOperator();

    const char* tokenStart;
    int lineNumber;
    const char* lineStart;
    const char* source;
    const char* readPos;
    char currentChar = 0;
    char nextChar = 0;
    // Addresses of the two characters, so that positions survive CR LF pairs.
    const char* currentPos;
    const char* nextPos;
};
