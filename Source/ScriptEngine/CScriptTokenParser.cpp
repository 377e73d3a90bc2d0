/*
 * Parses script text into a flat token list and steps through finished lists. parseSource drives a
 * recursive descent whose methods read the borrowed scanner and append to one ParseState.
 * Constructs that may be jumped over carry a skip link, the distance to the first token after
 * them, while loops, try statements, functions and literals become single tokens whose records
 * hold their parts. Marks and scopes are stacks, so what a method opens must be closed in reverse
 * order. The reading half keeps a stack of positions in such lists, and Frame bounds a nested
 * read.
 */
#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/ScriptText.h"
#include "ScriptEngine/ScriptTokenizer.h"
#include "ScriptEngine/ScriptVar.h"
#include "ScriptEngine/ThreadStack.h"

#include <algorithm>
#include <memory>

// The state of one program or function body being parsed.
struct CScriptTokenParser::ParseState
{
    // The list under construction. Methods that fill a record's own lists move it aside with
    // takeList and put it back afterwards, so an index in marks refers to the list that was
    // current when it was pushed.
    TOKEN_VECT tokens;
    // Innermost scope last; the front one belongs to the program or function body and receives the
    // var and const names. Each handle shares its record with a LEX_T_FORWARD token, so names
    // added later show up in the token even after the list has moved.
    std::vector<CScriptTokenDataPtr<CScriptTokenDataForwards>> scopes;
    // Indices of tokens that still wait for their skip link, or of forward tokens that closeScope
    // may remove. The last one pushed is the first one closed.
    std::vector<std::size_t> marks;
    // Labels around the current statement, which break may name; loopLabels holds those set
    // directly before a loop, the only ones continue accepts.
    std::vector<std::string> labels;
    std::vector<std::string> loopLabels;
    // Tells whether the expression parsed last can be assigned to. parseAssignment, parseFor and
    // the literal methods read it right after the operand; savedLeftHandSide keeps it while nested
    // expressions overwrite it.
    bool isLeftHandSide = false;
    std::vector<bool> savedLeftHandSide;
    // yield and return with a value exclude each other in one function; parseFunction checks both
    // flags once the body is read.
    bool yieldSeen = false;
    bool returnValueSeen = false;
};

namespace
{
bool isAssignmentOperator(int id)
{
    return id == '=' || (id >= LEX_PLUSEQUAL && id <= LEX_XOREQUAL);
}

bool isBinaryOperator(int id)
{
    // Must stay in ascending order for the binary search: single characters by their ASCII code,
    // then the named ids. The logical operators are absent because parseLogic deals with them.
    static const int sorted[] = {'%',       '&',        '*',         '+',          '-',           '/',
                                 '<',       '>',        '^',         '|',          LEX_EQUAL,     LEX_TYPEEQUAL,
                                 LEX_NEQUAL, LEX_NTYPEEQUAL, LEX_LEQUAL, LEX_GEQUAL, LEX_LSHIFT,    LEX_RSHIFT,
                                 LEX_RSHIFTU, LEX_R_IN, LEX_R_INSTANCEOF};
    return std::binary_search(std::begin(sorted), std::end(sorted), id);
}

bool isKeywordToken(const CScriptScanner& scanner)
{
    return scanner.token >= LEX_R_IF && keywordToken(scanner.tokenText) == scanner.token;
}

bool isOf(const CScriptScanner& scanner)
{
    // The word arrives as a plain identifier, so it stays usable as a name and gains its meaning
    // only in a for head.
    return scanner.token == LEX_ID && scanner.tokenText == "of";
}

// Moves the list out of `from`, leaving it empty.
TOKEN_VECT takeList(TOKEN_VECT& from)
{
    TOKEN_VECT list;
    list.swap(from);
    return list;
}
} // namespace

// ---------------------------------------------------------------------------
// Construction and the parse entry

CScriptTokenParser::CScriptTokenParser(CScriptScanner& source)
{
    parseSource(source);
}

CScriptTokenParser::CScriptTokenParser(const char* source, const std::string& file, int line, int column)
{
    // This scanner lives only as long as the constructor runs; parseSource resets its pointer on
    // success and on failure, so none is left dangling.
    CScriptScanner ownScanner(source, file, line, column);
    parseSource(ownScanner);
}

void CScriptTokenParser::parseSource(CScriptScanner& source)
{
    scanner = &source;
    try
    {
        tokens.clear();
        positions.clear();
        ParseState state;
        openScope(state, true);
        // Single-byte ids are signed, so byte 0xA7 arrives as 0xA7 - 0x100 = -89 and the cast is
        // needed for the match. After it the source must be one primary expression and nothing
        // more.
        if (scanner->token == static_cast<signed char>(0xA7))
        {
            scanner->consumeToken(scanner->token);
            parsePrimary(state, 0);
            scanner->expectToken(LEX_EOF);
        }
        else
        {
            while (scanner->token != LEX_EOF)
                parseStatement(state, 0);
        }
        // The end token guarantees that front() below exists even for an empty source, where
        // closeScope removes the forward token.
        pushToken(state, LEX_EOF);
        closeScope(state);
        tokens = takeList(state.tokens);
        positions.push_back({&tokens, 0});
        token = tokens.front().id();
        fileName = scanner->fileName;
    }
    catch (...)
    {
        scanner = nullptr;
        throw;
    }
    scanner = nullptr;
}

// ---------------------------------------------------------------------------
// Building blocks

CScriptToken CScriptTokenParser::scannerToken()
{
    const int id = scanner->token;
    CScriptToken made;
    if (id == LEX_INT || id == LEX_FLOAT)
    {
        // The id follows the value, not the id the scanner gave: whatever textToNumber reports as
        // an integer becomes LEX_INT. An infinite value becomes the identifier Infinity.
        const CScriptNumber number = textToNumber(scanner->tokenText);
        if (number.isInt())
            made = CScriptToken(LEX_INT, number.intValue());
        else if (number.isInfinity())
        {
            made = CScriptToken(LEX_ID);
            made.string().text = "Infinity";
        }
        else
        {
            made = CScriptToken(LEX_FLOAT);
            made.setFloatData(number.toDouble());
        }
    }
    else
    {
        made = CScriptToken(id);
        if (id >= LEX_ID && id <= LEX_LOOP_LABEL)
            made.string().text = scanner->tokenText;
    }
    made.line = static_cast<uint16_t>(scanner->line());
    made.column = static_cast<uint16_t>(scanner->column());
    return made;
}

// Checks the current scanner token, appends it and moves on; without an expected id it takes
// whatever is there. When it appends a ';' that the source lacks, the scanner stays put, so a "}"
// is left for the enclosing block.
void CScriptTokenParser::pushToken(ParseState& state, int expected, int alternative)
{
    if (expected == ';')
    {
        // The only place where a semicolon is inserted: before a line break,
        // "}" or the end of input.
        if (scanner->token == ';')
        {
            state.tokens.push_back(scannerToken());
            scanner->consumeToken(';');
        }
        else if (scanner->lineBreakBefore || scanner->token == '}' || scanner->token == LEX_EOF)
            state.tokens.emplace_back(';');
        else
            scanner->expectToken(';');
        return;
    }
    scanner->expectToken(expected == -1 ? scanner->token : expected, alternative);
    state.tokens.push_back(scannerToken());
    scanner->consumeToken(scanner->token);
}

// Counts one level of nesting for as long as it lives. Nesting is bounded by
// the stack of the thread that parses and, on large stacks, by a depth that
// keeps every later recursive walk over the result (printing, evaluation,
// destruction of payloads) within reach of an ordinary stack.
class CScriptTokenParser::NestingGuard
{
public:
    explicit NestingGuard(CScriptTokenParser& parser) : owner(parser)
    {
        if (++owner.nestingDepth > kMaxNesting || ThreadStack::nearEnd())
        {
            // The destructor doesn't run for an object whose constructor throws, so the count is
            // taken back here by hand.
            --owner.nestingDepth;
            owner.throwAtScanner(SyntaxError, "too much recursion");
        }
    }
    ~NestingGuard() { --owner.nestingDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    // Counts guards, not source levels: a parenthesis costs two, one in parsePrimary and one in
    // parseAssignment, so about 5000 nested parentheses reach the limit.
    static constexpr int kMaxNesting = 10000;
    CScriptTokenParser& owner;
};

// Appends a forward token and makes its record the innermost scope. With withMark the scope ends
// through closeScope; without it the caller moves the token into a record's list and pops the
// scope itself, and the token stays even if it is empty.
void CScriptTokenParser::openScope(ParseState& state, bool withMark)
{
    state.tokens.emplace_back(LEX_T_FORWARD);
    state.scopes.emplace_back(&state.tokens.back().forwards());
    if (withMark)
        state.marks.push_back(state.tokens.size() - 1);
}

// Expects the scope's own mark on top, so links opened inside must be closed first. Removing an
// empty forward token doesn't disturb the links set behind it, because they are relative, but a
// link that starts before it must be closed afterwards.
void CScriptTokenParser::closeScope(ParseState& state)
{
    CScriptTokenDataForwards& scope = *state.scopes.back();
    scope.blockVarNames.clear();
    if (scope.letNames.empty() && scope.varNames.empty() && scope.constNames.empty() && scope.functions.empty())
        state.tokens.erase(state.tokens.begin() + static_cast<std::ptrdiff_t>(state.marks.back()));
    state.scopes.pop_back();
    state.marks.pop_back();
}

void CScriptTokenParser::closeSkip(ParseState& state)
{
    const std::size_t index = state.marks.back();
    state.marks.pop_back();
    // The link is the distance from the marked token to the current end. With the token at index 4
    // and nine tokens in the list it is 5, and skipTokens(5) goes from 4 to 9, the first token
    // after the construct. The marked token must have an integer payload.
    state.tokens[index].setIntData(static_cast<int32_t>(state.tokens.size() - index));
}

// Walks back over the label and colon pairs at the end of the list, so it must run before the
// caller moves that list aside. For "a: b: while" it meets b first, and inserting at the front
// yields a, b. The caller removes the returned number of names from loopLabels after the loop.
int CScriptTokenParser::collectLoopLabels(ParseState& state, CScriptTokenDataLoop& loop)
{
    int count = 0;
    std::size_t end = state.tokens.size();
    while (end >= 2 && state.tokens[end - 2].id() == LEX_LABEL && state.tokens[end - 1].id() == ':')
    {
        CScriptToken& label = state.tokens[end - 2];
        const std::string name = label.string().text;
        loop.labels.insert(loop.labels.begin(), name);  // innermost last
        state.loopLabels.push_back(name);
        label.setId(LEX_LOOP_LABEL);
        end -= 2;
        ++count;
    }
    return count;
}

void CScriptTokenParser::throwAtScanner(int type, const std::string& message) const
{
    throwAt(type, message, scanner->line(), scanner->column());
}

// Throws a pointer to a new exception, which passes to the catcher. Usable only during a parse, as
// it reads the scanner; throwError serves the reading side.
void CScriptTokenParser::throwAt(int type, const std::string& message, int line, int column) const
{
    throw new CScriptException(type, message, scanner->fileName, line, column);
}

// ---------------------------------------------------------------------------
// Statements

void CScriptTokenParser::parseStatement(ParseState& state, int flags)
{
    NestingGuard nesting(*this);
    // Only a block takes over the scope of its enclosing construct.
    if (scanner->token != '{')
        flags &= ~PARSE_SHARED_SCOPE;
    switch (scanner->token)
    {
    case ';':
        pushToken(state);
        return;
    case LEX_EOF:
        return;
    case '{':
        parseBlock(state, flags);
        return;
    case LEX_ID:
    {
        // An identifier may start an expression or a label, so a skip token is placed on trial. If
        // parsePrimary turns the name into LEX_LABEL, the skip token is removed again, which also
        // leaves consecutive labels adjacent, as collectLoopLabels needs them.
        const std::size_t skip = state.tokens.size();
        state.tokens.emplace_back(LEX_SKIP);
        state.marks.push_back(skip);
        parseExpression(state, flags | PARSE_LABEL_ALLOWED);
        if (state.tokens[skip + 1].id() == LEX_LABEL && scanner->token == ':')
        {
            state.tokens.erase(state.tokens.begin() + static_cast<std::ptrdiff_t>(skip));
            state.marks.pop_back();
            pushToken(state, ':');
            parseStatement(state, flags);
            state.labels.pop_back();
            return;
        }
        pushToken(state, ';');
        closeSkip(state);
        return;
    }
    case LEX_R_IF:
        parseIf(state, flags);
        return;
    case LEX_R_DO:
    case LEX_R_WHILE:
        parseWhile(state, flags);
        return;
    case LEX_R_FOR:
        parseFor(state, flags);
        return;
    case LEX_R_VAR:
    case LEX_R_CONST:
        parseVarStatement(state, flags);
        return;
    case LEX_R_LET:
        parseLet(state, flags | PARSE_DIRECT_IN_BLOCK, false);
        return;
    case LEX_R_WITH:
        parseWith(state, flags);
        return;
    case LEX_R_TRY:
        parseTry(state, flags);
        return;
    case LEX_R_SWITCH:
        parseSwitch(state, flags);
        return;
    case LEX_R_FUNCTION:
        parseFunction(state, flags | PARSE_DIRECT_IN_BLOCK, false);
        return;
    case LEX_R_BREAK:
    case LEX_R_CONTINUE:
    {
        const bool isBreak = scanner->token == LEX_R_BREAK;
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        // A label must follow on the same line; ";", "}" and the end of input end the statement.
        if (scanner->token != ';' && scanner->token != '}' && scanner->token != LEX_EOF &&
            !scanner->lineBreakBefore)
        {
            scanner->expectToken(LEX_ID);
            // break may leave any labelled statement, continue only a loop. A label takes the
            // place of the flag tests below. Function bodies have their own ParseState, so labels
            // of an outer function are not found.
            const std::vector<std::string>& known = isBreak ? state.labels : state.loopLabels;
            if (std::find(known.begin(), known.end(), scanner->tokenText) == known.end())
                throwAtScanner(SyntaxError, "label '" + scanner->tokenText + "' not found");
            pushToken(state);
        }
        else if (isBreak && !(flags & PARSE_IN_BREAKABLE))
            throwAtScanner(SyntaxError, "'break' must be inside loop, switch or labeled statement");
        else if (!isBreak && !(flags & PARSE_IN_LOOP))
            throwAtScanner(SyntaxError, "'continue' must be inside loop");
        pushToken(state, ';');
        closeSkip(state);
        return;
    }
    case LEX_R_RETURN:
    case LEX_R_THROW:
    {
        const bool isReturn = scanner->token == LEX_R_RETURN;
        if (isReturn && !(flags & PARSE_IN_FUNCTION))
            throwAtScanner(SyntaxError, "'return' statement, but not in a function.");
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        // A line break ends the statement, so an expression on the next line is a statement of its
        // own.
        if (scanner->token != ';' && scanner->token != '}' && scanner->token != LEX_EOF &&
            !scanner->lineBreakBefore)
        {
            parseExpression(state, flags);
            if (isReturn)
                state.returnValueSeen = true;
        }
        pushToken(state, ';');
        closeSkip(state);
        return;
    }
    default:
        // An expression has no keyword to carry the link, so a skip token is put in front of it.
        state.marks.push_back(state.tokens.size());
        state.tokens.emplace_back(LEX_SKIP);
        parseExpression(state, flags);
        pushToken(state, ';');
        closeSkip(state);
        return;
    }
}

void CScriptTokenParser::parseSubStatement(ParseState& state, int flags)
{
    // Body position of if, else, with and loops: a let declaration without parentheses is refused
    // here and a function statement is not hoisted.
    if (scanner->token == LEX_R_LET)
        parseLet(state, flags | PARSE_DIRECT_IN_BLOCK, true);
    else if (scanner->token == LEX_R_FUNCTION)
        parseFunction(state, flags | PARSE_DIRECT_IN_BLOCK, true);
    else
        parseStatement(state, flags);
}

void CScriptTokenParser::parseBlock(ParseState& state, int flags)
{
    NestingGuard nesting(*this);
    state.marks.push_back(state.tokens.size());
    pushToken(state, '{');
    // A construct that has already opened the scope, such as a catch clause or a let head, passes
    // PARSE_SHARED_SCOPE, and the block declares its names there. The flag is dropped for the
    // statements inside, so nested blocks get scopes of their own.
    const bool ownScope = !(flags & PARSE_SHARED_SCOPE);
    if (ownScope)
        openScope(state, true);
    const int inner = flags & ~PARSE_SHARED_SCOPE;
    while (scanner->token != '}' && scanner->token != LEX_EOF)
        parseStatement(state, inner);
    pushToken(state, '}');
    if (ownScope)
        closeScope(state);
    // Comes after closeScope, which may remove a token and so shorten the distance.
    closeSkip(state);
}

void CScriptTokenParser::parseDeclarations(ParseState& state, int flags, Names& names, bool& isSingleName,
                                           bool& stoppedBeforeIn)
{
    // isSingleName is only ever cleared here, so the caller sets it to true first. In a for head
    // the list stops before "in" or "of": "var a in o" leaves it true, while "var a, b in o" and
    // "var a = 1 in o" clear it.
    const bool forInit = flags & PARSE_FOR_INIT;
    stoppedBeforeIn = false;
    for (;;)
    {
        bool isPattern = false;
        state.tokens.push_back(parseDestructuringVar(&names, &isPattern));
        if (forInit && (scanner->token == LEX_R_IN || isOf(*scanner)))
        {
            stoppedBeforeIn = true;
            return;
        }
        if (isPattern || scanner->token == '=')
        {
            // A pattern needs an initialiser unless it stands before "in" or "of", so a missing
            // "=" fails here.
            isSingleName = false;
            pushToken(state, '=');
            parseAssignment(state, flags);
            if (forInit && (scanner->token == LEX_R_IN || isOf(*scanner)))
            {
                stoppedBeforeIn = true;
                return;
            }
        }
        if (scanner->token != ',')
            return;
        isSingleName = false;
        pushToken(state);
    }
}

void CScriptTokenParser::parseVarStatement(ParseState& state, int flags)
{
    const int line = scanner->line();
    const int column = scanner->column();
    const bool isConst = scanner->token == LEX_R_CONST;
    state.marks.push_back(state.tokens.size());
    pushToken(state);
    Names names;
    bool isSingleName = true;
    bool stopped = false;
    parseDeclarations(state, flags, names, isSingleName, stopped);
    if (!(flags & PARSE_FOR_INIT))
        pushToken(state, ';');
    closeSkip(state);

    // var and const names belong to the whole function, whatever block they stand in. An inner
    // block notes them in blockVarNames too, so that a later let of the same name in that block is
    // refused by applyLetRule.
    CScriptTokenDataForwards& bottom = *state.scopes.front();
    for (const std::string& name : names)
        (isConst ? bottom.constNames : bottom.varNames).insert(name);
    if (state.scopes.size() > 1)
    {
        CScriptTokenDataForwards& top = *state.scopes.back();
        for (const std::string& name : names)
        {
            if (top.letNames.count(name))
                throwAt(TypeError, "redeclaration of variable '" + name + "'", line, column);
            top.blockVarNames.insert(name);
        }
    }
    // Only a single plain name may stand before "in" or "of"; an initialiser
    // that happens to be a name does not make the declaration a target.
    state.isLeftHandSide = isSingleName;
}

void CScriptTokenParser::applyLetRule(ParseState& state, const Names& names, int line, int column)
{
    // Names are tested and entered one at a time, so a name repeated within one declaration fails
    // as well, as in "{ let [a, a] = b; }".
    CScriptTokenDataForwards& top = *state.scopes.back();
    for (const std::string& name : names)
    {
        if (top.letNames.count(name) || top.blockVarNames.count(name))
            throwAt(TypeError, "redeclaration of variable '" + name + "'", line, column);
        top.letNames.insert(name);
    }
}

void CScriptTokenParser::parseLet(ParseState& state, int flags, bool isSubStatement)
{
    NestingGuard nesting(*this);
    const int line = scanner->line();
    const int column = scanner->column();
    // Without PARSE_DIRECT_IN_BLOCK the let stands inside an expression, where only the form "let
    // (...) expression" is valid. As a statement it is a declaration or, with a parenthesis, a let
    // block with a scope of its own.
    const bool directInBlock = flags & PARSE_DIRECT_IN_BLOCK;
    const bool forInit = directInBlock && (flags & PARSE_FOR_INIT);
    int passed = flags & ~PARSE_DIRECT_IN_BLOCK;
    if (!directInBlock)
        passed &= ~PARSE_FOR_INIT;
    bool isSingleName = true;

    state.marks.push_back(state.tokens.size());
    pushToken(state);
    const bool letBlock = scanner->token == '(' || !directInBlock;
    if (letBlock)
    {
        isSingleName = false;
        pushToken(state, '(');
        openScope(state, true);
    }
    else if (isSubStatement)
        throwAt(SyntaxError, "let declaration not directly within block", line, column);

    Names names;
    bool stopped = false;
    parseDeclarations(state, passed, names, isSingleName, stopped);

    if (letBlock)
    {
        // The names go in before the body is parsed, so a let in a body block that shares this
        // scope clashes with them.
        applyLetRule(state, names, line, column);
        if (!stopped)
        {
            pushToken(state, ')');
            if (!directInBlock)
                parseAssignment(state, passed);
            else if (scanner->token == '{')
                parseBlock(state, passed | PARSE_SHARED_SCOPE);
            else
                parseSubStatement(state, passed);
        }
        closeScope(state);
    }
    else
    {
        if (!forInit)
            pushToken(state, ';');
        // At the bottom level let acts like var: the names join varNames and no redeclaration test
        // is made.
        if (state.scopes.size() > 1)
            applyLetRule(state, names, line, column);
        else
            state.scopes.front()->varNames.insert(names.begin(), names.end());
    }
    closeSkip(state);
    if (isSingleName)
        state.isLeftHandSide = true;
}

void CScriptTokenParser::parseKeywordHead(ParseState& state, int flags)
{
    // The keyword opens the statement's skip link; the parenthesised
    // expression follows.
    state.marks.push_back(state.tokens.size());
    // The mark is left open; parseIf, parseWith and parseSwitch each close it with their last
    // closeSkip.
    pushToken(state);
    pushToken(state, '(');
    parseExpression(state, flags);
    pushToken(state, ')');
}

void CScriptTokenParser::parseIf(ParseState& state, int flags)
{
    // For "if (a) b; else c;" the list is: if ( a ) skip skip b ; else skip c ; at indices 0 to
    // 11. The skip at 4 has link 4 and leads to the else at 8, whose link of 4 leads to 12, as
    // does the link of 12 on the if.
    parseKeywordHead(state, flags);
    state.marks.push_back(state.tokens.size());
    state.tokens.emplace_back(LEX_SKIP);
    parseSubStatement(state, flags);
    closeSkip(state);
    if (scanner->token == LEX_R_ELSE)
    {
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        parseSubStatement(state, flags);
        closeSkip(state);
    }
    closeSkip(state);
}

void CScriptTokenParser::parseWith(ParseState& state, int flags)
{
    parseKeywordHead(state, flags);
    parseSubStatement(state, flags);
    closeSkip(state);
}

void CScriptTokenParser::parseSwitch(ParseState& state, int flags)
{
    parseKeywordHead(state, flags);
    state.marks.push_back(state.tokens.size());
    pushToken(state, '{');
    openScope(state, true);
    // Marks above this level belong to case and default tokens. They stay open until the closing
    // brace, so each of those links leads to that brace from wherever the clause stands.
    const std::size_t noted = state.marks.size();
    bool hasDefault = false;
    for (;;)
    {
        if (scanner->token == LEX_R_CASE)
        {
            state.marks.push_back(state.tokens.size());
            pushToken(state);
            // This link jumps over the case expression to the colon, and the link on the colon
            // jumps over the clause's statements to the next clause or the closing brace.
            state.marks.push_back(state.tokens.size());
            state.tokens.emplace_back(LEX_SKIP);
            parseExpression(state, flags | PARSE_IN_BREAKABLE);
            closeSkip(state);
        }
        else if (scanner->token == LEX_R_DEFAULT)
        {
            state.marks.push_back(state.tokens.size());
            pushToken(state);
            if (hasDefault)
                throwAtScanner(SyntaxError, "more than one switch default");
            hasDefault = true;
        }
        else if (scanner->token == '}')
        {
            while (state.marks.size() > noted)
                closeSkip(state);
            // The scope's mark lies below those of the clauses and above those of the brace and
            // the keyword, which fixes its place in this order.
            closeScope(state);
            pushToken(state, '}');
            closeSkip(state);
            closeSkip(state);
            return;
        }
        else
            throwAtScanner(SyntaxError, "invalid switch statement");

        state.marks.push_back(state.tokens.size());
        pushToken(state, ':');
        while (scanner->token != '}' && scanner->token != LEX_R_CASE && scanner->token != LEX_R_DEFAULT &&
               scanner->token != LEX_EOF)
            parseStatement(state, flags | PARSE_IN_BREAKABLE);
        closeSkip(state);
    }
}

void CScriptTokenParser::parseTry(ParseState& state, int flags)
{
    scanner->consumeToken(LEX_R_TRY);
    CScriptToken tryToken(LEX_TRY_STATEMENT);
    CScriptTokenDataTry& data = tryToken.tryData();
    // The blocks are parsed into an empty list and moved into the record; the outer list comes
    // back at the end with the whole statement as one token. Marks taken meanwhile are closed
    // before that, so none of their indices meets the wrong list.
    TOKEN_VECT outer = takeList(state.tokens);

    parseBlock(state, flags);
    data.tryBlock = takeList(state.tokens);
    scanner->expectToken(LEX_R_CATCH, LEX_R_FINALLY);
    bool unconditional = false;
    while (scanner->token == LEX_R_CATCH)
    {
        if (unconditional)
            throwAtScanner(SyntaxError, "catch after unconditional catch");
        scanner->consumeToken(LEX_R_CATCH);
        scanner->consumeToken('(');
        data.catchClauses.emplace_back();
        CScriptTokenDataTry::CatchClause& clause = data.catchClauses.back();
        // No mark, since the forward token moves into the clause's head, where it stays first even
        // if it is empty.
        openScope(state, false);
        Names names;
        CScriptToken binding = parseDestructuringVar(&names);
        clause.binding = CScriptTokenDataPtr<CScriptTokenDataDestructuringVar>(&binding.destructuringVar());
        CScriptTokenDataForwards& scope = *state.scopes.back();
        for (const std::string& name : names)
        {
            if (!scope.letNames.insert(name).second)
                break;
        }
        if (scanner->token == LEX_R_IF)
        {
            scanner->consumeToken(LEX_R_IF);
            parseExpression(state, flags);
        }
        else
            unconditional = true;
        // Taken before the block is parsed; names the block adds still reach the forward token,
        // because the scope handle shares its record.
        clause.head = takeList(state.tokens);
        scanner->consumeToken(')');
        // The block shares the clause's scope, so "let e" inside "catch (e)" is a redeclaration.
        parseBlock(state, flags | PARSE_SHARED_SCOPE);
        clause.block = takeList(state.tokens);
        state.scopes.pop_back();
    }
    if (scanner->token == LEX_R_FINALLY)
    {
        scanner->consumeToken(LEX_R_FINALLY);
        parseBlock(state, flags);
        data.finallyBlock = takeList(state.tokens);
    }
    state.tokens = std::move(outer);
    state.tokens.push_back(std::move(tryToken));
}

void CScriptTokenParser::parseFor(ParseState& state, int flags)
{
    CScriptToken loopToken(LEX_LOOP);
    CScriptTokenDataLoop& loop = loopToken.loop();
    const int labelCount = collectLoopLabels(state, loop);
    scanner->consumeToken(LEX_R_FOR);
    bool forEach = false;
    if (scanner->token == LEX_ID && scanner->tokenText == "each")
    {
        scanner->consumeToken(LEX_ID);
        forEach = true;
    }
    const std::size_t loopIndex = state.tokens.size();
    // The pushed copy shares its record with loopToken, so the lists filled in below through loop
    // appear in the outer list too.
    state.tokens.push_back(loopToken);
    scanner->consumeToken('(');
    TOKEN_VECT outer = takeList(state.tokens);

    bool letHead = false;
    if (scanner->token == LEX_R_VAR)
        parseVarStatement(state, flags | PARSE_FOR_INIT);
    else if (scanner->token == LEX_R_LET)
    {
        openScope(state, false);
        letHead = true;
        parseLet(state, flags | PARSE_DIRECT_IN_BLOCK | PARSE_FOR_INIT, false);
    }
    else if (scanner->token != ';')
        parseExpression(state, flags | PARSE_FOR_INIT);

    bool forIn = false;
    if (scanner->token == LEX_R_IN || isOf(*scanner))
    {
        // The flag was left by the head just parsed: true for an assignable expression or a single
        // declared name or pattern.
        if (!state.isLeftHandSide)
            throwAtScanner(ReferenceError, "invalid for/in left-hand side");
        forIn = true;
        if (forEach || scanner->token == LEX_R_IN)
        {
            scanner->consumeToken(LEX_R_IN);
            loop.kind = forEach ? CScriptTokenDataLoop::FOR_EACH : CScriptTokenDataLoop::FOR_IN;
        }
        else
        {
            scanner->token = LEX_T_OF;
            scanner->consumeToken(LEX_T_OF);
            loop.kind = CScriptTokenDataLoop::FOR_OF;
        }
        // So far the list holds the loop variable. A let scope's forward token is moved on to
        // init, and the object to walk goes to iteration below.
        loop.condition = takeList(state.tokens);
        if (!loop.condition.empty() && loop.condition.front().id() == LEX_T_FORWARD)
        {
            loop.init.push_back(std::move(loop.condition.front()));
            loop.condition.erase(loop.condition.begin());
        }
        parseExpression(state, flags);
    }
    else
    {
        scanner->expectToken(';');
        // The semicolon is kept in init but not in condition: "for (i = 0; i < 9; i++)" gives init
        // "i = 0 ;", condition "i < 9" and iteration "i ++".
        state.tokens.push_back(scannerToken());
        scanner->consumeToken(';');
        loop.init = takeList(state.tokens);
        if (scanner->token != ';')
            parseExpression(state, flags);
        scanner->consumeToken(';');
        loop.condition = takeList(state.tokens);
        if (scanner->token != ')')
            parseExpression(state, flags);
    }
    scanner->consumeToken(')');
    loop.iteration = takeList(state.tokens);

    // Only the function and yield flags are carried over from outside. After a let head a block
    // body declares its names in the head's scope.
    int bodyFlags = PARSE_IN_BREAKABLE | PARSE_IN_LOOP | (flags & (PARSE_IN_FUNCTION | PARSE_YIELD_ALLOWED));
    if (letHead)
        bodyFlags |= PARSE_SHARED_SCOPE;
    if (scanner->token == LEX_R_LET || scanner->token == LEX_R_FUNCTION)
        parseSubStatement(state, bodyFlags);
    else
        parseStatement(state, bodyFlags);
    if (letHead)
        state.scopes.pop_back();
    loop.body = takeList(state.tokens);
    state.tokens = std::move(outer);

    if (forIn)
    {
        // The next step: the loop variable takes the running iterator's next value.
        loop.condition.emplace_back('=');
        // For "for (x in o)" condition ends up as x = LEX_T_EXCEPTION_VAR . next ( ) ; and
        // iteration as o.
        loop.condition.emplace_back(LEX_T_EXCEPTION_VAR);
        loop.condition.emplace_back('.');
        loop.condition.emplace_back(LEX_ID);
        loop.condition.back().string().text = "next";
        loop.condition.emplace_back('(');
        loop.condition.emplace_back(')');
        loop.condition.emplace_back(';');
        state.tokens[loopIndex].setId(LEX_FOR_IN);
    }
    state.loopLabels.resize(state.loopLabels.size() - static_cast<std::size_t>(labelCount));
}

void CScriptTokenParser::parseWhile(ParseState& state, int flags)
{
    CScriptToken loopToken(LEX_LOOP);
    CScriptTokenDataLoop& loop = loopToken.loop();
    const bool isDo = scanner->token == LEX_R_DO;
    loop.kind = isDo ? CScriptTokenDataLoop::DO : CScriptTokenDataLoop::WHILE;
    const int labelCount = collectLoopLabels(state, loop);
    scanner->consumeToken(scanner->token);
    state.tokens.push_back(loopToken);
    TOKEN_VECT outer = takeList(state.tokens);
    // while reads its condition before the body and do after it, but both end up in the same
    // fields of the record.
    if (!isDo)
    {
        scanner->consumeToken('(');
        parseExpression(state, flags);
        scanner->consumeToken(')');
        loop.condition = takeList(state.tokens);
    }
    parseSubStatement(state, flags | PARSE_IN_BREAKABLE | PARSE_IN_LOOP);
    loop.body = takeList(state.tokens);
    if (isDo)
    {
        scanner->consumeToken(LEX_R_WHILE);
        scanner->consumeToken('(');
        parseExpression(state, flags);
        scanner->consumeToken(')');
        loop.condition = takeList(state.tokens);
        scanner->consumeToken(';');
    }
    state.tokens = std::move(outer);
    state.loopLabels.resize(state.loopLabels.size() - static_cast<std::size_t>(labelCount));
}

void CScriptTokenParser::parseFunction(ParseState& state, int flags, bool hoistingRefused)
{
    NestingGuard nesting(*this);
    const int line = scanner->line();
    const int column = scanner->column();
    // Together with end below it measures the source text up to the start of the token after the
    // function.
    const char* const start = scanner->position().tokenStart;
    int id;
    if (flags & PARSE_ACCESSOR)
    {
        // parseObjectLiteral put the "get" or "set" token at the end of the list just for this
        // test; it is removed again.
        id = state.tokens.back().string().text == "get" ? LEX_GETTER : LEX_SETTER;
        state.tokens.pop_back();
    }
    else
    {
        scanner->consumeToken(LEX_R_FUNCTION);
        id = (flags & PARSE_DIRECT_IN_BLOCK) ? LEX_FUNCTION_STATEMENT : LEX_FUNCTION_EXPRESSION;
    }
    // Only a function statement directly in the program or function body is hoisted, which is when
    // a single scope is open.
    const bool hoisted = !hoistingRefused && id == LEX_FUNCTION_STATEMENT && state.scopes.size() == 1;

    CScriptToken function(id);
    CScriptTokenDataFnc& data = function.fnc();
    if (scanner->token == LEX_ID || (flags & PARSE_ACCESSOR))
    {
        data.name = scanner->tokenText;
        scanner->consumeToken(LEX_ID, LEX_STRING);
    }
    else if (id == LEX_FUNCTION_STATEMENT)
        throwAtScanner(SyntaxError, "Function statement requires a name.");

    scanner->consumeToken('(');
    while (scanner->token != ')')
    {
        data.parameters.push_back(parseDestructuringVar(nullptr));
        if (scanner->token != ')')
            scanner->consumeToken(',', ')');
    }
    // The ")" is read as the "{" it leads to, so that a slash opening the
    // body counts as the start of an operand.
    scanner->token = '{';
    scanner->consumeToken('{');
    data.fileName = scanner->fileName;
    data.line = scanner->line();

    // A state of its own keeps the labels, scopes, marks and yield and return flags of the
    // enclosing code apart from the body's. Its first scope is the one parseBlock opens.
    ParseState body;
    if (scanner->token == '{' || (flags & PARSE_ACCESSOR))
        parseBlock(body, PARSE_IN_FUNCTION | PARSE_YIELD_ALLOWED);
    else
    {
        // A body without braces is one expression and counts as a returned value, so a yield in it
        // ends in the error below.
        parseExpression(body, PARSE_YIELD_ALLOWED);
        scanner->consumeToken(';');
        body.returnValueSeen = true;
    }
    if (body.yieldSeen && body.returnValueSeen)
        throwAt(TypeError, "generator function returns a value.", line, column);
    data.isGenerator = body.yieldSeen;
    data.body = takeList(body.tokens);
    const char* const end = scanner->position().tokenStart;
    data.sourceBytes = end > start ? static_cast<std::size_t>(end - start) : 0;

    if (hoisted)
    {
        function.setId(LEX_FUNCTION_HOISTED);
        state.scopes.front()->functions.insert(function);
    }
    state.tokens.push_back(std::move(function));
}

// ---------------------------------------------------------------------------
// Expressions

void CScriptTokenParser::parseExpression(ParseState& state, int flags)
{
    parseAssignment(state, flags);
    while (scanner->token == ',')
    {
        pushToken(state);
        // Only the first operand can be a label, and the result of a comma cannot be assigned to.
        parseAssignment(state, flags & ~PARSE_LABEL_ALLOWED);
        state.isLeftHandSide = false;
    }
}

void CScriptTokenParser::parseAssignment(ParseState& state, int flags)
{
    NestingGuard nesting(*this);
    parseConditional(state, flags);
    if (isAssignmentOperator(scanner->token))
    {
        // parseConditional has just set the flag for the operand on the left. The recursion makes
        // assignment right-associative: in "a = b = c" the flag is tested for a, then for b.
        if (!state.isLeftHandSide)
            throwAtScanner(ReferenceError, "invalid assignment left-hand side");
        pushToken(state);
        parseAssignment(state, flags & ~PARSE_LABEL_ALLOWED);
        state.isLeftHandSide = false;
    }
}

void CScriptTokenParser::parseConditional(ParseState& state, int flags)
{
    parseLogic(state, flags, LEX_OROR, LEX_ANDAND);
    if (scanner->token != '?')
        return;
    flags &= ~(PARSE_LABEL_ALLOWED | PARSE_FOR_INIT);
    state.marks.push_back(state.tokens.size());
    pushToken(state);
    parseAssignment(state, flags);
    // In "a ? b : c" the "?" at index 1 gets link 2 and leads to the ":" at 3, whose link of 2
    // leads past c.
    closeSkip(state);
    state.marks.push_back(state.tokens.size());
    pushToken(state, ':');
    parseAssignment(state, flags);
    closeSkip(state);
    state.isLeftHandSide = false;
}

void CScriptTokenParser::parseLogic(ParseState& state, int flags, int op, int nextOp)
{
    // One method serves two levels: called for LEX_OROR it reads its operands as LEX_ANDAND
    // chains, which in turn read unary and binary operands. So && binds tighter than ||.
    auto operand = [&](int operandFlags) {
        if (nextOp)
            parseLogic(state, operandFlags, nextOp, 0);
        else
            parseUnaryAndBinary(state, operandFlags);
    };
    operand(flags);
    // Marks pile up until the chain ends: in "a || b || c" the operators at 1 and 3 get links 4
    // and 2, both leading to 5, so one jump leaves the chain.
    const std::size_t marksBefore = state.marks.size();
    bool seen = false;
    while (scanner->token == op)
    {
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        flags &= ~PARSE_LABEL_ALLOWED;
        operand(flags);
        seen = true;
    }
    // Every operator of the chain skips to the chain's end.
    while (state.marks.size() > marksBefore)
        closeSkip(state);
    if (seen)
        state.isLeftHandSide = false;
}

void CScriptTokenParser::parseUnaryAndBinary(ParseState& state, int flags)
{
    // Operands and operators are appended in source order without regard to precedence, so whoever
    // reads the list must apply it.
    bool operatorSeen = false;
    for (;;)
    {
        for (;;)
        {
            const int t = scanner->token;
            if (t == '!' || t == '+' || t == '-' || t == '~' || t == LEX_R_TYPEOF || t == LEX_R_VOID ||
                t == LEX_R_DELETE)
            {
                pushToken(state);
                operatorSeen = true;
                flags &= ~PARSE_LABEL_ALLOWED;
                continue;
            }
            if (t == LEX_PLUSPLUS || t == LEX_MINUSMINUS)
            {
                pushToken(state);
                operatorSeen = true;
                flags &= ~PARSE_LABEL_ALLOWED;
                if (scanner->token == LEX_ID && scanner->tokenText == "this")
                    throwAtScanner(SyntaxError,
                                   t == LEX_PLUSPLUS ? "invalid increment operand" : "invalid decrement operand");
            }
            break;
        }
        parseCall(state, flags);
        // A ++ or -- on a new line belongs to the next statement as its prefix.
        if (!scanner->lineBreakBefore && (scanner->token == LEX_PLUSPLUS || scanner->token == LEX_MINUSMINUS))
        {
            pushToken(state);
            operatorSeen = true;
        }
        // In a for head "in" separates the variable from the object, so it has to be left to
        // parseFor.
        if ((flags & PARSE_FOR_INIT) && scanner->token == LEX_R_IN)
            break;
        if (!isBinaryOperator(scanner->token))
            break;
        pushToken(state);
        operatorSeen = true;
        flags &= ~PARSE_LABEL_ALLOWED;
    }
    if (operatorSeen)
        state.isLeftHandSide = false;
}

void CScriptTokenParser::parseCall(ParseState& state, int flags)
{
    // Set when parsePrimary reads the callee of new, and removed before going deeper, so it
    // concerns just this level. In "new a.b(1).c" the inner parseCall stops after "(1)" and the
    // outer one reads ".c".
    const bool newCall = flags & PARSE_NEW_CALL;
    flags &= ~PARSE_NEW_CALL;
    parsePrimary(state, flags);
    parseMemberSuffixes(state, flags);
    while (scanner->token == '(')
    {
        state.isLeftHandSide = false;
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        // Arguments overwrite the flag. The false restored after them makes "f() = 1" an error,
        // while a member suffix sets it to true again, as in "f().x = 1".
        state.savedLeftHandSide.push_back(state.isLeftHandSide);
        while (scanner->token != ')')
        {
            parseAssignment(state, flags & ~(PARSE_FOR_INIT | PARSE_LABEL_ALLOWED));
            if (scanner->token != ')')
                pushToken(state, ',', ')');
        }
        state.isLeftHandSide = state.savedLeftHandSide.back();
        state.savedLeftHandSide.pop_back();
        pushToken(state, ')');
        closeSkip(state);
        if (newCall)
            return;  // member suffixes after new's arguments belong to the enclosing expression
        parseMemberSuffixes(state, flags);
    }
}

void CScriptTokenParser::parseMemberSuffixes(ParseState& state, int flags)
{
    while (scanner->token == '.' || scanner->token == '[')
    {
        if (scanner->token == '.')
        {
            pushToken(state);
            // After a dot a keyword is a plain name; the id is changed first because the next
            // pushToken demands LEX_ID.
            if (isKeywordToken(*scanner))
                scanner->token = LEX_ID;  // obj.default, obj.new
            pushToken(state, LEX_ID);
        }
        else
        {
            state.marks.push_back(state.tokens.size());
            pushToken(state);
            state.savedLeftHandSide.push_back(state.isLeftHandSide);
            parseExpression(state, flags & ~(PARSE_FOR_INIT | PARSE_LABEL_ALLOWED));
            state.isLeftHandSide = state.savedLeftHandSide.back();
            state.savedLeftHandSide.pop_back();
            pushToken(state, ']');
            closeSkip(state);
        }
        state.isLeftHandSide = true;
    }
}

void CScriptTokenParser::parsePrimary(ParseState& state, int flags)
{
    NestingGuard nesting(*this);
    state.isLeftHandSide = false;
    const int inner = flags & ~(PARSE_LABEL_ALLOWED | PARSE_FOR_INIT);
    switch (scanner->token)
    {
    case '(':
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        parseExpression(state, inner);
        // A name in parentheses is not a target, so "(a) = 1" is refused.
        state.isLeftHandSide = false;
        pushToken(state, ')');
        closeSkip(state);
        return;
    case '[':
        // PARSE_FOR_INIT is kept for literals, as decideLiteral needs it to recognise a pattern
        // before "in" or "of".
        parseArrayLiteral(state, flags & ~PARSE_LABEL_ALLOWED);
        return;
    case '{':
        parseObjectLiteral(state, flags & ~PARSE_LABEL_ALLOWED);
        return;
    case LEX_INT:
    case LEX_FLOAT:
    case LEX_STRING:
    case LEX_REGEXP:
    case LEX_R_TRUE:
    case LEX_R_FALSE:
    case LEX_R_NULL:
        pushToken(state);
        return;
    case LEX_ID:
    {
        const std::string name = scanner->tokenText;
        const std::size_t index = state.tokens.size();
        pushToken(state);
        if (scanner->token == ':' && (flags & PARSE_LABEL_ALLOWED))
        {
            if (std::find(state.labels.begin(), state.labels.end(), name) != state.labels.end())
                throwAt(SyntaxError, "dublicate label '" + name + "'", scanner->line(),
                        scanner->column() - static_cast<int>(name.size()));
            state.tokens[index].setId(LEX_LABEL);
            state.labels.push_back(name);
        }
        else if (name == "this")
        {
            // The name is an ordinary LEX_ID, so writes to it are caught here by its text; the 4
            // is its length.
            if (isAssignmentOperator(scanner->token))
                throwAt(SyntaxError, "invalid assignment left-hand side", scanner->line(), scanner->column() - 4);
            if (scanner->token == LEX_PLUSPLUS || scanner->token == LEX_MINUSMINUS)
                throwAt(SyntaxError,
                        scanner->token == LEX_PLUSPLUS ? "invalid increment operand" : "invalid decrement operand",
                        scanner->line(), scanner->column() - 4);
        }
        else
            state.isLeftHandSide = true;
        return;
    }
    case LEX_R_LET:
        parseLet(state, inner & ~PARSE_DIRECT_IN_BLOCK, false);
        return;
    case LEX_R_NEW:
        state.marks.push_back(state.tokens.size());
        pushToken(state);
        parseCall(state, inner | PARSE_NEW_CALL);
        state.isLeftHandSide = false;
        closeSkip(state);
        return;
    case LEX_R_FUNCTION:
        parseFunction(state, inner & ~PARSE_DIRECT_IN_BLOCK, true);
        return;
    case LEX_R_YIELD:
        if (!(flags & PARSE_YIELD_ALLOWED))
            throwAtScanner(SyntaxError, "'yield' expression, but not in a function.");
        pushToken(state);
        if (scanner->token != ';' && scanner->token != '}' && scanner->token != LEX_EOF &&
            !scanner->lineBreakBefore)
            parseExpression(state, inner);
        state.yieldSeen = true;
        return;
    default:
        throwAtScanner(SyntaxError, "Got unexpected " + tokenToText(scanner->token));
    }
}

// ---------------------------------------------------------------------------
// Array and object literals

void CScriptTokenParser::parseLiteralValue(ParseState& state, int flags, CScriptTokenDataObjectLiteral& literal,
                                           CScriptTokenDataObjectLiteral::Element& element)
{
    state.savedLeftHandSide.push_back(state.isLeftHandSide);
    // The nested flag is passed on only when the value itself opens with a bracket or brace, so
    // that decideLiteral can leave the verdict to the enclosing literal.
    int valueFlags = flags & ~(PARSE_FOR_INIT | PARSE_NESTED_LITERAL);
    if (scanner->token == '[' || scanner->token == '{')
        valueFlags |= PARSE_NESTED_LITERAL;
    TOKEN_VECT outer = takeList(state.tokens);
    parseAssignment(state, valueFlags);
    element.value = takeList(state.tokens);
    state.tokens = std::move(outer);
    // One element that cannot be assigned to rules the whole literal out for good: "[a, 1]" is a
    // plain value.
    if (literal.destructuring)
        literal.destructuring = state.isLeftHandSide;
    state.isLeftHandSide = state.savedLeftHandSide.back();
    state.savedLeftHandSide.pop_back();
}

void CScriptTokenParser::decideLiteral(CScriptTokenDataObjectLiteral& literal, int flags)
{
    // Runs after the closing bracket, so scanner->token is what follows the literal. An outermost
    // literal is settled here: "[a, b] = c" is a target because of the "=", "[a, b];" is a value.
    // setDestructuring passes the verdict on to nested candidates. A shorthand element has already
    // cleared undecided, which skips the look at the next token.
    const bool nested = flags & PARSE_NESTED_LITERAL;
    const int next = scanner->token;
    if (!literal.destructuring)
    {
        if (!nested)
            literal.setDestructuring(false);
    }
    else if (!literal.undecided)
    {
        if (!nested)
            literal.setDestructuring(true);
    }
    else if (nested)
    {
        const int ownClose = literal.kind == CScriptTokenDataObjectLiteral::ARRAY ? ']' : '}';
        if (next != ',' && next != '=' && next != ownClose)
            literal.destructuring = false;
    }
    else
        literal.setDestructuring(next == '=' ||
                                 ((flags & PARSE_FOR_INIT) && (next == LEX_R_IN || isOf(*scanner))));
}

void CScriptTokenParser::parseArrayLiteral(ParseState& state, int flags)
{
    NestingGuard nesting(*this);
    CScriptToken token(LEX_OBJECT_LITERAL);
    CScriptTokenDataObjectLiteral& literal = token.objectLiteral();
    literal.kind = CScriptTokenDataObjectLiteral::ARRAY;
    literal.destructuring = true;
    literal.undecided = true;
    scanner->consumeToken('[');
    // A comma where a value should be makes an empty element that still takes an index: "[a,,b]"
    // has keys 0, 1 and 2, with nothing in 1. A trailing comma adds none.
    for (int index = 0; scanner->token != ']'; ++index)
    {
        CScriptTokenDataObjectLiteral::Element element;
        element.key = std::to_string(index);
        if (scanner->token != ',')
            parseLiteralValue(state, flags, literal, element);
        literal.elements.push_back(std::move(element));
        if (scanner->token != ']')
            scanner->consumeToken(',', ']');
    }
    scanner->consumeToken(']');
    decideLiteral(literal, flags);
    state.isLeftHandSide = literal.destructuring;
    state.tokens.push_back(std::move(token));
}

void CScriptTokenParser::parseObjectLiteral(ParseState& state, int flags)
{
    NestingGuard nesting(*this);
    CScriptToken token(LEX_OBJECT_LITERAL);
    CScriptTokenDataObjectLiteral& literal = token.objectLiteral();
    literal.kind = CScriptTokenDataObjectLiteral::OBJECT;
    literal.destructuring = true;
    literal.undecided = true;
    // Holds the error for a shorthand element such as "{a}" until the literal proves not to be a
    // target. It is freed unthrown if the literal is accepted.
    std::unique_ptr<CScriptException> deferred;
    scanner->consumeToken('{');
    while (scanner->token != '}')
    {
        CScriptTokenDataObjectLiteral::Element element;
        // A keyword or "this" may name a property but never a variable: it has no shorthand.
        const bool keywordKey =
            isKeywordToken(*scanner) || (scanner->token == LEX_ID && scanner->tokenText == "this");
        if (keywordKey)
            scanner->token = LEX_ID;
        if (scanner->token == LEX_ID)
        {
            const CScriptToken keyToken = scannerToken();
            element.key = scanner->tokenText;
            scanner->consumeToken(LEX_ID);
            // An accessor only if a name follows; in "{get: 1}" the word is an ordinary key.
            if ((element.key == "get" || element.key == "set") &&
                (scanner->token == LEX_ID || scanner->token == LEX_STRING))
            {
                element.key = scanner->tokenText;
                TOKEN_VECT outer = takeList(state.tokens);
                state.tokens.push_back(keyToken);
                parseFunction(state, (flags & ~(PARSE_FOR_INIT | PARSE_NESTED_LITERAL)) | PARSE_ACCESSOR, true);
                element.value = takeList(state.tokens);
                state.tokens = std::move(outer);
                literal.destructuring = false;
            }
            else if ((scanner->token == ',' || scanner->token == '}') && literal.destructuring && !keywordKey)
            {
                // A shorthand element: valid only in a destructuring target.
                element.value.push_back(keyToken);
                literal.undecided = false;
                if (!deferred)
                    deferred = std::make_unique<CScriptException>(
                        SyntaxError, "Got '" + tokenToText(scanner->token) + "' expected ':'", scanner->fileName,
                        scanner->line(), scanner->column());
            }
            else
            {
                scanner->consumeToken(':');
                parseLiteralValue(state, flags, literal, element);
            }
        }
        else
        {
            // Numeric keys are stored as the decimal text of their value, not as they were
            // spelled.
            if (scanner->token == LEX_STRING)
                element.key = scanner->tokenText;
            else if (scanner->token == LEX_INT || scanner->token == LEX_FLOAT)
                element.key = numberToText(textToNumber(scanner->tokenText), 10);
            else
                scanner->expectToken(LEX_ID, LEX_STRING);
            scanner->consumeToken(scanner->token);
            scanner->consumeToken(':');
            parseLiteralValue(state, flags, literal, element);
        }
        literal.elements.push_back(std::move(element));
        // In "{a, b: 1}" the error saved at a is thrown once the 1 shows that this is no target.
        // release() passes the exception on to the catcher.
        if (!literal.destructuring && deferred)
            throw deferred.release();
        if (scanner->token != '}')
            scanner->consumeToken(',', '}');
    }
    scanner->consumeToken('}');
    if (!literal.destructuring && deferred)
        throw deferred.release();
    decideLiteral(literal, flags);
    state.isLeftHandSide = literal.destructuring;
    state.tokens.push_back(std::move(token));
}

// ---------------------------------------------------------------------------
// Declared names and patterns

CScriptToken CScriptTokenParser::parseDestructuringVar(Names* names, bool* isPattern)
{
    NestingGuard nesting(*this);
    CScriptToken token(LEX_DESTRUCTURING_VAR);
    token.line = static_cast<uint16_t>(scanner->line());
    token.column = static_cast<uint16_t>(scanner->column());
    if (isPattern)
        *isPattern = scanner->token == '[' || scanner->token == '{';
    readDestructuringTarget(token.destructuringVar(), std::string(), names);
    return token;
}

void CScriptTokenParser::readDestructuringTarget(CScriptTokenDataDestructuringVar& target, const std::string& key,
                                                 Names* names)
{
    NestingGuard nesting(*this);
    // Flattens nested patterns into one list. "[a, {b: c}]" gives ("", "["), ("0", "a"), ("1",
    // "{"), ("b", "c"), ("1", "}") and ("", "]"); a lone name gives one pair.
    auto& pattern = target.pattern;
    if (scanner->token == '[')
    {
        pattern.emplace_back(key, "[");
        scanner->consumeToken('[');
        for (int index = 0;; ++index)
        {
            if (scanner->token == ']')
            {
                scanner->consumeToken(']');
                break;
            }
            // A hole is kept as an empty pair, while the index still counts it.
            if (scanner->token == ',')
                pattern.emplace_back(std::string(), std::string());
            else
                readDestructuringTarget(target, std::to_string(index), names);
            if (scanner->token != ']')
                scanner->consumeToken(',', ']');
        }
        pattern.emplace_back(key, "]");
    }
    else if (scanner->token == '{')
    {
        pattern.emplace_back(key, "{");
        scanner->consumeToken('{');
        for (;;)
        {
            if (scanner->token == '}')
            {
                scanner->consumeToken('}');
                break;
            }
            // Whether a name is a key or a shorthand shows only at the next token. Without a colon
            // the scanner goes back and the name is read again as its own target, so "{a}" yields
            // the pair ("a", "a").
            const CScriptScannerPosition at = scanner->position();
            const std::string name = scanner->tokenText;
            scanner->consumeToken(LEX_ID, LEX_STRING);
            if (scanner->token == ':')
            {
                scanner->consumeToken(':');
                readDestructuringTarget(target, name, names);
            }
            else
            {
                scanner->rewind(at);
                readDestructuringTarget(target, name, names);
            }
            if (scanner->token != '}')
                scanner->consumeToken(',', '}');
        }
        pattern.emplace_back(key, "}");
    }
    else
    {
        const std::string name = scanner->tokenText;
        pattern.emplace_back(key, name);
        if (names)
            names->push_back(name);
        scanner->consumeToken(LEX_ID);
    }
}

// ---------------------------------------------------------------------------
// Reading

bool CScriptTokenParser::expectToken(int expected, int alternative)
{
    // The last statement of a list may lack its semicolon. This is the one case that returns
    // false, which tells consumeToken not to advance.
    if (expected == ';' && (token == LEX_EOF || token == '}'))
        return false;
    if (token == expected || token == alternative)
        return true;
    if (expected == LEX_EOF)
        throwError(SyntaxError, "Got unexpected " + tokenToText(token));
    std::string message = "Got '" + tokenToText(token) + "' expected '" + tokenToText(expected) + "'";
    if (alternative != -1)
        message += " or '" + tokenToText(alternative) + "'";
    throwError(SyntaxError, message);
}

void CScriptTokenParser::consumeToken(int expected, int alternative)
{
    if (!expectToken(expected, alternative))
        return;
    skipTokens(1);
}

void CScriptTokenParser::skipTokens(int n)
{
    if (positions.empty())
        return;
    Position& top = positions.back();
    // n is a skip link: n - 1 tokens are jumped and one more is stepped over below, so from index
    // 4 a link of 5 ends at 9. Zero and one both move by one token.
    top.index += static_cast<std::size_t>(n > 1 ? n - 1 : 0);
    if (top.index >= top.list->size())
    {
        // A link past its list: leave the list as its last token would.
        top.index = top.list->size() - 1;
    }
    prevPosition = top;
    // An end of input (of the top-level list or of a frame) is never stepped over.
    if ((*top.list)[top.index].id() != LEX_EOF)
    {
        // A list that is used up is dropped at once, so positions left on the stack point at a
        // real token and reading goes on where the list below stood.
        if (++top.index >= top.list->size())
            positions.pop_back();
    }
    token = positions.empty() ? LEX_EOF : currentToken().id();
}

void CScriptTokenParser::pushTokenList(const TOKEN_VECT& list)
{
    // An empty list has no current token to point at. The stack holds only a pointer, so the list
    // must outlive its reading.
    if (list.empty())
        return;
    positions.push_back({&list, 0});
    token = list.front().id();
}

CScriptTokenParser::Frame::Frame(CScriptTokenParser& r, const TOKEN_VECT& list)
    : reader(r), depth(r.positions.size()), previous(r.prevPosition)
{
    // The end token lies beneath the list, so a read that uses the list up finds LEX_EOF, which
    // skipTokens doesn't pass, and can't run on into the caller's tokens.
    static const TOKEN_VECT endOfFrame(1, CScriptToken(LEX_EOF));
    reader.positions.push_back({&endOfFrame, 0});
    if (!list.empty())
        reader.positions.push_back({&list, 0});
    reader.token = reader.currentToken().id();
}

CScriptTokenParser::Frame::~Frame()
{
    // Cuts the stack back however the frame ended, including a throw or an early return with lists
    // still pushed.
    if (reader.positions.size() > depth)
        reader.positions.resize(depth);
    reader.token = reader.positions.empty() ? LEX_EOF : reader.currentToken().id();
    reader.prevPosition = previous;
}

std::string CScriptTokenParser::tokenText() const
{
    if (token >= LEX_ID && token <= LEX_LOOP_LABEL)
        return currentToken().string().text;
    return std::string();
}

void CScriptTokenParser::throwError(int type, const std::string& message) const
{
    // With nothing left to read there is no current token, and -1 stands for the unknown position.
    const bool known = !positions.empty();
    throw new CScriptException(type, message, fileName, known ? currentLine() : -1, known ? currentColumn() : -1);
}

void CScriptTokenParser::throwError(int type, const std::string& message, const Position& at) const
{
    // The position must point into a list that still exists.
    const CScriptToken& t = (*at.list)[at.index];
    throw new CScriptException(type, message, fileName, t.line, t.column);
}
