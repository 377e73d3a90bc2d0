// The run loop and the evaluation of expressions. There is no syntax tree:
// every evaluator reads its construct from the token reader and computes
// while it reads; when the execution state is abrupt it only passes over the
// construct, by the skip links the token parser stored where it could.

#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptNativeData.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptScopeGuard.h"
#include "ScriptEngine/ScriptTokenizer.h"

#include <cstdio>
#include <new>
#include <ostream>

namespace
{

const std::string kNoName;

// An identifier that no scope resolves: no owner, no this and a name.
bool namesNothing(const CScriptVarEntryRef& reference)
{
    // Such a reference is made by evaluatePrimary for an unknown identifier. A missing property
    // differs by having an object: reading it gives undefined, while reading an unknown name is a
    // ReferenceError.
    return reference.entry && !reference.entry->owner && !reference.object && !reference.entry->name.empty();
}

// A computed value: no owner, no this and no name.
bool isTemporary(const CScriptVarEntryRef& reference)
{
    // The missing name is the only difference from namesNothing. It is how applyAssignment
    // recognises a target that cannot be stored to, such as the result of a call.
    return reference.entry && !reference.entry->owner && !reference.object && reference.entry->name.empty();
}

bool isAssignmentOperator(int id)
{
    // Relies on the compound assignment tokens being numbered without a gap from LEX_PLUSEQUAL to
    // LEX_XOREQUAL. A new one must lie in that range and also get a case in compoundOperator.
    return id == '=' || (id >= LEX_PLUSEQUAL && id <= LEX_XOREQUAL);
}

// The binary operator a compound assignment applies.
int compoundOperator(int id)
{
    // The default stands for LEX_XOREQUAL, so a token without its own case would be taken as "^".
    // Plain "=" is kept out by applyAssignment.
    switch (id)
    {
    case LEX_PLUSEQUAL:
        return '+';
    case LEX_MINUSEQUAL:
        return '-';
    case LEX_ASTERISKEQUAL:
        return '*';
    case LEX_SLASHEQUAL:
        return '/';
    case LEX_PERCENTEQUAL:
        return '%';
    case LEX_LSHIFTEQUAL:
        return LEX_LSHIFT;
    case LEX_RSHIFTEQUAL:
        return LEX_RSHIFT;
    case LEX_RSHIFTUEQUAL:
        return LEX_RSHIFTU;
    case LEX_ANDEQUAL:
        return '&';
    case LEX_OREQUAL:
        return '|';
    default:
        return '^';
    }
}

// Whether `id` is an operator of the binary level `level` (6 "|" to 13 "*").
bool isLevelOperator(int level, int id)
{
    // A higher level binds tighter, and evaluateBinary climbs through these levels. The default is
    // level 13, so a level outside 6 to 12 is also treated as multiplication.
    switch (level)
    {
    case 6:
        return id == '|';
    case 7:
        return id == '^';
    case 8:
        return id == '&';
    case 9:
        return id == LEX_EQUAL || id == LEX_TYPEEQUAL || id == LEX_NEQUAL || id == LEX_NTYPEEQUAL;
    case 10:
        return id == '<' || id == '>' || id == LEX_LEQUAL || id == LEX_GEQUAL || id == LEX_R_IN ||
               id == LEX_R_INSTANCEOF;
    case 11:
        return id == LEX_LSHIFT || id == LEX_RSHIFT || id == LEX_RSHIFTU;
    case 12:
        return id == '+' || id == '-';
    default:
        return id == '*' || id == '/' || id == '%';
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points

void CTinyJS::execute(const std::string& code, const std::string& fileName, int line, int column)
{
    CScriptTokenParser tokens(code.c_str(), fileName, line, column);
    runTokens(tokens);
}

CScriptVarEntryPtr CTinyJS::evaluateComplex(const std::string& code, const std::string& fileName, int line,
                                            int column)
{
    CScriptTokenParser tokens(code.c_str(), fileName, line, column);
    return runTokens(tokens);
}

std::string CTinyJS::evaluate(const std::string& code, const std::string& fileName, int line, int column)
{
    CScriptTokenParser tokens(code.c_str(), fileName, line, column);
    return evaluate(tokens);
}

std::string CTinyJS::evaluate(CScriptTokenParser& tokens)
{
    CScriptVarEntryPtr result = runTokens(tokens);
    // The result becomes text after the run is over, and toPrimitive may run script code again. A
    // throw from there has no script left to catch it and is turned into a host exception.
    CScriptResult execute;
    CScriptVarPtr primitive = result->value->toPrimitive(execute);
    if (execute.isThrow())
        throw new CScriptException(Error, uncaughtMessage(execute.value), "");
    return primitive->toText();
}

CScriptVarEntryPtr CTinyJS::runTokens(CScriptTokenParser& tokens)
{
    // A run may start inside another (a native that runs a text): the outer
    // run's reader and try state come back afterwards, and only the outermost
    // run collects, since the outer run still holds values on its way.
    CScriptTokenParser* outerReader = tokenReader;
    const bool outerTryActive = tryActive;
    tokenReader = &tokens;
    CScriptResult execute;
    try
    {
        // runStatement is called at least once, even for a text without statements, and stray
        // semicolons between statements are consumed here.
        do
        {
            runStatement(execute);
            while (tokenReader->token == ';')
                tokenReader->consumeToken(';');
        } while (tokenReader->token != LEX_EOF);
    }
    catch (const std::bad_alloc&)
    {
        // The heap itself ran out before the engine's limit was reached.
        tokenReader = outerReader;
        // An exception that leaves the run skips the code that would have reset the try state. A
        // nested run gets the outer state back; the outermost one ends with no try active.
        tryActive = outerReader ? outerTryActive : false;
        raiseOutOfMemory(tokens.fileName, -1, -1);
    }
    catch (...)
    {
        tokenReader = outerReader;
        tryActive = outerReader ? outerTryActive : false;
        throw;
    }
    tokenReader = outerReader;
    tryActive = outerTryActive;
    if (!outerReader)
    {
        // The result is passed as a value to keep, since at this point only execute still holds
        // it. The report comes after the collection and so lists only what the collection left
        // behind.
        collectCycles(execute.value);
        leakReport(execute.value);
    }
    return CScriptVarEntryPtr(execute.value ? execute.value : undefinedValue, kNoName, SCRIPTVARENTRY_DEFAULT);
}

// Marks what can be reached, counting keep as reachable, then walks the list of all values and
// prints the type and address of each one without the new mark.
void CTinyJS::leakReport(const CScriptVarPtr& keep)
{
    const int markId = markReachable(keep);
    for (CScriptVar* value = valueListHead; value; value = value->nextValue)
    {
        if (value->temporaryMarks[markLevel] == markId)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, " %p\n", static_cast<void*>(value));
        output() << value->getVarType() << line;
    }
    // Gives back the mark level that markReachable leaves raised. The loop above needs that level
    // to find its marks, so this must come last.
    --markLevel;
}

// ---------------------------------------------------------------------------
// Helpers

std::string CTinyJS::messageText(const CScriptVarPtr& value)
{
    // toText can run a script toString, which may itself throw. A null value never gets that far,
    // so the handler below can use value without a test.
    try
    {
        return value ? value->toText() : std::string("undefined");
    }
    catch (const CScriptVarPtr&)
    {
        // The value's own toString failed: its kind stands in.
        return "[" + value->getVarType() + "]";
    }
}

std::string CTinyJS::uncaughtMessage(const CScriptVarPtr& value)
{
    return "uncaught exception: '" + messageText(value) + "'";
}

// For an undeclared x, the expression x raises "x is not defined", while o.x on an object without
// x passes. Callers check after reading the operand, so the error is placed at the token just
// consumed.
void CTinyJS::checkDefined(CScriptResult& execute, const CScriptVarEntryRef& reference)
{
    if (execute.isNormal() && namesNothing(reference))
        throwErrorAtPrevious(execute, ReferenceError, reference->name + " is not defined");
}

void CTinyJS::throwErrorAtPrevious(CScriptResult& execute, int type, const std::string& message)
{
    const CScriptTokenParser::Position& at = tokenReader->prevPosition;
    // Before a first token has been consumed there is no previous position, and the error is
    // raised without one.
    if (!at.list)
    {
        throwError(execute, type, message);
        return;
    }
    const CScriptToken& token = (*at.list)[at.index];
    throwError(execute, type, message, token.line, token.column);
}

// Compares the address of the current frame with a lower bound, on a stack that grows towards
// lower addresses; a limit of 0 turns the check off. True means the error has been raised and the
// caller must not go deeper.
bool CTinyJS::checkStackLimit(CScriptResult& execute)
{
    if (!stackLimit || reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) >= stackLimit)
        return false;
    throwError(execute, Error, "too much recursion");
    return true;
}

void CTinyJS::skipByLink()
{
    // The token's integer is the number of tokens to pass over, so this may be called only while
    // the reader stands on a token that carries such a link.
    tokenReader->skipTokens(tokenReader->currentToken().intData());
}

// ---------------------------------------------------------------------------
// Levels 1 to 3: comma, assignment, conditional

CScriptVarEntryRef CTinyJS::evaluateExpression(CScriptResult& execute)
{
    // Each operand is evaluated for its effects and the last one is the result: (1, 2, 3) gives 3.
    // In an abrupt state the loop still runs, to move the reader past the operands.
    CScriptVarEntryRef result = evaluateAssignment(execute);
    while (tokenReader->token == ',')
    {
        tokenReader->consumeToken(',');
        result = evaluateAssignment(execute);
    }
    return result;
}

CScriptVarEntryRef CTinyJS::evaluateAssignment(CScriptResult& execute)
{
    // The target is read as an ordinary conditional expression. Only when an assignment operator
    // follows is the reference used as a place to store to, which is why the evaluators return
    // references and not bare values.
    return applyAssignment(execute, evaluateConditional(execute));
}

CScriptVarEntryRef CTinyJS::applyAssignment(CScriptResult& execute, CScriptVarEntryRef left)
{
    const int op = tokenReader->token;
    if (!isAssignmentOperator(op))
    {
        // Without an operator this is a plain read: an unknown name is reported here and an
        // accessor's getter runs.
        checkDefined(execute, left);
        return left.getValue(execute);
    }
    tokenReader->consumeToken(op);
    // The recursion makes assignment group to the right: in a = b = 3 the inner assignment yields
    // the value 3, which is then stored in a.
    CScriptVarEntryRef right = evaluateAssignment(execute);
    if (execute.isAbrupt())
        return left;
    // A computed value on the left, as in f() = 1, is known only at run time. It is raised as a
    // host exception and not as a throw in execute.
    if (isTemporary(left))
        throw new CScriptException(ReferenceError, "invalid assignment left-hand side (at runtime)",
                                   tokenReader->fileName, tokenReader->currentLine(), tokenReader->currentColumn());
    CScriptVarPtr value = right->value;
    if (op != '=')
    {
        // A missing property or an unresolved name has nothing to combine
        // with; a property inherited through the prototype chain has.
        const bool inherited =
            !left->owner && left.object && left.object->findInPrototypeChain(left->name);
        // With o inheriting n = 4, o.n += 1 reads the inherited 4, computes 5 and has
        // storeAssignment create an own n on o; the prototype keeps 4. Without the inherited test
        // this would end in the error below.
        if (!left->owner && !inherited)
        {
            throwError(execute, ReferenceError, left->name + " is not defined");
            return left;
        }
        CScriptVarPtr current = left.getValue(execute)->value;
        value = binaryOperation(execute, current, value, compoundOperator(op));
        if (execute.isAbrupt())
            return left;
    }
    return storeAssignment(execute, left, value);
}

// Stores a value in whatever kind of place the reference names, and yields the assigned value even
// where nothing could be stored. Both plain assignments and destructuring patterns end here.
CScriptVarEntryRef CTinyJS::storeAssignment(CScriptResult& execute, CScriptVarEntryRef& target,
                                            const CScriptVarPtr& value)
{
    // A store to a read-only entry is ignored without an error.
    if (!(target->flags & SCRIPTVARENTRY_WRITABLE))
        return scriptengine::temporaryEntry(value);
    // No owner means the entry is not part of any object yet: it is an inherited copy, a missing
    // property or an unknown name. The first two carry the object and the last does not.
    if (!target->owner)
    {
        if (target.object)
        {
            // An inherited accessor takes the store through its setter.
            if (target->value->isAccessor())
            {
                target.setValue(execute, value);
                return scriptengine::temporaryEntry(value);
            }
            if (!target.object->isExtensible())
                return scriptengine::temporaryEntry(value);
            // The entry is created on the object itself, so it hides an inherited property of that
            // name instead of changing the prototype. The value follows by setValue below, as for
            // an existing entry.
            CScriptVarEntryPtr own = target.object->addChildOrReplace(target->name, undefinedValue);
            target.entry = own;
        }
        else
        {
            // Assignment to an undeclared name makes a global.
            target.entry = rootScope->addChildOrReplace(target->name, undefinedValue);
            target.object = rootScope;
        }
    }
    target.setValue(execute, value);
    return scriptengine::temporaryEntry(value);
}

CScriptVarEntryRef CTinyJS::evaluateConditional(CScriptResult& execute)
{
    CScriptVarEntryRef condition = evaluateLogical(execute, LEX_OROR, LEX_ANDAND);
    if (tokenReader->token != '?')
        return condition;
    checkDefined(execute, condition);
    // Reading the condition may run a getter that throws. That is caught by the test below,
    // together with an undefined name, before either branch is chosen.
    const bool truth = execute.isNormal() && condition.getValue(execute)->value->toBoolean();
    if (execute.isAbrupt())
    {
        skipByLink();  // "?" to ":"
        skipByLink();  // ":" to the end of the false branch
        return condition;
    }
    // Exactly one branch is evaluated. In the true case the ":" is checked but not consumed,
    // because its link leads past the false branch. In the false case the link of "?" lands on the
    // ":", which is then consumed.
    if (truth)
    {
        tokenReader->consumeToken('?');
        CScriptVarEntryRef branch = evaluateAssignment(execute);
        tokenReader->expectToken(':');
        skipByLink();
        return branch;
    }
    skipByLink();
    tokenReader->consumeToken(':');
    return evaluateAssignment(execute);
}

// ---------------------------------------------------------------------------
// Levels 4 to 13: logical and binary operators

CScriptVarEntryRef CTinyJS::evaluateLogical(CScriptResult& execute, int op, int nextOp)
{
    // An operand of "||" is a whole "&&" chain; an operand of "&&", called with nextOp 0, is a
    // binary expression starting at level 6. This gives "&&" the tighter binding.
    auto operand = [&]() { return nextOp ? evaluateLogical(execute, nextOp, 0) : evaluateBinary(execute, 6); };
    CScriptVarEntryRef left = operand();
    if (tokenReader->token != op)
        return left;
    if (execute.isAbrupt())
    {
        skipByLink();  // every operator of a chain links to the chain's end
        return left;
    }
    checkDefined(execute, left);
    CScriptVarPtr value = left.getValue(execute)->value;
    while (tokenReader->token == op)
    {
        // One test serves both operators: "&&" goes on while the value is true, "||" while it is
        // false. For 0 || 5 the left is false, so 5 is read and becomes the result; for 0 && f()
        // the link skips f(). The result is the deciding operand itself, not a boolean.
        if (execute.isNormal() && value->toBoolean() == (op == LEX_ANDAND))
        {
            tokenReader->consumeToken(op);
            CScriptVarEntryRef right = operand();
            if (execute.isNormal() && namesNothing(right))
                throwErrorAtPrevious(execute, ReferenceError, right->name + " is not defined");
            CScriptVarPtr rightValue = right.getValue(execute)->value;
            if (execute.isNormal())
                value = rightValue;
        }
        else
            skipByLink();
    }
    return scriptengine::temporaryEntry(value);
}

CScriptVarEntryRef CTinyJS::evaluateBinary(CScriptResult& execute, int level)
{
    // Operands come from the next tighter level. In 1+2*3, level 12 reads 1 and "+", and its right
    // operand is the level 13 result 6, giving 7. Operators of one level combine from left to
    // right in the loop: 10-4-3 is 3.
    auto operand = [&]() { return level < 13 ? evaluateBinary(execute, level + 1) : evaluateUnary(execute); };
    CScriptVarEntryRef left = operand();
    if (!isLevelOperator(level, tokenReader->token))
        return left;
    checkDefined(execute, left);
    CScriptVarPtr value = left.getValue(execute)->value;
    while (isLevelOperator(level, tokenReader->token))
    {
        const int op = tokenReader->token;
        tokenReader->consumeToken(op);
        CScriptVarEntryRef right = operand();
        // These operators have no skip links, so after an error the loop keeps reading operators
        // and operands without computing, until the reader stands behind the expression.
        if (execute.isAbrupt())
            continue;
        if (namesNothing(right))
        {
            throwErrorAtPrevious(execute, ReferenceError, right->name + " is not defined");
            continue;
        }
        // The operand's name is kept only for the messages of "in" and "instanceof", since the
        // value alone does not know it.
        const std::string& rightName = right->name;
        CScriptVarPtr rightValue = right.getValue(execute)->value;
        if (execute.isAbrupt())
            continue;
        CScriptVarPtr result = (op == LEX_R_IN || op == LEX_R_INSTANCEOF)
                                   ? relationalOperation(execute, value, rightValue, rightName, op)
                                   : binaryOperation(execute, value, rightValue, op);
        // A failed operation leaves the last good value in place; the error itself travels in
        // execute.
        if (execute.isNormal())
            value = result;
    }
    return scriptengine::temporaryEntry(value ? value : undefinedValue);
}

CScriptVarPtr CTinyJS::relationalOperation(CScriptResult& execute, const CScriptVarPtr& left,
                                           const CScriptVarPtr& right, const std::string& rightName, int op)
{
    // The left side of "in" becomes a property key by way of its primitive and decimal text, so 1
    // in a looks for "1". Both conversions can run or fail in script code, hence the check after
    // each one. The search includes the prototype chain.
    if (op == LEX_R_IN)
    {
        if (!right->isObject())
        {
            throwError(execute, TypeError, "invalid 'in' operand " + rightName);
            return undefinedValue;
        }
        CScriptVarPtr key = left->toPrimitive(execute);
        if (execute.isAbrupt())
            return undefinedValue;
        const std::string text = key->toText(execute, 10);
        if (execute.isAbrupt())
            return undefinedValue;
        return right->findChildWithPrototypeChain(text) ? trueValue : falseValue;
    }

    // Any value with a "prototype" child is accepted on the right, and the question is whether
    // that object appears on the left's "__proto__" chain.
    CScriptVarEntryPtr prototype = right->findChild("prototype");
    if (!prototype)
    {
        throwError(execute, TypeError, "invalid 'instanceof' operand " + rightName);
        return undefinedValue;
    }
    // A marking pass guards against a "__proto__" chain that loops.
    const int markId = ++markCounter;
    // Using the next mark level keeps the marks of an enclosing pass intact. The loop below leaves
    // only by break or at its end, so the level is given back on every way out.
    ++markLevel;
    // The walk starts one link up, so the left value itself is never compared with the prototype.
    CScriptVarEntryPtr link = left->findChild("__proto__");
    bool found = false;
    while (link && link->value)
    {
        CScriptVar* step = link->value.get();
        if (step == prototype->value.get())
        {
            found = true;
            break;
        }
        // Finding this pass's own mark means the step was visited before: the chain loops and the
        // prototype is not on it.
        int* mark = step->currentMarkSlot();
        if (*mark == markId)
            break;
        *mark = markId;
        link = step->findChild("__proto__");
    }
    --markLevel;
    return found ? trueValue : falseValue;
}

// ---------------------------------------------------------------------------
// Level 14: prefix and postfix operators

CScriptVarEntryRef CTinyJS::evaluateUnary(CScriptResult& execute)
{
    // A run of prefix operators nests here one level per operator. Once the
    // error is raised the rest of the expression is passed over in skip mode,
    // where a further check ends the run.
    checkStackDepth(execute);
    const int op = tokenReader->token;
    CScriptVarEntryRef result;
    switch (op)
    {
    case '!':
    case '~':
    case '+':
    case '-':
    case LEX_R_TYPEOF:
    case LEX_R_VOID:
    {
        tokenReader->consumeToken(op);
        // The operand is itself a unary expression, so prefixes nest from the right: !-x negates
        // first. The cases of this group return directly, so in -x++ the "++" has already been
        // taken by the inner call.
        CScriptVarEntryRef operand = evaluateUnary(execute);
        CScriptVarPtr value = operand.getValue(execute)->value;
        checkDefined(execute, operand);
        if (execute.isAbrupt())
            return scriptengine::temporaryEntry(undefinedValue);
        switch (op)
        {
        case '!':
            return scriptengine::temporaryEntry(value->toBoolean() ? falseValue : trueValue);
        case '~':
        {
            const CScriptNumber number = value->toScriptNumber(execute);
            return scriptengine::temporaryEntry(newNumberVar(this, number.complement()));
        }
        case '+':
            return scriptengine::temporaryEntry(newNumberVar(this, value->toScriptNumber(execute)));
        case '-':
            return scriptengine::temporaryEntry(newNumberVar(this, value->toScriptNumber(execute).negate()));
        case LEX_R_TYPEOF:
            return scriptengine::temporaryEntry(newStringVar(this, value->getVarType()));
        default:
            return scriptengine::temporaryEntry(undefinedValue);
        }
    }
    case LEX_R_DELETE:
    {
        tokenReader->consumeToken(op);
        CScriptVarEntryRef operand = evaluateUnary(execute);
        if (execute.isAbrupt())
            return scriptengine::temporaryEntry(undefinedValue);
        // Only an entry that belongs to an object can be removed. Unknown names, inherited
        // properties and computed values have no owner and give false, as do entries that are not
        // configurable and "this".
        CScriptVar* owner = operand.entry ? operand->owner : nullptr;
        if (!owner || !(operand->flags & SCRIPTVARENTRY_CONFIGURABLE) || operand->name == "this")
            return scriptengine::temporaryEntry(falseValue);
        // Holds a counted reference so that the owner outlives the removal of its child.
        CScriptVarPtr keepOwner(owner);
        owner->removeChild(operand.entry);
        return scriptengine::temporaryEntry(trueValue);
    }
    case LEX_PLUSPLUS:
    case LEX_MINUSMINUS:
    {
        tokenReader->consumeToken(op);
        // For the prefix form the position is taken after the operator, so errors point at the
        // operand. The postfix form below takes it before consuming, so its errors point at the
        // operator.
        const int line = tokenReader->currentLine();
        const int column = tokenReader->currentColumn();
        CScriptVarEntryRef operand = evaluateCall(execute);
        result = increment(execute, operand, op, line, column, false);
        break;
    }
    default:
        result = evaluateCall(execute);
        break;
    }
    // This is also reached after a prefix operator. In ++x++ the first increment yields an unnamed
    // value, so the second one fails with "invalid increment operand".
    const int postfix = tokenReader->token;
    if (postfix == LEX_PLUSPLUS || postfix == LEX_MINUSMINUS)
    {
        const int line = tokenReader->currentLine();
        const int column = tokenReader->currentColumn();
        tokenReader->consumeToken(postfix);
        result = increment(execute, result, postfix, line, column, true);
    }
    return result;
}

CScriptVarEntryRef CTinyJS::increment(CScriptResult& execute, CScriptVarEntryRef& operand, int op, int line,
                                      int column, bool postfix)
{
    if (execute.isAbrupt())
        return scriptengine::temporaryEntry(undefinedValue);
    // A computed value such as 5 has no name and so no place to store the new number, which is a
    // different error from an unknown name.
    if (operand->name.empty())
    {
        throwError(execute, SyntaxError,
                   std::string("invalid ") + (op == LEX_PLUSPLUS ? "increment" : "decrement") + " operand", line,
                   column);
        return scriptengine::temporaryEntry(undefinedValue);
    }
    if (namesNothing(operand))
    {
        throwError(execute, ReferenceError, operand->name + " is not defined", line, column);
        return scriptengine::temporaryEntry(undefinedValue);
    }
    // The old value is converted to a number first, and the postfix form returns that number: with
    // x holding "5", x++ gives the number 5 and stores 6.
    const CScriptNumber old = operand.getValue(execute)->value->toScriptNumber(execute);
    if (execute.isAbrupt())
        return scriptengine::temporaryEntry(undefinedValue);
    CScriptVarPtr updated = newNumberVar(this, old.add(CScriptNumber(op == LEX_PLUSPLUS ? 1 : -1)));
    if (operand->flags & SCRIPTVARENTRY_WRITABLE)
    {
        // A property that is missing or only inherited gets an own entry on the object; one that
        // exists is updated in place. A read-only entry is not changed, yet the expression still
        // yields its computed value.
        if (!operand->owner && operand.object && operand.object->isExtensible())
            operand.object->addChildOrReplace(operand->name, updated);
        else
            operand.setValue(execute, updated);
    }
    return scriptengine::temporaryEntry(postfix ? newNumberVar(this, old) : updated);
}

// ---------------------------------------------------------------------------
// Levels 15 and 16: calls and member access

CScriptVarEntryRef CTinyJS::evaluateCall(CScriptResult& execute)
{
    // Holds the object through which the callee was reached. evaluateMember fills it, so for o.f()
    // it is o and becomes "this"; for a plain f() it stays empty.
    CScriptVarEntryRef parent;
    CScriptVarEntryRef reference = evaluatePrimary(execute);
    evaluateMember(execute, reference, parent);
    while (tokenReader->token == '(')
    {
        CScriptVarPtr callee;
        if (execute.isNormal())
        {
            // The stored value is tested before getValue, so a missing method is reported by name
            // without running a getter.
            const CScriptVarPtr& stored = reference->value;
            if (stored->isUndefined() || stored->isNull())
                throwError(execute, ReferenceError, reference->name + " is " + stored->toText());
            else
            {
                callee = reference.getValue(execute)->value;
                if (execute.isNormal() && !callee->isFunction())
                    throwError(execute, TypeError, reference->name + " is not a function");
                else
                    checkStackLimit(execute);
            }
        }
        if (execute.isAbrupt())
        {
            // In an abrupt state the link jumps over the argument list. The members and calls that
            // follow are then passed over by the same loop until the chain ends.
            skipByLink();
            reference = scriptengine::temporaryEntry(undefinedValue);
            parent = CScriptVarEntryRef();
            evaluateMember(execute, reference, parent);
            continue;
        }
        std::vector<CScriptVarPtr> arguments;
        // The callee was fetched and checked before this, so arguments that assign to its name do
        // not change which function is called: f(f = g) calls the old f.
        readArguments(execute, arguments);
        if (execute.isNormal())
        {
            CScriptVarPtr thisValue;
            // Without a receiver the call takes the "this" that is visible in the current scopes,
            // and the root scope only if there is none.
            if (parent.entry)
                thisValue = parent->value;
            else if (CScriptVarEntryRef found = findInScopes("this"))
                thisValue = found->value;
            else
                thisValue = rootScope;
            CScriptVarPtr returned = callFunction(execute, CScriptVarFunctionPtr(callee), arguments, thisValue);
            reference = scriptengine::temporaryEntry(returned ? returned : undefinedValue);
        }
        else
            reference = scriptengine::temporaryEntry(undefinedValue);
        // The result of a call has no receiver of its own. Without this reset, the second call in
        // a.b()() would still get a as "this"; in a.b().c() evaluateMember sets the new parent.
        parent = CScriptVarEntryRef();
        evaluateMember(execute, reference, parent);
    }
    return reference;
}

void CTinyJS::readArguments(CScriptResult& execute, std::vector<CScriptVarPtr>& arguments)
{
    tokenReader->consumeToken('(');
    while (tokenReader->token != ')' && tokenReader->token != LEX_EOF)
    {
        // Arguments are read at the assignment level, because a comma at the expression level
        // would join them into one. After a throw the rest is still read, to reach the closing
        // parenthesis, but nothing more is added.
        CScriptVarEntryRef argument = evaluateAssignment(execute);
        if (execute.isNormal())
            arguments.push_back(argument->value);
        if (tokenReader->token != ')')
            tokenReader->consumeToken(',');
    }
    tokenReader->consumeToken(')');
}

// Follows a chain of .name and [key] accesses, moving two references along: for a.b.c, current
// ends as c and parent as the value of a.b. evaluateCall takes "this" from parent, and assignments
// store through current.
void CTinyJS::evaluateMember(CScriptResult& execute, CScriptVarEntryRef& current, CScriptVarEntryRef& parent)
{
    while (tokenReader->token == '.' || tokenReader->token == '[')
    {
        CScriptVarPtr object;
        if (execute.isNormal())
        {
            // Reading through getValue runs a getter in the middle of a chain, so the state is
            // tested again before the undefined and null check.
            parent = current.getValue(execute);
            object = parent->value;
            if (execute.isNormal() && (object->isUndefined() || object->isNull()))
                throwError(execute, ReferenceError, current->name + " is " + object->toText());
        }
        std::string key;
        if (tokenReader->token == '.')
        {
            tokenReader->consumeToken('.');
            // The name has to be copied before the token is consumed, because tokenText speaks of
            // the current token.
            key = tokenReader->tokenText();
            tokenReader->consumeToken(LEX_ID);
        }
        else if (execute.isAbrupt())
            skipByLink();
        else
        {
            tokenReader->consumeToken('[');
            CScriptVarEntryRef keyReference = evaluateExpression(execute);
            if (execute.isNormal())
            {
                // Keys are texts in base 10, so o[1] and o["1"] name the same property. The
                // conversion can run script code and throw; the closing bracket is still consumed
                // then, to keep the reader in step.
                CScriptVarPtr primitive = keyReference->value->toPrimitive(execute);
                if (execute.isNormal())
                    key = primitive->toText(execute, 10);
            }
            tokenReader->consumeToken(']');
        }
        if (execute.isAbrupt())
        {
            current = scriptengine::temporaryEntry(undefinedValue);
            continue;
        }
        // An own property is returned as the real entry. An inherited one is a copy without owner
        // but with its flags, and a missing one is a named undefined; both carry the object.
        // storeAssignment and increment use these differences to decide whether to create an own
        // property.
        CScriptVarEntryRef own = object->findOwnProperty(key);
        if (own.entry)
            current = own;
        else if (CScriptVarEntryPtr inherited = object->findInPrototypeChain(key))
            current = CScriptVarEntryRef(CScriptVarEntryPtr(inherited->value, key, inherited->flags), object);
        else
            current = CScriptVarEntryRef(CScriptVarEntryPtr(undefinedValue, key, SCRIPTVARENTRY_DEFAULT), object);
    }
}

// ---------------------------------------------------------------------------
// Level 17: primary expressions

CScriptVarEntryRef CTinyJS::evaluatePrimary(CScriptResult& execute)
{
    const CScriptToken& token = tokenReader->currentToken();
    switch (tokenReader->token)
    {
    case '(':
    {
        // Each parenthesis adds a level of recursion, so the depth is checked here. After an error
        // the link carries the reader past the matching parenthesis without descending.
        if (execute.isAbrupt() || checkStackDepth(execute))
        {
            skipByLink();
            return scriptengine::temporaryEntry(undefinedValue);
        }
        tokenReader->consumeToken('(');
        CScriptVarEntryRef inner = evaluateExpression(execute);
        tokenReader->consumeToken(')');
        return inner.getValue(execute);
    }
    case LEX_INT:
    {
        CScriptVarPtr number = execute.isNormal() ? newNumberVar(this, CScriptNumber(token.intData())) : undefinedValue;
        if (execute.isNormal())
            number->setExtensible(false);
        tokenReader->consumeToken(LEX_INT);
        return scriptengine::temporaryEntry(number);
    }
    case LEX_FLOAT:
    {
        CScriptVarPtr number =
            execute.isNormal() ? newNumberVar(this, CScriptNumber(token.floatData())) : undefinedValue;
        tokenReader->consumeToken(LEX_FLOAT);
        return scriptengine::temporaryEntry(number);
    }
    case LEX_STRING:
    {
        CScriptVarPtr text = execute.isNormal() ? newStringVar(this, token.string().text) : undefinedValue;
        tokenReader->consumeToken(LEX_STRING);
        return scriptengine::temporaryEntry(text);
    }
    case LEX_R_TRUE:
        tokenReader->consumeToken(LEX_R_TRUE);
        return scriptengine::temporaryEntry(trueValue);
    case LEX_R_FALSE:
        tokenReader->consumeToken(LEX_R_FALSE);
        return scriptengine::temporaryEntry(falseValue);
    case LEX_R_NULL:
        tokenReader->consumeToken(LEX_R_NULL);
        return scriptengine::temporaryEntry(nullValue);
    case LEX_ID:
    {
        if (execute.isAbrupt())
        {
            tokenReader->consumeToken(LEX_ID);
            return scriptengine::temporaryEntry(undefinedValue);
        }
        const std::string& name = token.string().text;
        CScriptVarEntryRef found = findInScopes(name);
        tokenReader->consumeToken(LEX_ID);
        if (found.entry)
            return found;
        // "this" outside any function has no entry in the scopes and stands for the root scope.
        if (name == "this")
            return scriptengine::temporaryEntry(rootScope);
        // An unknown name is not an error yet: as an assignment target it creates a global, and
        // only reading it makes checkDefined complain. The reference therefore keeps the name but
        // has neither owner nor object.
        return CScriptVarEntryRef(CScriptVarEntryPtr(undefinedValue, name, SCRIPTVARENTRY_DEFAULT), CScriptVarPtr());
    }
    case LEX_R_LET:
        return evaluateLet(execute);
    case LEX_R_NEW:
        return evaluateNew(execute);
    case LEX_FUNCTION_EXPRESSION:
    {
        // The value is a temporary: the function's name is visible only
        // inside its own body.
        CScriptVarPtr function = execute.isNormal() ? newFunction(token)->value : undefinedValue;
        tokenReader->consumeToken(LEX_FUNCTION_EXPRESSION);
        return scriptengine::temporaryEntry(function);
    }
    case LEX_OBJECT_LITERAL:
        return evaluateLiteral(execute);
    case LEX_T_EXCEPTION_VAR:
        tokenReader->consumeToken(LEX_T_EXCEPTION_VAR);
        return scriptengine::temporaryEntry(execute.value ? execute.value : undefinedValue);
    case LEX_R_YIELD:
        return evaluateYield(execute);
    default:
        // A token that can start no expression is rejected by demanding the end of the text here;
        // at the real end the expression is simply undefined.
        tokenReader->expectToken(LEX_EOF);
        return scriptengine::temporaryEntry(undefinedValue);
    }
}

CScriptVarEntryRef CTinyJS::evaluateLet(CScriptResult& execute)
{
    if (execute.isAbrupt())
    {
        skipByLink();
        return scriptengine::temporaryEntry(undefinedValue);
    }
    tokenReader->consumeToken(LEX_R_LET);
    tokenReader->consumeToken('(');
    // The guard removes the let scope again on every way out, including exceptions.
    CScriptScopeGuard scopes(this);
    scopes.pushLetScope();
    tokenReader->expectToken(LEX_T_FORWARD);
    // The forward token comes first, so its names are set up before the declarations run their
    // initial values.
    runForwards();
    runDeclarations(execute, true);
    tokenReader->consumeToken(')');
    CScriptVarEntryRef result = evaluateAssignment(execute);
    // Only the value is returned. The reference itself may name an entry of the let scope, which
    // is gone once the guard has run.
    return scriptengine::temporaryEntry(result->value);
}

// The whole literal is one token that holds its elements as separate token lists, so consuming it
// moves past all of them. If the literal is a destructuring pattern, "=" and a right-hand side
// follow, and these have to be read even in an abrupt state.
CScriptVarEntryRef CTinyJS::evaluateLiteral(CScriptResult& execute)
{
    const CScriptToken& token = tokenReader->currentToken();
    const CScriptTokenDataObjectLiteral& literal = token.objectLiteral();
    tokenReader->consumeToken(LEX_OBJECT_LITERAL);
    if (execute.isAbrupt())
    {
        if (literal.destructuring)
        {
            tokenReader->consumeToken('=');
            evaluateAssignment(execute);
        }
        return scriptengine::temporaryEntry(undefinedValue);
    }
    if (literal.destructuring)
    {
        tokenReader->consumeToken('=');
        // The right side is complete before the first target is assigned, so [a, b] = [b, a] with
        // a = 1 and b = 2 builds [2, 1] first and then swaps them. The value of the expression is
        // the whole right side.
        CScriptVarPtr value = evaluateAssignment(execute)->value;
        if (execute.isNormal())
            assignPattern(execute, literal, value);
        return scriptengine::temporaryEntry(value);
    }
    if (checkStackDepth(execute))
        return scriptengine::temporaryEntry(undefinedValue);

    CScriptVarPtr object =
        literal.kind == CScriptTokenDataObjectLiteral::OBJECT ? newObjectVar(this) : newArrayVar(this);
    for (const CScriptTokenDataObjectLiteral::Element& element : literal.elements)
    {
        if (execute.isAbrupt())
            break;
        // Skipping a hole does not shift the elements after it, since each element carries its own
        // key.
        if (element.value.empty())
            continue;  // an array hole
        const CScriptToken& first = element.value.front();
        if (first.id() == LEX_GETTER || first.id() == LEX_SETTER)
        {
            const bool getter = first.id() == LEX_GETTER;
            const CScriptTokenDataFnc& data = first.fnc();
            // A getter must have no parameter and a setter exactly one; a definition that does not
            // fit is left out of the object.
            if (data.parameters.size() != (getter ? 0u : 1u))
                continue;
            CScriptVarPtr function = newFunction(first)->value;
            CScriptVarEntryPtr existing = object->findChild(data.name);
            CScriptVarPtr accessor;
            // A getter and a setter of the same name share one accessor: the second finds the one
            // made by the first and adds its half. An earlier plain property of that name is
            // replaced by a new accessor.
            if (existing && existing->value->isAccessor())
                accessor = existing->value;
            else
            {
                accessor = newAccessorVar(this, CScriptVarFunctionPtr(), CScriptVarFunctionPtr());
                object->addChildOrReplace(data.name, accessor);
            }
            accessor->addChildOrReplace(getter ? "__accessor_get__" : "__accessor_set__", function);
            continue;
        }
        CScriptVarEntryRef value;
        {
            // The frame switches the reader to the element's own tokens and must end before the
            // next element or the code behind the literal is read, hence the inner block.
            CScriptTokenParser::Frame frame(*tokenReader, element.value);
            value = evaluateAssignment(execute);
        }
        if (execute.isNormal())
            object->addChildOrReplace(element.key, value->value);
    }
    return scriptengine::temporaryEntry(object);
}

// Assigns to existing targets, as opposed to assignDestructuring, which binds names. A nested
// pattern takes its part of the value by recursion, and a part that is missing becomes undefined.
void CTinyJS::assignPattern(CScriptResult& execute, const CScriptTokenDataObjectLiteral& pattern,
                            const CScriptVarPtr& value)
{
    for (const CScriptTokenDataObjectLiteral::Element& element : pattern.elements)
    {
        if (execute.isAbrupt())
            return;
        if (element.value.empty())
            continue;
        CScriptVarPtr part = undefinedValue;
        if (CScriptVarEntryRef found = value->findOwnProperty(element.key))
            part = found.getValue(execute)->value;
        if (execute.isAbrupt())
            return;
        const CScriptToken& first = element.value.front();
        if (first.id() == LEX_OBJECT_LITERAL && first.objectLiteral().destructuring)
        {
            assignPattern(execute, first.objectLiteral(), part);
            continue;
        }
        CScriptTokenParser::Frame frame(*tokenReader, element.value);
        // Stops at the conditional level to get the bare reference. evaluateAssignment would read
        // the target's value and reject an undeclared name, which storeAssignment is meant to turn
        // into a global.
        CScriptVarEntryRef target = evaluateConditional(execute);
        if (execute.isNormal())
            storeAssignment(execute, target, part);
    }
}

// Binds the names of a pattern stored as a flat list of pairs, each with a property key and either
// a name or a bracket. callFunction uses it for parameters and passes the scope to create them in.
void CTinyJS::assignDestructuring(CScriptResult& execute, const CScriptVarScopePtr& scope,
                                  const CScriptTokenDataDestructuringVar& pattern, const CScriptVarPtr& value)
{
    if (execute.isAbrupt() || pattern.pattern.empty())
        return;
    // With a scope the names are created there; without one, entries that already exist in the
    // current scopes are written directly.
    auto bind = [&](const std::string& name, const CScriptVarPtr& bound) {
        if (scope)
            scope->addChildOrReplace(name, bound);
        else if (CScriptVarEntryRef found = findInScopes(name))
            found->value = bound;
    };
    const auto& pairs = pattern.pattern;
    // A single pair is a plain name without brackets and takes the whole value.
    if (pairs.size() == 1)
    {
        bind(pairs.front().second, value);
        return;
    }
    // The top of the stack is the value whose properties are being read. Pair 0 is the outer
    // bracket, whose value is already here, so the loop starts at 1. For {a: x, b: [y]} and the
    // value {a: 1, b: [2]}, x gets 1, "[" pushes [2], y gets its element 2, and "]" pops back to
    // the outer object.
    std::vector<CScriptVarPtr> stack{value};
    for (std::size_t i = 1; i < pairs.size(); ++i)
    {
        const std::string& name = pairs[i].second;
        if (name == "}" || name == "]")
        {
            if (!stack.empty())
                stack.pop_back();
            continue;
        }
        // An empty name is a hole in the pattern and binds nothing.
        if (name.empty() || stack.empty())
            continue;
        CScriptVarPtr part = undefinedValue;
        if (CScriptVarEntryRef found = stack.back()->findOwnProperty(pairs[i].first))
            part = found.getValue(execute)->value;
        // A getter that threw ends the binding here; names bound before it keep their values.
        if (execute.isAbrupt())
            return;
        if (name == "{" || name == "[")
            stack.push_back(part);
        else
            bind(name, part);
    }
}
