/*
 * Turns script text into tokens, one at a time, for a caller that checks and steps on through
 * consumeToken(). readChar() keeps a window of two characters and normalises line ends;
 * scanToken() skips white space and comments and picks the routine for words, numbers, strings or
 * operators by the first characters. The result is left in token and tokenText, and the previous
 * token stays in lastToken because the meaning of a slash depends on it. Constant tables map token
 * ids to text and keywords to ids. Malformed strings, unexpected tokens and regular expressions
 * end in a thrown CScriptException.
 */
#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Token table

namespace
{
struct TokenEntry
{
    unsigned id;
    const char* text;
    unsigned isWord;
};

// Both tables are written in id order; the keyword texts get an index of their own.
const TokenEntry keywordTable[] = {
    {LEX_R_IF, "if", 1},           {LEX_R_ELSE, "else", 1},         {LEX_R_DO, "do", 1},
    {LEX_R_WHILE, "while", 1},     {LEX_R_FOR, "for", 1},           {LEX_R_IN, "in", 1},
    {LEX_R_BREAK, "break", 1},     {LEX_R_CONTINUE, "continue", 1}, {LEX_R_RETURN, "return", 1},
    {LEX_R_VAR, "var", 1},         {LEX_R_LET, "let", 1},           {LEX_R_CONST, "const", 1},
    {LEX_R_WITH, "with", 1},       {LEX_R_TRUE, "true", 1},         {LEX_R_FALSE, "false", 1},
    {LEX_R_NULL, "null", 1},       {LEX_R_NEW, "new", 1},           {LEX_R_TRY, "try", 1},
    {LEX_R_CATCH, "catch", 1},     {LEX_R_FINALLY, "finally", 1},   {LEX_R_THROW, "throw", 1},
    {LEX_R_TYPEOF, "typeof", 1},   {LEX_R_VOID, "void", 1},         {LEX_R_DELETE, "delete", 1},
    {LEX_R_INSTANCEOF, "instanceof", 1}, {LEX_R_SWITCH, "switch", 1}, {LEX_R_CASE, "case", 1},
    {LEX_R_DEFAULT, "default", 1}, {LEX_R_FUNCTION, "function", 1}, {LEX_R_YIELD, "yield", 1},
};

// Tokens without a fixed spelling carry a descriptive text, which is what error messages show for
// them. Two ids may share a text, as the label tokens do, since this table is searched by id
// alone.
const TokenEntry otherTable[] = {
    {LEX_EOF, "EOF", 0},
    {LEX_EQUAL, "==", 0},
    {LEX_TYPEEQUAL, "===", 0},
    {LEX_NEQUAL, "!=", 0},
    {LEX_NTYPEEQUAL, "!==", 0},
    {LEX_LEQUAL, "<=", 0},
    {LEX_GEQUAL, ">=", 0},
    {LEX_LSHIFT, "<<", 0},
    {LEX_RSHIFT, ">>", 0},
    {LEX_RSHIFTU, ">>>", 0},
    {LEX_PLUSPLUS, "++", 0},
    {LEX_MINUSMINUS, "--", 0},
    {LEX_ANDAND, "&&", 0},
    {LEX_OROR, "||", 0},
    {LEX_INT, "INT", 1},
    {LEX_PLUSEQUAL, "+=", 0},
    {LEX_MINUSEQUAL, "-=", 0},
    {LEX_ASTERISKEQUAL, "*=", 0},
    {LEX_SLASHEQUAL, "/=", 0},
    {LEX_PERCENTEQUAL, "%=", 0},
    {LEX_LSHIFTEQUAL, "<<=", 0},
    {LEX_RSHIFTEQUAL, ">>=", 0},
    {LEX_RSHIFTUEQUAL, ">>>=", 0},
    {LEX_ANDEQUAL, "&=", 0},
    {LEX_OREQUAL, "|=", 0},
    {LEX_XOREQUAL, "^=", 0},
    {LEX_ID, "ID", 1},
    {LEX_STRING, "STRING", 1},
    {LEX_REGEXP, "REGEXP", 1},
    {LEX_LABEL, "LABEL", 1},
    {LEX_LOOP_LABEL, "LABEL", 1},
    {LEX_FLOAT, "FLOAT", 1},
    {LEX_T_OF, "of", 1},
    {LEX_LOOP, "LEX_LOOP", 1},
    {LEX_FOR_IN, "LEX_FOR_IN", 1},
    {LEX_FUNCTION_EXPRESSION, "function", 1},
    {LEX_GETTER, "get", 1},
    {LEX_SETTER, "set", 1},
    {LEX_OBJECT_LITERAL, "LEX_OBJECT_LITERAL", 0},
    {LEX_DESTRUCTURING_VAR, "Destructuring Var", 0},
    {LEX_T_FORWARD, "LEX_T_FORWARD", 0},
    {LEX_T_EXCEPTION_VAR, "LEX_T_EXCEPTION_VAR", 0},
    {LEX_SKIP, "LEX_SKIP", 0},
};

// The counts catch an entry added or lost by accident; they have to be changed together with the
// tables.
static_assert(sizeof keywordTable / sizeof keywordTable[0] == 30, "30 keywords");
static_assert(sizeof otherTable / sizeof otherTable[0] == 43, "43 other tokens");

bool idLess(const TokenEntry& a, unsigned id)
{
    return a.id < id;
}

// A binary search, so an entry placed out of id order could be missed. Returns null for an id the
// range does not hold.
const TokenEntry* findById(const TokenEntry* begin, const TokenEntry* end, int id)
{
    const TokenEntry* it = std::lower_bound(begin, end, static_cast<unsigned>(id), idLess);
    return it != end && it->id == static_cast<unsigned>(id) ? it : nullptr;
}

// Keyword entries ordered by text, built once (thread-safe local static).
const std::vector<const TokenEntry*>& keywordsByText()
{
    // Sorts pointers and not the entries themselves, because keywordTable has to stay in id order
    // for findById().
    static const std::vector<const TokenEntry*> sorted = [] {
        std::vector<const TokenEntry*> v;
        for (const TokenEntry& e : keywordTable)
            v.push_back(&e);
        std::sort(v.begin(), v.end(),
                  [](const TokenEntry* a, const TokenEntry* b) { return std::strcmp(a->text, b->text) < 0; });
        return v;
    }();
    return sorted;
}

// Underscore and dollar count as letters, so they may start an identifier. Bytes outside ASCII do
// not.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for anything but a hex digit, so callers test for a value >= 0; 0 is a valid digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// Looks in the keywords first, then in the other tokens. isWord may be null when the caller does
// not need the flag.
std::string tokenToText(int id, bool* isWord)
{
    const TokenEntry* entry = findById(std::begin(keywordTable), std::end(keywordTable), id);
    if (!entry)
        entry = findById(std::begin(otherTable), std::end(otherTable), id);
    if (entry)
    {
        if (isWord)
            *isWord = entry->isWord != 0;
        return entry->text;
    }
    if (isWord)
        *isWord = false;
    // A single-character token uses its character code as its id, so 43 yields "+". An id that is
    // neither in a table nor in this range is shown by number, such as "?[200]".
    if (id >= 33 && id <= 127)
        return std::string(1, static_cast<char>(id));
    return "?[" + std::to_string(id) + "]";
}

// Returns 0 for a text that is no keyword. lower_bound() only finds the first entry not less than
// the text, so the equality test is needed: "fo" lands on "for" and must still be rejected.
int keywordToken(const std::string& text)
{
    const auto& sorted = keywordsByText();
    auto it = std::lower_bound(sorted.begin(), sorted.end(), text,
                               [](const TokenEntry* e, const std::string& t) { return t.compare(e->text) > 0; });
    return it != sorted.end() && text == (*it)->text ? static_cast<int>((*it)->id) : 0;
}

// ---------------------------------------------------------------------------
// CScriptScanner

CScriptScanner::CScriptScanner(const char* text, const std::string& file, int firstLine, int)
    : fileName(file),
      tokenStart(text),
      lineNumber(firstLine),
      lineStart(text),
      source(text),
      readPos(text),
      currentPos(text),
      nextPos(text)
{
    // The first call brings the first character into nextChar, the second moves it on to
    // currentChar. Only then is the window filled and the first token can be scanned.
    readChar();
    readChar();
    scanToken();
}

void CScriptScanner::throwError(int type, const std::string& message) const
{
    throw new CScriptException(type, message, fileName, lineNumber, column());
}

void CScriptScanner::readChar()
{
    // A line is counted when its newline is left, not when it is reached. A break right after a
    // token therefore falls into the next scan, where consumeToken() can notice it. nextPos is
    // already the first character of the new line.
    if (currentChar == '\n')
    {
        ++lineNumber;
        lineStart = tokenStart = nextPos;
    }
    for (;;)
    {
        currentChar = nextChar;
        currentPos = nextPos;
        nextChar = *readPos;
        nextPos = readPos;
        if (nextChar)
            ++readPos;  // reading past the end keeps yielding zeros
        if (currentChar != '\r')
            return;
        if (nextChar != '\n')
        {
            currentChar = '\n';  // a lone CR is a line break
            return;
        }
        // CR LF: step once more, onto the LF
    }
}

void CScriptScanner::scanToken()
{
    for (;;)
    {
        while (currentChar == ' ' || currentChar == '\t' || currentChar == '\n' || currentChar == '\r')
            readChar();
        if (currentChar == '/' && nextChar == '/')
        {
            while (currentChar && currentChar != '\n')
                readChar();
            readChar();
            continue;
        }
        if (currentChar == '/' && nextChar == '*')
        {
            // Tested from the opening slash, so that slash, star, slash is a whole comment.
            while (currentChar && !(currentChar == '*' && nextChar == '/'))
                readChar();
            readChar();
            readChar();
            continue;
        }
        break;
    }

    // Must be saved before token is overwritten; scanOperator() uses it to tell a division from a
    // regular expression.
    lastToken = token;
    token = LEX_EOF;
    tokenText.clear();
    tokenStart = currentPos;

    if (isLetter(currentChar))
    {
        while (isLetter(currentChar) || isDigit(currentChar))
        {
            tokenText += currentChar;
            readChar();
        }
        // keywordToken() returns 0 for an ordinary name, which then becomes LEX_ID with its
        // spelling in tokenText.
        const int keyword = keywordToken(tokenText);
        token = keyword ? keyword : LEX_ID;
    }
    else if (isDigit(currentChar) || (currentChar == '.' && isDigit(nextChar)))
        scanNumber();
    else if (currentChar == '"' || currentChar == '\'')
        scanString();
    else
        scanOperator();
}

// Collects the literal's spelling in tokenText without converting it, prefix included: 0x1F stays
// "0x1F" as LEX_INT. A fraction or an exponent turns the token into LEX_FLOAT.
void CScriptScanner::scanNumber()
{
    token = LEX_INT;
    bool isHex = false;
    bool isOctal = false;
    if (currentChar == '.')
        tokenText = "0";  // .5 reads as 0.5
    else if (currentChar == '0')
    {
        tokenText += currentChar;
        readChar();
        if (currentChar >= '0' && currentChar <= '7')
            isOctal = true;
        else if (currentChar == 'x' || currentChar == 'X')
        {
            isHex = true;
            tokenText += currentChar;
            readChar();
        }
    }
    for (;;)
    {
        // 8 and 9 are refused only in octal literals; the last condition adds the letters a to f
        // for hex.
        const bool fits = (currentChar >= '0' && currentChar <= '7') ||
                          ((currentChar == '8' || currentChar == '9') && !isOctal) ||
                          (isHex && hexValue(currentChar) >= 0);
        if (!fits)
            break;
        tokenText += currentChar;
        readChar();
    }
    // Hex and octal literals have neither fraction nor exponent, so a dot after them is left for
    // the next token.
    if (isHex || isOctal)
        return;
    if (currentChar == '.')
    {
        token = LEX_FLOAT;
        tokenText += '.';
        readChar();
        while (isDigit(currentChar))
        {
            tokenText += currentChar;
            readChar();
        }
    }
    if (currentChar == 'e' || currentChar == 'E')
    {
        token = LEX_FLOAT;
        tokenText += currentChar;
        readChar();
        // Both signs belong to the exponent: without "+", 1e+5 would read as
        // the invalid literal 1e followed by + 5.
        if (currentChar == '-' || currentChar == '+')
        {
            tokenText += currentChar;
            readChar();
        }
        while (isDigit(currentChar))
        {
            tokenText += currentChar;
            readChar();
        }
    }
}

// Puts the decoded content into tokenText, without the quotes. Each escape case leaves currentChar
// on the last character of its sequence, because the readChar() after the switch steps past it.
// That is why the numeric escapes test nextChar before they take another digit.
void CScriptScanner::scanString()
{
    const char quote = currentChar;
    readChar();
    while (currentChar != quote)
    {
        // A zero character stands for the end of the input, so without this test the loop would
        // never end on an unclosed string.
        if (currentChar == 0 || currentChar == '\n')
            throwError(SyntaxError, "unterminated string literal");
        if (currentChar != '\\')
        {
            tokenText += currentChar;
            readChar();
            continue;
        }
        readChar();
        switch (currentChar)
        {
        case 0:
            // throwError() does not return, so control does not run on into the next case.
            throwError(SyntaxError, "unterminated string literal");
        case '\n':
            // Nothing is added to the text. readChar() has already reduced CR LF to a single
            // newline, so one step skips the whole break.
            break;  // line continuation
        case 'a':
            tokenText += '\a';
            break;
        case 'b':
            tokenText += '\b';
            break;
        case 'f':
            tokenText += '\f';
            break;
        case 'n':
            tokenText += '\n';
            break;
        case 'r':
            tokenText += '\r';
            break;
        case 't':
            tokenText += '\t';
            break;
        case 'v':
            tokenText += '\v';
            break;
        case 'x':
        {
            readChar();
            int value = hexValue(currentChar);
            if (value < 0)
                throwError(SyntaxError, "malformed hexadezimal character escape sequence");
            // The second digit is optional: \x41 gives 4 * 16 + 1 = 65, the letter A, while \x4
            // before a non-hex character gives 4.
            if (hexValue(nextChar) >= 0)
            {
                readChar();
                value = value * 16 + hexValue(currentChar);
            }
            tokenText += static_cast<char>(value);
            break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        {
            int value = currentChar - '0';
            // Takes up to three octal digits in all: \101 runs through 1, 8 and 65, the letter A.
            // Three digits can exceed a byte, so \777 = 511 is masked to 255 below.
            for (int more = 0; more < 2 && nextChar >= '0' && nextChar <= '7'; ++more)
            {
                readChar();
                value = value * 8 + (currentChar - '0');
            }
            tokenText += static_cast<char>(value & 0xFF);
            break;
        }
        // Any other escaped character stands for itself, which is how an escaped quote or
        // backslash gets into the text.
        default:
            tokenText += currentChar;
            break;
        }
        readChar();
    }
    readChar();
    token = LEX_STRING;
}

void CScriptScanner::scanOperator()
{
    // The character code is the token unless a longer operator is recognised below.
    token = static_cast<signed char>(currentChar);
    // Nothing is consumed at the end of the input, so further scans stay there.
    if (!currentChar)
        return;
    const char first = currentChar;
    readChar();
    // Consumes the current character only if it is c. Chained calls thus find the longest
    // operator: for >>>= the case of > takes two more > and then =, giving LEX_RSHIFTUEQUAL.
    auto take = [this](char c) {
        if (currentChar != c)
            return false;
        readChar();
        return true;
    };
    switch (first)
    {
    case '=':
        if (take('='))
            token = take('=') ? LEX_TYPEEQUAL : LEX_EQUAL;
        break;
    case '!':
        if (take('='))
            token = take('=') ? LEX_NTYPEEQUAL : LEX_NEQUAL;
        break;
    case '<':
        if (take('='))
            token = LEX_LEQUAL;
        else if (take('<'))
            token = take('=') ? LEX_LSHIFTEQUAL : LEX_LSHIFT;
        break;
    case '>':
        if (take('='))
            token = LEX_GEQUAL;
        else if (take('>'))
        {
            if (take('='))
                token = LEX_RSHIFTEQUAL;
            else if (take('>'))
                token = take('=') ? LEX_RSHIFTUEQUAL : LEX_RSHIFTU;
            else
                token = LEX_RSHIFT;
        }
        break;
    case '+':
        if (take('='))
            token = LEX_PLUSEQUAL;
        else if (take('+'))
            token = LEX_PLUSPLUS;
        break;
    case '-':
        if (take('='))
            token = LEX_MINUSEQUAL;
        else if (take('-'))
            token = LEX_MINUSMINUS;
        break;
    case '&':
        if (take('='))
            token = LEX_ANDEQUAL;
        else if (take('&'))
            token = LEX_ANDAND;
        break;
    case '|':
        if (take('='))
            token = LEX_OREQUAL;
        else if (take('|'))
            token = LEX_OROR;
        break;
    case '^':
        if (take('='))
            token = LEX_XOREQUAL;
        break;
    case '*':
        if (take('='))
            token = LEX_ASTERISKEQUAL;
        break;
    case '%':
        if (take('='))
            token = LEX_PERCENTEQUAL;
        break;
    case '/':
    {
        // A slash divides only after something that can end an operand;
        // anywhere else it would open a regular expression.
        static const int operandEnds[] = {LEX_ID, LEX_INT, LEX_FLOAT, LEX_STRING, LEX_R_TRUE, LEX_R_FALSE,
                                          LEX_R_NULL, ']', ')', '.', LEX_PLUSPLUS, LEX_MINUSMINUS};
        // In (a + b) / 2 the previous token is ')' and the slash divides; in x = /a/ it is '=',
        // which is not listed, so scanning stops with an error.
        if (std::find(std::begin(operandEnds), std::end(operandEnds), lastToken) == std::end(operandEnds))
        {
            token = LEX_REGEXP;
            throwError(Error, "42TinyJS was built without support of regular expressions");
        }
        if (take('='))
            token = LEX_SLASHEQUAL;
        break;
    }
    default:
        break;
    }
}

// Accepts the end of the input in place of ';', so the last statement needs no semicolon. An
// alternative of -1 means that there is none and keeps it out of the message.
void CScriptScanner::expectToken(int expected, int alternative)
{
    if (token == expected || token == alternative || (expected == ';' && token == LEX_EOF))
        return;
    std::string message = expected == LEX_EOF
                              ? "Got unexpected " + tokenToText(token)
                              : "Got '" + tokenToText(token) + "' expected '" + tokenToText(expected) + "'";
    if (alternative != -1)
        message += " or '" + tokenToText(alternative) + "'";
    throwError(SyntaxError, message);
}

// Checks the current token before scanning the next one. Returns whether the scan passed a line
// break and keeps the answer in lineBreakBefore.
bool CScriptScanner::consumeToken(int expected, int alternative)
{
    expectToken(expected, alternative);
    const int before = lineNumber;
    scanToken();
    lineBreakBefore = lineNumber != before;
    return lineBreakBefore;
}

// Goes back to a saved token start and scans that token again, so token and tokenText are rebuilt
// rather than restored. Line and line start come from the position, as they cannot be derived from
// the text pointer alone.
void CScriptScanner::rewind(const CScriptScannerPosition& position)
{
    readPos = position.tokenStart;
    token = lastToken = 0;
    tokenText.clear();
    tokenStart = position.tokenStart;
    lineNumber = position.line;
    lineStart = position.lineStart;
    lineBreakBefore = false;
    // Stale characters must not stay in the window: a leftover newline would make the readChar()
    // calls below count a line and move lineStart.
    currentChar = nextChar = 0;
    currentPos = nextPos = readPos;
    readChar();
    readChar();
    scanToken();
}
