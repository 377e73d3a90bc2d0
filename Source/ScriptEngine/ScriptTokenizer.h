#pragma once

// The scanner of script source text and the token table shared by every
// part of the engine that inspects tokens.

#include "ScriptEngine/CScriptToken.h"

#include <cstddef>
#include <string>
#include <vector>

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

// Parses a whole script into a flat token list (checking its grammar first to
// last) and then serves as the interpreter's reader of that list: it walks the
// list, descends into payload lists and comes back out of them.
class CScriptTokenParser
{
public:
    // A reading position: a list and the index of a token in it.
    struct Position
    {
        const TOKEN_VECT* list = nullptr;
        std::size_t index = 0;
    };

    CScriptTokenParser() = default;
    explicit CScriptTokenParser(CScriptScanner& scanner);
    CScriptTokenParser(const char* source, const std::string& fileName, int line = 0, int column = 0);
    CScriptTokenParser(const CScriptTokenParser&) = delete;
    CScriptTokenParser& operator=(const CScriptTokenParser&) = delete;

    void parseSource(CScriptScanner& scanner);

    // --- reading
    bool expectToken(int expected, int alternative = -1);
    void consumeToken(int expected, int alternative = -1);
    void skipTokens(int n);
    void pushTokenList(const TOKEN_VECT& list);
    // Reads a list as a frame of its own for as long as it lives: at the
    // list's end the reader stops on an end-of-input token instead of running
    // on into the enclosing list, and afterwards the reader is back where it
    // was, whatever was read or left unread in between (an exception too).
    class Frame
    {
    public:
        Frame(CScriptTokenParser& reader, const TOKEN_VECT& list);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        CScriptTokenParser& reader;
        std::size_t depth;
        Position previous;
    };
    const CScriptToken& currentToken() const { return (*positions.back().list)[positions.back().index]; }
    int currentLine() const { return currentToken().line; }
    int currentColumn() const { return currentToken().column; }
    std::string tokenText() const;
    [[noreturn]] void throwError(int type, const std::string& message) const;
    [[noreturn]] void throwError(int type, const std::string& message, const Position& at) const;

    int token = LEX_EOF;
    std::string fileName;
    TOKEN_VECT tokens;
    Position prevPosition;
    std::vector<Position> positions;

    // Parse flags.
    enum
    {
        PARSE_LABEL_ALLOWED = 0x1,
        PARSE_IN_BREAKABLE = 0x2,
        PARSE_IN_LOOP = 0x4,
        PARSE_IN_FUNCTION = 0x8,
        PARSE_YIELD_ALLOWED = 0x10,
        PARSE_DIRECT_IN_BLOCK = 0x20,
        PARSE_FOR_INIT = 0x40,
        PARSE_ACCESSOR = 0x80,
        PARSE_NEW_CALL = 0x100,
        PARSE_SHARED_SCOPE = 0x200,
        PARSE_NESTED_LITERAL = 0x400,
    };

private:
    struct ParseState;
    class NestingGuard;
    using Names = std::vector<std::string>;

    void pushToken(ParseState& state, int expected = -1, int alternative = -1);
    CScriptToken scannerToken();
    void openScope(ParseState& state, bool withMark);
    void closeScope(ParseState& state);
    void closeSkip(ParseState& state);
    int collectLoopLabels(ParseState& state, CScriptTokenDataLoop& loop);

    void parseStatement(ParseState& state, int flags);
    void parseSubStatement(ParseState& state, int flags);
    void parseBlock(ParseState& state, int flags);
    void parseVarStatement(ParseState& state, int flags);
    void parseDeclarations(ParseState& state, int flags, Names& names, bool& isSingleName, bool& stoppedBeforeIn);
    void parseLet(ParseState& state, int flags, bool isSubStatement);
    void applyLetRule(ParseState& state, const Names& names, int line, int column);
    void parseKeywordHead(ParseState& state, int flags);
    void parseIf(ParseState& state, int flags);
    void parseWith(ParseState& state, int flags);
    void parseSwitch(ParseState& state, int flags);
    void parseTry(ParseState& state, int flags);
    void parseFor(ParseState& state, int flags);
    void parseWhile(ParseState& state, int flags);
    void parseFunction(ParseState& state, int flags, bool hoistingRefused);

    void parseExpression(ParseState& state, int flags);
    void parseAssignment(ParseState& state, int flags);
    void parseConditional(ParseState& state, int flags);
    void parseLogic(ParseState& state, int flags, int op, int nextOp);
    void parseUnaryAndBinary(ParseState& state, int flags);
    void parseCall(ParseState& state, int flags);
    void parseMemberSuffixes(ParseState& state, int flags);
    void parsePrimary(ParseState& state, int flags);
    void parseArrayLiteral(ParseState& state, int flags);
    void parseObjectLiteral(ParseState& state, int flags);
    void parseLiteralValue(ParseState& state, int flags, CScriptTokenDataObjectLiteral& literal,
                           CScriptTokenDataObjectLiteral::Element& element);
    void decideLiteral(CScriptTokenDataObjectLiteral& literal, int flags);
    CScriptToken parseDestructuringVar(Names* names, bool* isPattern = nullptr);
    void readDestructuringTarget(CScriptTokenDataDestructuringVar& pattern, const std::string& key, Names* names);

    [[noreturn]] void throwAtScanner(int type, const std::string& message) const;
    [[noreturn]] void throwAt(int type, const std::string& message, int line, int column) const;

    CScriptScanner* scanner = nullptr;
    int nestingDepth = 0;
};
