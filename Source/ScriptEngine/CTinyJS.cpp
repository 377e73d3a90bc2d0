/*
 * Sets up and tears down the script engine, reclaims unreachable values, registers native
 * functions, evaluates binary operators and raises errors. The constructor fills the prototypes
 * and shared values step by step, and later steps use what earlier ones stored. heldValues lists
 * the addresses of most of those members, so marking and teardown can walk them. Operators report
 * a script error through the CScriptResult they are given when a try is active, and otherwise by a
 * C++ exception. Natives read their arguments from the function scope and leave their result
 * there.
 */
#include "ScriptEngine/CTinyJS.h"

#include "ScriptEngine/CScriptException.h"
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CScriptThread.h"
#include "ScriptEngine/CScriptVarGenerator.h"
#include "ScriptEngine/ScriptTokenizer.h"
#include "ScriptEngine/ThreadStack.h"

#include <exception>
#include <functional>
#include <iostream>

CTinyJS::CTinyJS()
{
    // The first object heads every prototype chain: its own "__proto__" leads
    // back to itself.
    objectProto = newObjectVar(this);
    objectProto->addChild("__proto__", objectProto, 0);
    functionProto = newObjectVar(this);
    rootScope = new CScriptVarScope(this);
    scopeStack.push_back(rootScope);
    // The limit belongs to the thread that constructs the engine, since it is derived from that
    // thread's stack.
    stackLimit = stackLimitOfThisThread();

    // Object, its prototype and the property functions, with the valueOf and
    // toString every conversion looks for.
    CScriptVarFunctionPtr objectFunction = addNativeMember("function Object()", this, &CTinyJS::nativeObject, nullptr, 0);
    // From here on new plain objects inherit from Object.prototype. The prototype itself was
    // created while the first object was still in objectProto and so inherits from that one.
    objectProto = objectFunction->findChild("prototype")->value;
    objectProto->addChild("constructor", objectFunction, SCRIPTVARENTRY_NATIVEDEFAULT);
    addObjectNatives();
    // These two are taken after addObjectNatives because they are looked up on the finished
    // prototype. The built-in kinds below copy them from here.
    objectValueOf = objectProto->findChild("valueOf")->value;
    objectToString = objectProto->findChild("toString")->value;
    // The list holds the addresses of the members, not their values. A member that is reassigned
    // later is therefore still marked and cleared correctly.
    heldValues = {&objectProto, &objectValueOf, &objectToString};

    // The built-in kinds: a plain function, a prototype, and a
    // "__constructor__" twin that new reaches (user data 1). Function.prototype
    // does not inherit from Object.prototype, so these prototypes carry their
    // own valueOf and toString.
    using KindNative = void (CTinyJS::*)(const CScriptVarScopeFncPtr&, void*);
    // Takes the prototype member by reference, because the address of that member goes into
    // heldValues. A local copy passed here would leave a dangling address behind.
    auto declareKind = [this](const std::string& name, KindNative handler, CScriptVarPtr& proto,
                              const std::function<void(const CScriptVarFunctionPtr&)>& constants) {
        CScriptVarFunctionPtr function = addNativeMember("function " + name + "()", this, handler, nullptr, 0);
        // Runs while the function exists but its prototype member is not yet set. It adds
        // properties to the function itself, such as Number.NaN.
        if (constants)
            constants(function);
        proto = function->findChild("prototype")->value;
        proto->addChild("constructor", function, SCRIPTVARENTRY_NATIVEDEFAULT);
        proto->addChild("valueOf", objectValueOf, SCRIPTVARENTRY_NATIVEDEFAULT);
        proto->addChild("toString", objectToString, SCRIPTVARENTRY_NATIVEDEFAULT);
        heldValues.push_back(&proto);
    };
    auto declareConstructorTwin = [this](const std::string& name, KindNative handler) {
        CScriptVarFunctionPtr constructor = addNativeMember("function " + name + ".__constructor__()", this, handler,
                                                            reinterpret_cast<void*>(1), 0);
        // addNativeFunction names a function after the last part of its path, which is
        // "__constructor__" here. The twin is renamed so that it carries the name of its kind.
        constructor->getFunctionData()->name = name;
    };
    declareKind("Array", &CTinyJS::nativeArray, arrayProto, nullptr);
    declareConstructorTwin("Array", &CTinyJS::nativeArray);
    declareKind("String", &CTinyJS::nativeString, stringProto, nullptr);
    declareConstructorTwin("String", &CTinyJS::nativeString);
    declareKind("Number", &CTinyJS::nativeNumber, numberProto, [this](const CScriptVarFunctionPtr& number) {
        // Made unshared because this is the object that newNumberVar will share from now on. The
        // two infinities below are made the same way.
        nanValue = newNumberVarUnshared(this, CScriptNumber::notANumber());
        number->addChild("NaN", nanValue, 0);
        number->addChild("MAX_VALUE", newNumberVarUnshared(this, CScriptNumber(1.7976931348623157e308)), 0);
        number->addChild("MIN_VALUE", newNumberVarUnshared(this, CScriptNumber(2.2250738585072014e-308)), 0);
        positiveInfinityValue = newNumberVarUnshared(this, CScriptNumber::infinity(1));
        number->addChild("POSITIVE_INFINITY", positiveInfinityValue, 0);
        negativeInfinityValue = newNumberVarUnshared(this, CScriptNumber::infinity(-1));
        number->addChild("NEGATIVE_INFINITY", negativeInfinityValue, 0);
    });
    heldValues.insert(heldValues.end(), {&nanValue, &positiveInfinityValue, &negativeInfinityValue});
    declareConstructorTwin("Number", &CTinyJS::nativeNumber);
    declareKind("Boolean", &CTinyJS::nativeBoolean, booleanProto, nullptr);
    declareConstructorTwin("Boolean", &CTinyJS::nativeBoolean);

    {
        CScriptVarFunctionPtr iterator =
            addNativeMember("function Iterator(obj,mode)", this, &CTinyJS::nativeIterator, nullptr, 0);
        iteratorProto = iterator->findChild("prototype")->value;
        iteratorProto->addChild("constructor", iterator, SCRIPTVARENTRY_NATIVEDEFAULT);
        heldValues.push_back(&iteratorProto);
    }

    // The generator methods are made directly: no "prototype", no parameters.
    generatorProto = newObjectVar(this);
    // The position in this table is passed to nativeGeneratorMethod as user data: next is 0, send
    // 1, close 2 and throw 3. Reordering the names would bind them to different numbers.
    static const char* const generatorMethods[] = {"next", "send", "close", "throw"};
    for (int n = 0; n < 4; ++n)
    {
        const std::string name = std::string("Generator.") + generatorMethods[n];
        generatorProto->addChild(generatorMethods[n],
                                 newNativeMemberVar(this, this, &CTinyJS::nativeGeneratorMethod,
                                                    reinterpret_cast<void*>(static_cast<intptr_t>(n)), name.c_str()),
                                 SCRIPTVARENTRY_NATIVEDEFAULT);
    }
    heldValues.push_back(&generatorProto);

    {
        CScriptVarFunctionPtr function =
            addNativeMember("function Function(params, body)", this, &CTinyJS::nativeFunction, nullptr, 0);
        // Registration gave Function a new prototype object of its own. It is replaced by
        // functionProto before the next lines run, because their paths through Function.prototype
        // must reach the object that functions really inherit from.
        function->addChildOrReplace("prototype", functionProto);
        functionProto->addChild("constructor", function, SCRIPTVARENTRY_NATIVEDEFAULT);
        addNativeMember("function Function.prototype.call(objc)", this, &CTinyJS::nativeFunctionCall, nullptr);
        addNativeMember("function Function.prototype.apply(objc, args)", this, &CTinyJS::nativeFunctionApply,
                        nullptr);
        addNativeMember("function Function.prototype.bind(objc, args)", this, &CTinyJS::nativeFunctionBind,
                        nullptr);
        functionProto->addChild("valueOf", objectValueOf, SCRIPTVARENTRY_NATIVEDEFAULT);
        functionProto->addChild("toString", objectToString, SCRIPTVARENTRY_NATIVEDEFAULT);
        heldValues.push_back(&functionProto);
    }

    // Error and its five kinds; the kinds inherit the defaults of Error.prototype.
    using ErrorNative = void (CTinyJS::*)(const CScriptVarScopeFncPtr&, void*);
    // This table, ERROR_NAME and errorProtos are all indexed by the same error type, so their
    // orders have to agree.
    static const ErrorNative errorNatives[ERROR_COUNT] = {
        &CTinyJS::nativeError,          &CTinyJS::nativeEvalError,   &CTinyJS::nativeRangeError,
        &CTinyJS::nativeReferenceError, &CTinyJS::nativeSyntaxError, &CTinyJS::nativeTypeError};
    // Error has to be handled first, because the other kinds link their prototype to
    // errorProtos[Error], which its round fills in.
    for (int type = 0; type < ERROR_COUNT; ++type)
    {
        const std::string name = ERROR_NAME[type];
        CScriptVarFunctionPtr constructor = addNativeMember(
            "function " + name + "(message, fileName, lineNumber, column)", this, errorNatives[type], nullptr, 0);
        CScriptVarPtr proto = constructor->findChild("prototype")->value;
        errorProtos[type] = proto;
        proto->addChild("constructor", constructor, SCRIPTVARENTRY_NATIVEDEFAULT);
        if (type == Error)
        {
            // These are the defaults seen on an error whose constructor left a detail out. A line
            // or column of -1 means the position is unknown.
            proto->addChild("message", newStringVar(this, ""));
            proto->addChild("name", newStringVar(this, name));
            proto->addChild("fileName", newStringVar(this, ""));
            proto->addChild("lineNumber", newNumberVarUnshared(this, CScriptNumber(-1)));
            proto->addChild("column", newNumberVarUnshared(this, CScriptNumber(-1)));
        }
        else
        {
            // Replaces the link to Object.prototype, so a RangeError, for example, finds message
            // and fileName on Error.prototype and overrides just the name.
            proto->addChildOrReplace("__proto__", errorProtos[Error]);
            proto->addChild("name", newStringVar(this, name));
        }
    }

    undefinedValue = newUndefinedVar(this);
    rootScope->addChild("undefined", undefinedValue, 0);
    nullValue = newNullVar(this);
    heldValues.insert(heldValues.end(), {&undefinedValue, &nullValue});
    // The global names share their objects with Number.NaN and Number.POSITIVE_INFINITY.
    rootScope->addChild("NaN", nanValue, 0);
    rootScope->addChild("Infinity", positiveInfinityValue, 0);

    CScriptVarPtr stopIterationProto = newObjectVar(this);
    stopIterationValue = newTypeTaggedVar(this, stopIterationProto, "StopIteration");
    rootScope->addChild("StopIteration", stopIterationValue, 0);
    stopIterationValue->addChild("prototype", stopIterationProto, 0);
    heldValues.push_back(&stopIterationValue);

    negativeZeroValue = newNumberVarUnshared(this, CScriptNumber::negativeZero());
    // Comparisons in binaryOperation and the flags in property descriptors return these two
    // objects instead of creating a boolean each time.
    falseValue = newBoolVar(this, false);
    trueValue = newBoolVar(this, true);
    heldValues.insert(heldValues.end(), {&negativeZeroValue, &falseValue, &trueValue});

    addNativeMember("function eval(jsCode)", this, &CTinyJS::nativeEval, nullptr);
    addNativeMember("function require(jsFile)", this, &CTinyJS::nativeRequire, nullptr);
    addNativeMember("function isNaN(objc)", this, &CTinyJS::nativeIsNaN, nullptr);
    addNativeMember("function isFinite(objc)", this, &CTinyJS::nativeIsFinite, nullptr);
    addNativeMember("function parseInt(string, radix)", this, &CTinyJS::nativeParseInt, nullptr);
    addNativeMember("function parseFloat(string)", this, &CTinyJS::nativeParseFloat, nullptr);

    // Created explicitly so that it gets the flags of a native. Otherwise the path in the next
    // line would create JSON with the default flags of a script variable.
    rootScope->addChild("JSON", newObjectVar(this), SCRIPTVARENTRY_NATIVEDEFAULT);
    addNativeMember("function JSON.parse(text, reviver)", this, &CTinyJS::nativeJSONParse, nullptr);

    // These registrations come last, when the prototypes and shared values they may use are in
    // place.
    registerFunctions(this);
    registerStringFunctions(this);
    registerMathFunctions(this);
}

// Lets go of the engine's own references first, then collects, then detaches whatever the host
// still holds. The order matters: a value still referenced by a held member or a scope would
// survive the collection with its children.
CTinyJS::~CTinyJS()
{
    for (CScriptVarPtr* held : heldValues)
        held->clear();
    for (CScriptVarPtr& proto : errorProtos)
        proto.clear();
    if (rootScope)
        rootScope->removeAllChildren();
    scopeStack.clear();
    // With the held values, error prototypes and scope stack gone, the emptied root scope is the
    // one root left. Every other value counts as unreachable and has its children removed, even if
    // the host still points to it.
    collectCycles();
    rootScope.clear();

    // Suspended generator bodies the host still holds are stopped while the
    // engine they hand over to exists.
    {
        // The generators are gathered before any is stopped. The counted pointers keep them alive,
        // and the value list is not being walked while bodies end.
        std::vector<CScriptVarPtr> generators;
        for (CScriptVar* value = valueListHead; value; value = value->nextValue)
            if (value->isGenerator())
                generators.emplace_back(value);
        for (CScriptVarPtr& generator : generators)
            static_cast<CScriptVarGenerator*>(generator.get())->stopBody();
    }

    // Values the host still holds survive the engine with their children
    // removed. They must not reach back into this object when they go, so they
    // leave the value list and forget their engine.
    CScriptVar* value = valueListHead;
    while (value)
    {
        // The neighbour is read before the links are cut, as the walk could not go on otherwise.
        CScriptVar* next = value->nextValue;
        value->prevValue = value->nextValue = nullptr;
        value->context = nullptr;
        value = next;
    }
    valueListHead = nullptr;
}

uintptr_t CTinyJS::stackLimitOfThisThread()
{
    // Calls stop at twice the margin that bounds nesting inside one
    // expression, so that after "too much recursion" the rest of the
    // statement can still be passed over on its way to a catch clause.
    const char* lowest = ThreadStack::lowestAddress();
    // If the lowest stack address is unknown the limit is 0.
    return lowest ? reinterpret_cast<uintptr_t>(lowest) + 2 * ThreadStack::kSafetyMargin : 0;
}

// Asks just the innermost scope; each scope's own lookup carries the search outward. An empty
// stack gives an empty reference.
CScriptVarEntryRef CTinyJS::findInScopes(const std::string& name)
{
    if (scopeStack.empty() || !scopeStack.back())
        return CScriptVarEntryRef();
    return scopeStack.back()->lookup(name);
}

// Marks what the engine itself keeps alive. The error prototypes need their own loop because the
// constructor does not put them into heldValues.
void CTinyJS::markRoots(int markId)
{
    for (CScriptVarPtr* held : heldValues)
        if (*held)
            (*held)->setTemporaryMark(markId);
    for (CScriptVarPtr& proto : errorProtos)
        if (proto)
            proto->setTemporaryMark(markId);
    if (rootScope)
        rootScope->setTemporaryMark(markId);
}

// Starts a marking pass and returns its id. Each pass has a new id, so old marks need not be
// wiped. markLevel is left raised, which gives a nested pass a mark slot of its own, and the
// caller must lower it when done with the marks, as collectCycles does.
int CTinyJS::markReachable(const CScriptVarPtr& keep)
{
    const int markId = ++markCounter;
    ++markLevel;
    markRoots(markId);
    for (CScriptVarScopePtr& scope : scopeStack)
        if (scope)
            scope->setTemporaryMark(markId);
    // A value that is held by C++ code alone is not reachable from the roots, so the caller can
    // name one here to protect it.
    if (keep)
        keep->setTemporaryMark(markId);
    return markId;
}

// Clears every value not reachable from the engine's roots, the scope stack or keep. Being held by
// a C++ pointer does not protect a value: it survives as an object but loses its children. Code
// that collects while working on such a value has to pass it as keep or make it reachable first.
void CTinyJS::collectCycles(const CScriptVarPtr& keep)
{
    const int markId = markReachable(keep);

    // Every unmarked value is held first, then cleared, then released. Holding
    // them all keeps the walk safe: clearing one value, or releasing it, can
    // destroy others that hold values outside their children (bound functions,
    // scope links), and a destroyed value's list neighbour may be among them.
    std::vector<CScriptVarPtr> unreachable;
    // The mark is read from the slot of the current level, so this must happen before markLevel is
    // lowered.
    for (CScriptVar* value = valueListHead; value; value = value->nextValue)
        if (value->temporaryMarks[markLevel] != markId)
            unreachable.emplace_back(value);
    // Removing the children breaks the cycles, after which reference counting can destroy the
    // values. The call is virtual in effect for wrappers too, which also drop their primitive.
    for (CScriptVarPtr& value : unreachable)
        value->removeAllChildren();
    unreachable.clear();
    --markLevel;
    // Generator threads parked since their bodies ended are not kept
    // beyond a clearing pass.
    CScriptThread::releaseIdleThreads();
}

// --- native functions

CScriptVarFunctionPtr CTinyJS::addNative(const std::string& signature, CScriptNativeCallback callback, void* userData,
                                         int flags)
{
    return addNativeFunction(signature, newNativeCallbackVar(this, callback, userData), flags);
}

// Parses the signature to find where the function goes and what its parameters are called. For
// "function Function.prototype.call(objc)" the owner moves from the root scope to Function and
// then to its prototype, where "call" is added with one parameter, objc.
CScriptVarFunctionPtr CTinyJS::addNativeFunction(const std::string& signature, const CScriptVarFunctionPtr& function,
                                                 int flags)
{
    CScriptScanner scanner(signature.c_str(), "", 0, 0);
    scanner.consumeToken(LEX_R_FUNCTION);
    // The text is copied before consumeToken, which moves the scanner on to the next token and
    // replaces it.
    std::string name = scanner.tokenText;
    scanner.consumeToken(LEX_ID);

    // Path segments are own children only; missing ones become plain objects.
    CScriptVarPtr owner = rootScope;
    while (scanner.token == '.')
    {
        scanner.consumeToken('.');
        CScriptVarEntryPtr child = owner->findChild(name);
        if (!child)
            child = owner->addChild(name, newObjectVar(this), SCRIPTVARENTRY_DEFAULT);
        // What was taken for the function's name turned out to be an owner, as a dot followed it.
        // The next identifier becomes the new candidate.
        owner = child->value;
        name = scanner.tokenText;
        scanner.consumeToken(LEX_ID);
    }

    auto* data = new CScriptTokenDataFnc();
    // The holder owns the data during parsing, so a signature the scanner rejects with an
    // exception does not leak it.
    CScriptTokenDataPtr<CScriptTokenDataFnc> dataHolder(data);
    data->name = name;
    scanner.consumeToken('(');
    while (scanner.token != ')')
    {
        CScriptToken parameter(LEX_ID);
        parameter.string().text = scanner.tokenText;
        scanner.consumeToken(LEX_ID);
        data->parameters.push_back(std::move(parameter));
        if (scanner.token == ')')
            break;
        scanner.consumeToken(',', ')');
    }
    scanner.expectToken(')');

    function->setFunctionData(data);
    // Each native gets its own prototype object here. The constructor depends on this when it
    // looks up "prototype" right after registering a kind.
    function->addChild("prototype", newObjectVar(this), SCRIPTVARENTRY_WRITABLE);
    owner->addChild(name, function, flags);
    return function;
}

// --- operators

namespace
{

// Carries out the three shift operators on 32-bit values. The count is reduced to its low five
// bits, so a shift by 33 moves by 1 and a shift by 32 changes nothing.
CScriptNumber shift(const CScriptNumber& a, const CScriptNumber& b, int op)
{
    const unsigned count = b.toUint32Bits() & 31u;
    if (op == LEX_RSHIFTU)
    {
        // Works on the unsigned bits, so zeros move in from the left: -1 shifted by 0 gives
        // 4294967295, and shifted by 28 gives 15.
        const uint32_t shifted = a.toUint32Bits() >> count;
        return CScriptNumber(shifted);
    }
    const int32_t left = a.toInt32();
    // Goes through unsigned because shifting a negative signed number left was undefined before
    // C++20.
    if (op == LEX_LSHIFT)
        return CScriptNumber(static_cast<int32_t>(static_cast<uint32_t>(left) << count));
    // Keeps the sign, so -8 shifted by 1 gives -4.
    return CScriptNumber(static_cast<int32_t>(left >> count));
}

}  // namespace

// Tries the cases in a fixed order: strict equality, identity of two objects, texts, two empty
// values, and finally numbers. Objects are turned into primitives after the identity test. If
// execute is or becomes abrupt, the result is undefined and the caller must look at execute.
CScriptVarPtr CTinyJS::binaryOperation(CScriptResult& execute, const CScriptVarPtr& a, const CScriptVarPtr& b, int op)
{
    if (execute.isAbrupt())
        return undefinedValue;
    auto boolean = [this](bool value) { return value ? trueValue : falseValue; };
    // Strict equality compares the types first, so 1 and "1" differ without any conversion. For
    // equal types the loose comparison gives the answer.
    if (op == LEX_TYPEEQUAL || op == LEX_NTYPEEQUAL)
    {
        const bool same = op == LEX_TYPEEQUAL;
        if (a->getVarType() != b->getVarType())
            return boolean(!same);
        return binaryOperation(execute, a, b, same ? LEX_EQUAL : LEX_NEQUAL);
    }
    // Two objects are equal only if they are the same object. The outer comparison flips the
    // answer for LEX_NEQUAL: for different objects the inner test is false, the operator test is
    // false too, and the result is true.
    if (!a->isPrimitive() && !b->isPrimitive() && (op == LEX_EQUAL || op == LEX_NEQUAL))
        return boolean((a == b) == (op == LEX_EQUAL));

    CScriptVarPtr left = a->toPrimitive(execute);
    CScriptVarPtr right = b->toPrimitive(execute);
    // One test covers both conversions. It has to come before the casts below, which expect real
    // primitives.
    if (execute.isAbrupt())
        return undefinedValue;
    auto* leftPrimitive = static_cast<CScriptVarPrimitive*>(left.get());
    auto* rightPrimitive = static_cast<CScriptVarPrimitive*>(right.get());

    // Two strings are compared as texts, but one string is enough for '+'. So "10" < "9" is true,
    // since '1' sorts before '9', while "10" < 9 goes on to the numbers and is false.
    if ((left->isString() && right->isString()) || ((left->isString() || right->isString()) && op == '+'))
    {
        // null contributes nothing to a text.
        auto text = [](CScriptVarPrimitive* value) { return value->isNull() ? std::string() : value->toCString(10); };
        switch (op)
        {
        case '+':
            // Standard library failures while joining, such as a failed allocation, become script
            // errors. The out of memory error from checkMemory is thrown as a pointer, so the
            // handler below does not match it and it passes through.
            try
            {
                const std::string leftText = text(leftPrimitive);
                const std::string rightText = text(rightPrimitive);
                // Checked before the joined text is built.
                checkMemory(leftText.size() + rightText.size());
                return newStringVar(this, leftText + rightText);
            }
            catch (const std::exception& e)
            {
                throwError(execute, Error, e.what());
                return undefinedValue;
            }
        case LEX_EQUAL:
            return boolean(text(leftPrimitive) == text(rightPrimitive));
        case LEX_NEQUAL:
            return boolean(text(leftPrimitive) != text(rightPrimitive));
        case '<':
            return boolean(text(leftPrimitive).compare(text(rightPrimitive)) < 0);
        case LEX_LEQUAL:
            return boolean(text(leftPrimitive).compare(text(rightPrimitive)) <= 0);
        case '>':
            return boolean(text(leftPrimitive).compare(text(rightPrimitive)) > 0);
        case LEX_GEQUAL:
            return boolean(text(leftPrimitive).compare(text(rightPrimitive)) >= 0);
        default:
            break;  // arithmetic on the numbers of the texts
        }
    }

    const bool leftEmpty = left->isUndefined() || left->isNull();
    const bool rightEmpty = right->isUndefined() || right->isNull();
    // Settles null against undefined before they are turned into numbers. Operators not named
    // here, such as '+', carry on to the arithmetic below.
    if (leftEmpty && rightEmpty)
    {
        if (op == LEX_EQUAL)
            return trueValue;
        if (op == LEX_NEQUAL || op == '<' || op == '>' || op == LEX_LEQUAL || op == LEX_GEQUAL)
            return falseValue;
    }

    const CScriptNumber x = leftPrimitive->toNumber();
    const CScriptNumber y = rightPrimitive->toNumber();
    switch (op)
    {
    case '+':
        return newNumberVar(this, x.add(y));
    case '-':
        // Subtraction adds the negated right side, so 5 - 3 is computed as 5 + -3 and add handles
        // the special values for both operators.
        return newNumberVar(this, x.add(y.negate()));
    case '*':
        return newNumberVar(this, x.multiply(y));
    case '/':
        return newNumberVar(this, x.divide(y));
    case '%':
        return newNumberVar(this, x.remainder(y));
    case '&':
        // Both sides are cut to 32-bit integers first, so the fraction is lost: 5.7 & 3 is 5 & 3,
        // which gives 1.
        return newNumberVar(this, CScriptNumber(static_cast<int32_t>(x.toInt32() & y.toInt32())));
    case '|':
        return newNumberVar(this, CScriptNumber(static_cast<int32_t>(x.toInt32() | y.toInt32())));
    case '^':
        return newNumberVar(this, CScriptNumber(static_cast<int32_t>(x.toInt32() ^ y.toInt32())));
    case LEX_LSHIFT:
    case LEX_RSHIFT:
    case LEX_RSHIFTU:
        return newNumberVar(this, shift(x, y, op));
    case LEX_EQUAL:
        return boolean(x.equals(y));
    case LEX_NEQUAL:
        return boolean(!x.equals(y));
    case '<':
        // lessThan is tested against exact answers instead of being used as a truth value. An
        // answer that is neither 0 nor 1 makes all four orderings false.
        return boolean(x.lessThan(y) == 1);
    case '>':
        return boolean(y.lessThan(x) == 1);
    case LEX_LEQUAL:
        // a <= b is read as "b is not less than a". Testing for 0, not for anything but 1, keeps
        // an undecided comparison from counting as true.
        return boolean(y.lessThan(x) == 0);
    case LEX_GEQUAL:
        return boolean(x.lessThan(y) == 0);
    default:
        // An operator not handled above is thrown directly as a C++ exception, without going
        // through execute.
        throw new CScriptException(Error, "This operation not supported on the int datatype", "", -1, -1);
    }
}

CScriptVarPtr CTinyJS::binaryOperation(const CScriptVarPtr& a, const CScriptVarPtr& b, int op)
{
    CScriptResult execute;
    return binaryOperation(execute, a, b, op);
}

// --- errors

void CTinyJS::throwError(CScriptResult& execute, int type, const std::string& message)
{
    // Takes the position from the code being read. Without a reader it passes -1 for both, which
    // newErrorVar treats as unknown.
    if (tokenReader)
        throwError(execute, type, message, tokenReader->currentLine(), tokenReader->currentColumn());
    else
        throwError(execute, type, message, -1, -1);
}

void CTinyJS::throwError(CScriptResult& execute, int type, const std::string& message, int line, int column)
{
    const std::string file = tokenReader ? tokenReader->fileName : std::string();
    // With no active try nobody would pick up a stored error, and an abrupt result already carries
    // an outcome that must not be overwritten. In both cases the error leaves as a C++ exception,
    // so callers must be ready for either way out.
    if (execute.isAbrupt() || !tryActive)
        throw new CScriptException(type, message, file, line, column);
    execute.set(CScriptResult::Throw, newErrorVar(this, type, message, file, line, column));
}

// The check throws before the counter changes, so a refused request leaves memoryInUse as it was.
void CTinyJS::allocateMemory(std::size_t bytes)
{
    checkMemory(bytes);
    memoryInUse += bytes;
}

void CTinyJS::checkMemory(std::size_t bytes)
{
    // Written as a subtraction because memoryInUse + bytes could wrap around; the first test
    // ensures that the subtraction cannot. With a limit of 100 and 90 in use, a request for 10
    // passes (90 <= 90) and one for 11 fails (90 > 89).
    if (bytes <= memoryLimit && memoryInUse <= memoryLimit - bytes)
        return;
    if (tokenReader)
        raiseOutOfMemory(tokenReader->fileName, tokenReader->currentLine(), tokenReader->currentColumn());
    // Reached without a token reader only, since the call above does not return.
    raiseOutOfMemory("", -1, -1);
}

// Bypasses throwError on purpose of the fatal flag: the exception is thrown even inside an active
// try and is not stored as a script value.
void CTinyJS::raiseOutOfMemory(const std::string& fileName, int line, int column)
{
    auto* exception = new CScriptException(Error, "out of memory", fileName, line, column);
    exception->fatal = true;
    throw exception;
}

// Returns true if the nesting is too deep and the error has been stored in execute, in which case
// the caller must stop. Without an active try, throwError throws instead of returning. A depth of
// exactly kMaxNesting is still allowed.
bool CTinyJS::checkStackDepth(CScriptResult& execute)
{
    if (nestingDepth <= kMaxNesting && !ThreadStack::nearEnd())
        return false;
    throwError(execute, Error, "too much recursion");
    return true;
}

// For callers without a result to fill. A stored error is rethrown as the script value itself,
// whereas without an active try the CScriptException from throwError passes straight through.
void CTinyJS::checkStackDepth()
{
    CScriptResult execute;
    if (checkStackDepth(execute))
        throw execute.value;
}

std::ostream& CTinyJS::output() const
{
    // Script output goes to standard output until a stream has been set.
    return outputStream ? *outputStream : std::cout;
}

// --- natives of this engine

void CTinyJS::nativeObject(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(scope->argumentAt(0)->toObject());
}

void CTinyJS::nativeObjectValueOf(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(scope->parameter("this")->valueOf());
}

void CTinyJS::nativeObjectToString(const CScriptVarScopeFncPtr& scope, void*)
{
    int radix = 10;
    if (scope->argumentCount() > 0)
    {
        const CScriptNumber number = scope->parameter("radix")->toScriptNumber();
        // An integer radix is passed on unchanged. Doubles are clamped to -1..37 so that the cast
        // to int is defined: 1e10 becomes 37, still outside the 2 to 36 that JavaScript accepts.
        // Any other kind, such as NaN, gives 0.
        radix = number.isInt() ? number.intValue()
                               : number.isDouble() ? static_cast<int>(std::max(-1.0, std::min(37.0, number.doubleValue())))
                                                   : 0;
    }
    CScriptResult execute;
    CScriptVarPtr text = scope->parameter("this")->toString(execute, radix);
    // The conversion can end in a script error held by the local result. It is rethrown as a value
    // here, because it would otherwise be lost when this function returns.
    if (execute.isThrow())
        throw execute.value;
    scope->setResult(text);
}

// Shared by the error constructors. Just the arguments actually passed are converted; the others
// keep an empty text or -1, for which the new error gets no property of its own and so shows the
// defaults of Error.prototype.
CScriptVarPtr buildErrorFromArguments(CTinyJS* context, int type, const CScriptVarScopeFncPtr& scope)
{
    const int count = scope->argumentCount();
    std::string message;
    std::string fileName;
    int lineNumber = -1;
    int column = -1;
    if (count > 0)
        message = scope->argumentAt(0)->toText();
    if (count > 1)
        fileName = scope->argumentAt(1)->toText();
    if (count > 2)
        lineNumber = scope->argumentAt(2)->toInt();
    if (count > 3)
        column = scope->argumentAt(3)->toInt();
    return newErrorVar(context, type, message, fileName, lineNumber, column);
}

// The error natives differ only in the type they pass on, which selects the prototype in the
// CScriptVarError constructor. They set a new error as the result and do not use "this".
void CTinyJS::nativeError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(buildErrorFromArguments(this, Error, scope));
}

void CTinyJS::nativeEvalError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(buildErrorFromArguments(this, EvalError, scope));
}

void CTinyJS::nativeRangeError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(buildErrorFromArguments(this, RangeError, scope));
}

void CTinyJS::nativeReferenceError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(buildErrorFromArguments(this, ReferenceError, scope));
}

void CTinyJS::nativeSyntaxError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(buildErrorFromArguments(this, SyntaxError, scope));
}

// The position of this handler in the constructor's errorNatives table has to equal TypeError.
// Otherwise the errors it makes would inherit from the prototype of another kind.
void CTinyJS::nativeTypeError(const CScriptVarScopeFncPtr& scope, void*)
{
    scope->setResult(buildErrorFromArguments(this, TypeError, scope));
}
