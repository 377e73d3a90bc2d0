// Statements and control flow. Break, continue, return and throw travel in
// the one execution state passed through every statement; a statement that
// finds it abrupt passes over itself by its skip link, until a construct that
// owns the completion (a loop, a label, a switch, a try statement or a call)
// clears or converts it.

#include "ScriptEngine/CTinyJS.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptScopeGuard.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <algorithm>

namespace
{

// Sets the try-active flag for as long as it lives, then restores it.
class TryActive
{
public:
    // The old value is saved before the flag is set, so nested try statements unwind in order: the
    // inner guard puts back true and the outermost puts back false.
    explicit TryActive(bool& flag) : flag(flag), saved(flag) { flag = true; }
    ~TryActive() { flag = saved; }
    // A copy would write the saved value back a second time, at a moment unrelated to the end of
    // the try statement.
    TryActive(const TryActive&) = delete;
    TryActive& operator=(const TryActive&) = delete;

    // Tells whether another try was already in force when this guard was made. runTry uses it to
    // decide if an unhandled throw can stay in the execution state or has to leave the script.
    bool wasActive() const { return saved; }

private:
    bool& flag;
    bool saved;
};

}  // namespace

// Chooses a handler by the current token alone. Whether the statement runs or is passed over, the
// reader ends behind it, and the loops in runBlock and runSwitch depend on that to advance.
// LEX_EOF is the exception: it is left in place, so those loops test for it themselves.
void CTinyJS::runStatement(CScriptResult& execute)
{
    switch (tokenReader->token)
    {
    case LEX_EOF:
        return;
    case ';':
        tokenReader->consumeToken(';');
        return;
    case '{':
        runBlock(execute);
        return;
    case LEX_T_FORWARD:
        runForwards();
        return;
    case LEX_FUNCTION_STATEMENT:
        // This function is bound when control reaches the statement, not on entry to the block, so
        // it must not be bound while a jump is passing over it. It goes into the var scope,
        // replacing a child of the same name, and so outlives the enclosing block.
        if (execute.isNormal())
        {
            CScriptVarEntryPtr function = newFunction(tokenReader->currentToken());
            scopeStack.back()->varDeclarationScope()->addChildOrReplace(function->name, function->value,
                                                                         SCRIPTVARENTRY_VARDEFAULT);
        }
        tokenReader->consumeToken(LEX_FUNCTION_STATEMENT);
        return;
    // Nothing is bound here: runForwards binds functions ahead of the statements, from the list in
    // the forward token.
    case LEX_FUNCTION_HOISTED:
        tokenReader->consumeToken(LEX_FUNCTION_HOISTED);
        return;
    case LEX_R_VAR:
    case LEX_R_LET:
    case LEX_R_CONST:
        runDeclarationStatement(execute);
        return;
    case LEX_R_IF:
        runIf(execute);
        return;
    case LEX_LOOP:
        runLoop(execute);
        return;
    case LEX_FOR_IN:
        runForIn(execute);
        return;
    case LEX_R_BREAK:
    case LEX_R_CONTINUE:
        runJump(execute);
        return;
    case LEX_R_RETURN:
        runReturn(execute);
        return;
    case LEX_R_THROW:
        runThrow(execute);
        return;
    case LEX_R_WITH:
        runWith(execute);
        return;
    case LEX_R_SWITCH:
        runSwitch(execute);
        return;
    case LEX_TRY_STATEMENT:
        runTry(execute);
        return;
    case LEX_LABEL:
        runLabelled(execute);
        return;
    // The label leaves no trace in the state. A loop carries its own label list, which loopGoesOn
    // compares with the target of a jump.
    case LEX_LOOP_LABEL:
        tokenReader->consumeToken(LEX_LOOP_LABEL);
        tokenReader->consumeToken(':');
        return;
    // Here the skip token stands in front of an expression and carries the link past it. In the
    // normal state it is merely consumed and the expression is evaluated below.
    case LEX_SKIP:
        if (execute.isAbrupt())
        {
            skipByLink();
            return;
        }
        tokenReader->consumeToken(LEX_SKIP);
        break;
    default:
        break;
    }
    // An expression statement.
    CScriptVarEntryRef result = evaluateExpression(execute);
    // The last expression statement to complete gives the state its value. In an abrupt state the
    // same field holds the thrown or returned value, so it must not be overwritten.
    if (execute.isNormal())
        execute.value = result->value;
    tokenReader->consumeToken(';');
}

// Common entry of statements that begin with a keyword or brace carrying a skip link. On false the
// reader is already past the whole statement and the caller must return without reading more. On
// true the first token is gone, so a caller that needs the keyword or its position has to fetch it
// beforehand, as runJump and runThrow do.
bool CTinyJS::startStatement(CScriptResult& execute)
{
    if (execute.isAbrupt())
    {
        skipByLink();
        return false;
    }
    tokenReader->consumeToken(tokenReader->token);
    return true;
}

void CTinyJS::runBlock(CScriptResult& execute)
{
    if (!startStatement(execute))
        return;
    CScriptScopeGuard scopes(this);
    // A let scope is pushed only when the block declares something; the guard takes it off again
    // on every way out, a C++ exception included.
    if (tokenReader->token == LEX_T_FORWARD)
    {
        scopes.pushLetScope();
        runForwards();
    }
    // The loop does not stop when a statement turns the state abrupt. The remaining statements are
    // still visited and pass over themselves, which brings the reader to the closing brace that is
    // consumed below.
    while (tokenReader->token != '}' && tokenReader->token != LEX_EOF)
        runStatement(execute);
    tokenReader->consumeToken('}');
}

// Creates the names of a block or function body before its statements run. The forward token is
// consumed last because the name sets and function declarations are read out of its data.
void CTinyJS::runForwards()
{
    const CScriptTokenDataForwards& forwards = tokenReader->currentToken().forwards();
    CScriptVarScopePtr scope = scopeStack.back();
    CScriptVarScopePtr letScope = scope->letDeclarationScope();
    CScriptVarScopePtr varScope = scope->varDeclarationScope();
    // Names that exist already keep their values: a redeclared var, a parameter.
    auto declare = [this](const CScriptVarScopePtr& target, const std::set<std::string>& names, int flags) {
        for (const std::string& name : names)
            if (!target->findChild(name))
                target->addChild(name, undefinedValue, flags);
    };
    declare(letScope, forwards.letNames, SCRIPTVARENTRY_VARDEFAULT);
    declare(varScope, forwards.varNames, SCRIPTVARENTRY_VARDEFAULT);
    // Constants go into the var scope, not the let scope, so unlike let names they are not
    // confined to their block.
    declare(varScope, forwards.constNames, SCRIPTVARENTRY_CONSTDEFAULT);
    // Functions come after the variables and overwrite the value of a name that exists. With "var
    // f; function f() {}" the entry f is first created as undefined and then receives the
    // function; of two functions with one name, the later wins.
    for (const CScriptToken& declaration : forwards.functions)
    {
        CScriptVarEntryPtr function = newFunction(declaration);
        if (CScriptVarEntryPtr existing = varScope->findChild(function->name))
            existing->value = function->value;
        else
            varScope->addChild(function->name, function->value, SCRIPTVARENTRY_VARDEFAULT);
    }
    tokenReader->consumeToken(LEX_T_FORWARD);
}

void CTinyJS::runDeclarationStatement(CScriptResult& execute)
{
    const int keyword = tokenReader->token;
    if (!startStatement(execute))
        return;
    if (keyword == LEX_R_LET && tokenReader->token == '(')
    {
        // The let statement: its names live in a scope of its own.
        tokenReader->consumeToken('(');
        CScriptScopeGuard scopes(this);
        scopes.pushLetScope();
        if (tokenReader->token == LEX_T_FORWARD)
            runForwards();
        runDeclarations(execute, true);
        tokenReader->consumeToken(')');
        // If an initialiser threw, this call is still needed: in the abrupt state it moves the
        // reader past the body.
        runStatement(execute);
        return;
    }
    runDeclarations(execute, false);
    tokenReader->consumeToken(';');
}

// Works through a comma-separated list and stops in front of whatever token follows it, leaving
// the ')' or ';' to the caller. With letHead set, the caller must have pushed the let scope of the
// statement, since the top of the scope stack is taken for it.
void CTinyJS::runDeclarations(CScriptResult& execute, bool letHead)
{
    for (;;)
    {
        tokenReader->expectToken(LEX_DESTRUCTURING_VAR);
        // The pattern is held before its token is consumed, because it is needed again after the
        // initialiser has been evaluated.
        CScriptTokenDataPtr<CScriptTokenDataDestructuringVar> pattern(
            &tokenReader->currentToken().destructuringVar());
        tokenReader->consumeToken(LEX_DESTRUCTURING_VAR);
        // Without an initialiser nothing is assigned, so "var x = 1; var x;" leaves x at 1.
        if (tokenReader->token == '=')
        {
            tokenReader->consumeToken('=');
            // The initialisers of a let statement read the outer names.
            CScriptVarPointer<CScriptVarScopeLet> letScope;
            if (letHead)
                letScope = scopeStack.back();
            if (letScope)
                letScope->letHeadMode = true;
            CScriptVarEntryRef value;
            try
            {
                value = evaluateAssignment(execute);
            }
            catch (...)
            {
                // An error can leave the evaluation as a C++ exception as well as through the
                // state; the mode has to be reset on both ways out.
                if (letScope)
                    letScope->letHeadMode = false;
                throw;
            }
            if (letScope)
                letScope->letHeadMode = false;
            assignDestructuring(execute, CScriptVarScopePtr(), *pattern, value->value);
        }
        if (tokenReader->token != ',')
            return;
        tokenReader->consumeToken(',');
    }
}

void CTinyJS::runIf(CScriptResult& execute)
{
    if (!startStatement(execute))
        return;
    tokenReader->consumeToken('(');
    CScriptVarEntryRef condition = evaluateExpression(execute);
    // The condition's value is looked at only in the normal state. A condition that threw counts
    // as false here, and the abrupt state then makes both branches be skipped.
    const bool truth = execute.isNormal() && condition->value->toBoolean();
    tokenReader->consumeToken(')');
    if (!truth || execute.isAbrupt())
        skipByLink();
    else
    {
        tokenReader->consumeToken(LEX_SKIP);
        runStatement(execute);
    }
    if (tokenReader->token == LEX_R_ELSE)
    {
        // The test uses the truth saved earlier, not the condition again, as the first branch may
        // have changed the variables in it. If that branch ended in a jump, the else branch is
        // skipped too.
        if (truth || execute.isAbrupt())
            skipByLink();
        else
        {
            tokenReader->consumeToken(LEX_R_ELSE);
            runStatement(execute);
        }
    }
}

void CTinyJS::runJump(CScriptResult& execute)
{
    const int keyword = tokenReader->token;
    if (!startStatement(execute))
        return;
    std::string label;
    if (tokenReader->token == LEX_ID)
    {
        label = tokenReader->tokenText();
        tokenReader->consumeToken(LEX_ID);
    }
    tokenReader->consumeToken(';');
    // Only the request is recorded here; no target is looked up. An empty label means the
    // innermost loop, or for break the innermost loop or switch.
    execute.type = keyword == LEX_R_BREAK ? CScriptResult::Break : CScriptResult::Continue;
    execute.targetLabel = label;
}

void CTinyJS::runReturn(CScriptResult& execute)
{
    if (!startStatement(execute))
        return;
    CScriptVarPtr value = undefinedValue;
    if (tokenReader->token != ';' && tokenReader->token != '}' && tokenReader->token != LEX_EOF)
        value = evaluateExpression(execute)->value;
    tokenReader->consumeToken(';');
    // If evaluating the value threw, that throw stays in the state instead of being replaced by a
    // return.
    if (execute.isNormal())
        execute.set(CScriptResult::Return, value);
}

void CTinyJS::runThrow(CScriptResult& execute)
{
    // The position is taken while the reader still stands on the keyword, so that an error points
    // at the throw and not at the end of its expression.
    const int line = tokenReader->currentLine();
    const int column = tokenReader->currentColumn();
    if (!startStatement(execute))
        return;
    CScriptVarPtr value = evaluateExpression(execute)->value;
    if (execute.isNormal())
    {
        // With no try in force no catch or finally could see the value, so it leaves at once as a
        // C++ exception. It is thrown as a pointer to a heap object, so a handler must catch the
        // pointer type.
        if (!tryActive)
            throw new CScriptException(Error, uncaughtMessage(value), tokenReader->fileName, line, column);
        execute.setThrow(value, tokenReader->fileName, line, column);
    }
    tokenReader->consumeToken(';');
}

void CTinyJS::runWith(CScriptResult& execute)
{
    if (!startStatement(execute))
        return;
    tokenReader->consumeToken('(');
    CScriptVarPtr object = evaluateExpression(execute)->value;
    tokenReader->consumeToken(')');
    CScriptScopeGuard scopes(this);
    scopes.pushWithScope(object);
    runStatement(execute);
}

void CTinyJS::runLabelled(CScriptResult& execute)
{
    std::vector<std::string> labels;
    while (tokenReader->token == LEX_LABEL)
    {
        labels.push_back(tokenReader->tokenText());
        tokenReader->consumeToken(LEX_LABEL);
        tokenReader->consumeToken(':');
    }
    // A jump that was under way before the labels were reached does not belong to them, even if
    // its target has the same name, so it must not be cleared below.
    if (execute.isAbrupt())
    {
        runStatement(execute);
        return;
    }
    runStatement(execute);
    // Only a break can end here. A labelled continue passes through unchanged to the loop that
    // lists the label.
    if (execute.type == CScriptResult::Break &&
        std::find(labels.begin(), labels.end(), execute.targetLabel) != labels.end())
    {
        execute.type = CScriptResult::Normal;
        execute.targetLabel.clear();
    }
}

// Makes one pass over the clauses, testing case expressions until one matches and then running
// statements straight through later clauses. The default clause is noted in passing and returned
// to only if the pass reaches the closing brace without a match, so a case written after the
// default is still tested first.
void CTinyJS::runSwitch(CScriptResult& execute)
{
    if (!startStatement(execute))
        return;
    tokenReader->consumeToken('(');
    CScriptVarPtr discriminant = evaluateExpression(execute)->value;
    tokenReader->consumeToken(')');
    if (execute.isAbrupt())
    {
        skipByLink();
        return;
    }
    tokenReader->consumeToken('{');
    CScriptScopeGuard scopes(this);
    if (tokenReader->token == LEX_T_FORWARD)
    {
        scopes.pushLetScope();
        runForwards();
    }
    bool matched = false;
    bool defaultSeen = false;
    CScriptTokenParser::Position defaultColon;
    for (;;)
    {
        const int token = tokenReader->token;
        if (token == LEX_R_CASE)
        {
            if (execute.isAbrupt())
            {
                skipByLink();
                continue;
            }
            tokenReader->consumeToken(LEX_R_CASE);
            // Once a clause has matched, later case expressions must not be evaluated, as they may
            // have side effects; the reader jumps to the colon and falls into the statements.
            if (matched)
            {
                skipByLink();  // the case expression
                tokenReader->consumeToken(':');
                continue;
            }
            tokenReader->consumeToken(LEX_SKIP);
            CScriptVarPtr value = evaluateExpression(execute)->value;
            CScriptVarPtr equal =
                execute.isNormal() ? binaryOperation(execute, discriminant, value, LEX_TYPEEQUAL) : CScriptVarPtr();
            // A case expression that threw counts as no match. The abrupt state then makes the
            // other clauses be skipped and ends the loop at the closing brace.
            matched = execute.isNormal() && equal->toBoolean();
            if (matched)
                tokenReader->consumeToken(':');
            else
                skipByLink();  // the clause's statements
        }
        else if (token == LEX_R_DEFAULT)
        {
            if (execute.isAbrupt())
            {
                skipByLink();
                continue;
            }
            tokenReader->consumeToken(LEX_R_DEFAULT);
            if (matched)
                tokenReader->consumeToken(':');
            else
            {
                // The position of the colon is kept, so the clause can be entered later exactly as
                // if it had just matched.
                defaultColon = tokenReader->positions.back();
                defaultSeen = true;
                skipByLink();
            }
        }
        else if (token == '}')
        {
            if (execute.isAbrupt() || matched || !defaultSeen)
                break;
            // No case matched: the default clause runs, and the clauses after
            // it fall through.
            matched = true;
            // Moving the position back does not refresh the current token, so it is reloaded by
            // hand before the colon is consumed. With matched now true, the second arrival at the
            // closing brace ends the loop.
            tokenReader->positions.back() = defaultColon;
            tokenReader->token = tokenReader->currentToken().id();
            tokenReader->consumeToken(':');
        }
        else if (token == LEX_EOF)
            break;
        else
            runStatement(execute);
    }
    tokenReader->consumeToken('}');
    // Only a break without a label ends here. A continue, a return, a throw or a labelled break
    // goes on to the enclosing statement.
    if (execute.type == CScriptResult::Break && execute.targetLabel.empty())
    {
        execute.type = CScriptResult::Normal;
        execute.value.clear();
    }
}

void CTinyJS::runLoop(CScriptResult& execute)
{
    CScriptTokenDataPtr<CScriptTokenDataLoop> loop(&tokenReader->currentToken().loop());
    // The whole loop is one token whose parts are run in frames of their own. Consuming it first
    // means that each return below leaves the reader on the next statement, and that an abrupt
    // state needs no skip link.
    tokenReader->consumeToken(LEX_LOOP);
    if (execute.isAbrupt())
        return;
    // One let scope serves the whole loop: every iteration, and every
    // closure made in the body, sees the same binding.
    CScriptScopeGuard scopes(this);
    if (loop->kind == CScriptTokenDataLoop::FOR)
    {
        // The initialiser has its own result, and only an abrupt one is copied, so a normal one
        // leaves the value of earlier statements untouched.
        CScriptResult init;
        {
            CScriptTokenParser::Frame frame(*tokenReader, loop->init);
            if (tokenReader->token == LEX_T_FORWARD)
            {
                scopes.pushLetScope();
                runForwards();
            }
            const int first = tokenReader->token;
            if (first == LEX_R_VAR || first == LEX_R_LET)
                runDeclarationStatement(init);
            else if (first != ';' && first != LEX_EOF)
                evaluateExpression(init);
        }
        if (init.isAbrupt())
            execute = init;
        if (execute.isAbrupt())
            return;
    }
    // A missing condition counts as true, as in "for (;;)". A condition that throws gives false,
    // which ends the loop with the throw still in the state.
    auto condition = [&]() {
        if (loop->condition.empty())
            return true;
        CScriptTokenParser::Frame frame(*tokenReader, loop->condition);
        CScriptVarEntryRef value = evaluateExpression(execute);
        return execute.isNormal() && value->value->toBoolean();
    };
    // A do loop enters its body untested; the others test first. For "for (i = 0; i < 2; ++i)" the
    // condition is evaluated three times, with i at 0, 1 and 2, and the body runs twice.
    if (loop->kind != CScriptTokenDataLoop::DO && !condition())
        return;
    for (;;)
    {
        if (execute.isAbrupt())
            return;
        {
            CScriptTokenParser::Frame frame(*tokenReader, loop->body);
            runStatement(execute);
        }
        if (!loopGoesOn(execute, loop->labels))
            return;
        // A continue aimed at this loop has already been turned back to normal by loopGoesOn, so
        // the iteration expression still runs after it.
        if (loop->kind == CScriptTokenDataLoop::FOR && !loop->iteration.empty())
        {
            CScriptTokenParser::Frame frame(*tokenReader, loop->iteration);
            evaluateExpression(execute);
        }
        if (execute.isAbrupt() || !condition())
            return;
    }
}

// Decides after each run of the body whether the loop continues, and clears a jump that is aimed
// at it. A return or throw gives false and stays in the state.
bool CTinyJS::loopGoesOn(CScriptResult& execute, const std::vector<std::string>& labels)
{
    if (execute.type != CScriptResult::Break && execute.type != CScriptResult::Continue)
        return execute.isNormal();
    const std::string& label = execute.targetLabel;
    // The jump is left as it is. For "continue a" in an inner loop labelled b, the inner loop ends
    // here, and the outer loop, whose list holds a, clears the jump and goes on.
    if (!label.empty() && std::find(labels.begin(), labels.end(), label) == labels.end())
        return false;  // the jump is aimed at an outer statement
    // Read before the type is reset. The label above is a reference into the state, so it too is
    // empty once the target is cleared.
    const bool isBreak = execute.type == CScriptResult::Break;
    execute.type = CScriptResult::Normal;
    execute.targetLabel.clear();
    return !isBreak;
}

void CTinyJS::runTry(CScriptResult& execute)
{
    CScriptTokenDataPtr<CScriptTokenDataTry> data(&tokenReader->currentToken().tryData());
    if (execute.isAbrupt())
    {
        tokenReader->consumeToken(LEX_TRY_STATEMENT);
        return;
    }
    bool outerTryActive;
    {
        // The flag covers the catch clauses and the finally block as well as the try block. A
        // throw in a catch clause is therefore recorded in the state, and the finally block still
        // gets its turn.
        TryActive active(tryActive);
        // Kept outside the block because the guard is gone by the time the final check needs the
        // answer.
        outerTryActive = active.wasActive();
        {
            CScriptTokenParser::Frame frame(*tokenReader, data->tryBlock);
            runBlock(execute);
        }
        // A throw without a value is a generator being closed: catch clauses
        // see it (as undefined), finally blocks do not run for it.
        if (execute.isThrow())
        {
            const CScriptVarPtr thrown = execute.value ? execute.value : undefinedValue;
            for (const CScriptTokenDataTry::CatchClause& clause : data->catchClauses)
            {
                // Each clause works on a result of its own, so execute keeps the original throw,
                // with its position, while guards turn clauses down. If none accepts, that throw
                // simply continues.
                CScriptResult clauseResult;
                CScriptScopeGuard scopes(this);
                CScriptVarScopePtr scope = scopes.pushLetScope();
                CScriptTokenParser::Frame frame(*tokenReader, clause.head);
                if (tokenReader->token == LEX_T_FORWARD)
                    runForwards();
                assignDestructuring(clauseResult, scope, *clause.binding, thrown);
                bool guard = true;
                // Anything left in the head after the forward token is the guard expression; a
                // head that ends here catches unconditionally.
                if (tokenReader->token != LEX_EOF)
                {
                    CScriptVarEntryRef value = evaluateExpression(clauseResult);
                    guard = clauseResult.isNormal() && value->value->toBoolean();
                }
                // A throw while binding or testing the guard replaces the original one, and the
                // remaining clauses are not tried.
                if (clauseResult.isAbrupt())
                {
                    execute = clauseResult;
                    break;
                }
                if (guard)
                {
                    CScriptTokenParser::Frame block(*tokenReader, clause.block);
                    runBlock(clauseResult);
                    execute = clauseResult;
                    break;
                }
            }
        }
        if (!data->finallyBlock.empty() && !(execute.isThrow() && !execute.value))
        {
            CScriptResult finallyResult;
            {
                CScriptTokenParser::Frame frame(*tokenReader, data->finallyBlock);
                runBlock(finallyResult);
            }
            // A finally block that ends normally leaves the pending completion alone, while an
            // abrupt one replaces it: "try { return 1; } finally { return 2; }" returns 2.
            if (finallyResult.isAbrupt())
                execute = finallyResult;
        }
    }
    // Checked only after the finally block has run. With an enclosing try the throw stays in the
    // state for that statement to handle; a throw without a value never becomes a C++ exception
    // here.
    if (execute.isThrow() && execute.value && !outerTryActive)
    {
        // The throw leaves the script.
        if (CScriptVarPointer<CScriptVarError> error{execute.value})
            throw error->toException();
        // The position is the one recorded at the throw, since the reader now stands on the try
        // statement.
        throw new CScriptException(Error, uncaughtMessage(execute.value), execute.throwFileName, execute.throwLine,
                                   execute.throwColumn);
    }
    // Unlike in runLoop, the token is consumed at the end, so the reader stays on the try
    // statement while its parts run in their frames.
    tokenReader->consumeToken(LEX_TRY_STATEMENT);
}
