#pragma once

// The script engine object: one complete, independent script world.

#include "ScriptEngine/ScriptVar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class CScriptException;
class CScriptResult;
class CScriptTokenParser;
class CScriptVarGenerator;
class CScriptToken;
class CScriptTokenDataObjectLiteral;
class CScriptTokenDataDestructuringVar;

class CTinyJS
{
public:
    CTinyJS();
    ~CTinyJS();
    CTinyJS(const CTinyJS&) = delete;
    CTinyJS& operator=(const CTinyJS&) = delete;

    // --- running scripts
    // Each entry point tokenises the whole text first (a syntax error is
    // reported before anything runs), then runs it. Errors that are not caught
    // by the script reach the caller as a thrown CScriptException pointer.
    void execute(const std::string& code, const std::string& fileName = "", int line = 0, int column = 0);
    // The value of the last expression statement in a temporary entry
    // (undefined when there was none).
    CScriptVarEntryPtr evaluateComplex(const std::string& code, const std::string& fileName = "", int line = 0,
                                       int column = 0);
    // evaluateComplex with the value made primitive and converted to text.
    std::string evaluate(const std::string& code, const std::string& fileName = "", int line = 0, int column = 0);
    std::string evaluate(CScriptTokenParser& tokens);
    // The run loop the entry points share. After the outermost run it breaks
    // unreachable cycles and writes the leak report to the output stream.
    CScriptVarEntryPtr runTokens(CScriptTokenParser& tokens);

    // --- expressions, lowest precedence first; each reads its construct from
    // the token reader and, when `execute` is abrupt, only passes over it.
    CScriptVarEntryRef evaluateExpression(CScriptResult& execute);
    CScriptVarEntryRef evaluateAssignment(CScriptResult& execute);
    CScriptVarEntryRef applyAssignment(CScriptResult& execute, CScriptVarEntryRef left);
    CScriptVarEntryRef evaluateConditional(CScriptResult& execute);
    CScriptVarEntryRef evaluateLogical(CScriptResult& execute, int op, int nextOp);
    // The binary levels from "|" (level 6) to "*" (level 13).
    CScriptVarEntryRef evaluateBinary(CScriptResult& execute, int level);
    CScriptVarEntryRef evaluateUnary(CScriptResult& execute);
    CScriptVarEntryRef evaluateCall(CScriptResult& execute);
    // Member accesses after `current`; `parent` receives the object through
    // which the last member was reached.
    void evaluateMember(CScriptResult& execute, CScriptVarEntryRef& current, CScriptVarEntryRef& parent);
    CScriptVarEntryRef evaluatePrimary(CScriptResult& execute);
    // ReferenceError "<name> is not defined" at the previous token when
    // `reference` is an identifier that no scope resolves.
    void checkDefined(CScriptResult& execute, const CScriptVarEntryRef& reference);
    // Destructuring assignment from a literal pattern.
    void assignPattern(CScriptResult& execute, const CScriptTokenDataObjectLiteral& pattern,
                       const CScriptVarPtr& value);
    // Binds the names of `pattern` to the parts of `value`: into `scope` when
    // given, else into the entries the names resolve to.
    void assignDestructuring(CScriptResult& execute, const CScriptVarScopePtr& scope,
                             const CScriptTokenDataDestructuringVar& pattern, const CScriptVarPtr& value);

    // --- statements
    void runStatement(CScriptResult& execute);
    void runBlock(CScriptResult& execute);
    void runDeclarations(CScriptResult& execute, bool letHead);

    // --- functions
    // A new script function from a token carrying function data, closed over
    // the current scope; the entry is named after the function.
    CScriptVarEntryPtr newFunction(const CScriptToken& token);
    // An anonymous function compiled from parameter and body texts; syntax
    // errors are the token parser's exceptions.
    CScriptVarEntryPtr compileFunction(const std::string& parameters, const std::string& body);

    // --- generators
    // Runs a generator's body on its coroutine thread, with the engine's
    // per-run state exchanged on entry and restored on every way out.
    void runGeneratorBody(CScriptVarGenerator* generator);
    // A yield in the running generator body: hands `value` to the resuming
    // side and returns the value sent back (or makes `execute` a Throw).
    CScriptVarPtr yieldFromGenerator(CScriptResult& execute, const CScriptVarPtr& value);
    // Generator.prototype.next, send, close and throw (user data 0 to 3).
    void nativeGeneratorMethod(const CScriptVarScopeFncPtr& scope, void* userData);

    // Breaks unreachable cycles: every value not reachable from the engine's
    // roots or from `keep` loses its children (and is destroyed when nothing
    // else holds it).
    void collectCycles(const CScriptVarPtr& keep = CScriptVarPtr());

    // --- native functions
    // Declares a native from a signature such as "function Math.abs(a)": the
    // objects on the dotted path are created where missing (flags 7), the
    // function gets the named parameters and a "prototype" object, and it is
    // added to its owner with `flags` unless the owner already has that name.
    // Returns the new function in every case; a malformed signature raises the
    // scanner's SyntaxError.
    CScriptVarFunctionPtr addNative(const std::string& signature, CScriptNativeCallback callback, void* userData,
                                    int flags = SCRIPTVARENTRY_NATIVEDEFAULT);
    template <class T>
    CScriptVarFunctionPtr addNativeMember(const std::string& signature, T* object,
                                          typename CScriptVarFunctionNativeClass<T>::MemberFunction member,
                                          void* userData, int flags = SCRIPTVARENTRY_NATIVEDEFAULT)
    {
        return addNativeFunction(signature, newNativeMemberVar(this, object, member, userData), flags);
    }
    CScriptVarFunctionPtr addNativeFunction(const std::string& signature, const CScriptVarFunctionPtr& function,
                                            int flags);

    // --- calls
    // Calls a native or bound function with `arguments` and this-value
    // `thisValue`; `newThis` (a construction) receives the final "this". A
    // throw ends up in `execute` while a try is active, else reaches the host
    // as a CScriptException.
    CScriptVarPtr callFunction(CScriptResult& execute, const CScriptVarFunctionPtr& function,
                               const std::vector<CScriptVarPtr>& arguments, const CScriptVarPtr& thisValue,
                               CScriptVarPtr* newThis = nullptr);
    // callFunction with a private state; a script throw leaves as a thrown CScriptVarPtr.
    CScriptVarPtr callFunctionChecked(const CScriptVarFunctionPtr& function,
                                      const std::vector<CScriptVarPtr>& arguments, const CScriptVarPtr& thisValue,
                                      CScriptVarPtr* newThis = nullptr);

    // --- operators
    // The binary operator `op` (a token id) on two values: equality and
    // identity, text concatenation and comparison, and number arithmetic.
    CScriptVarPtr binaryOperation(CScriptResult& execute, const CScriptVarPtr& a, const CScriptVarPtr& b, int op);
    CScriptVarPtr binaryOperation(const CScriptVarPtr& a, const CScriptVarPtr& b, int op);

    // --- errors
    // Raises a runtime error at the reader's current token: a thrown
    // CScriptException when `execute` is abrupt already or no try is active,
    // else `execute` becomes a Throw of a new Error object.
    void throwError(CScriptResult& execute, int type, const std::string& message);
    void throwError(CScriptResult& execute, int type, const std::string& message, int line, int column);
    // One level of nested conversion, text form or dump, counted while it lives.
    class NestingLevel
    {
    public:
        explicit NestingLevel(CTinyJS& engine) : depth(++engine.nestingDepth) {}
        ~NestingLevel() { --depth; }
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;

    private:
        int& depth;
    };
    // Levels allowed before "too much recursion" (a value converted to text
    // opens two per nested array). Besides the stack, this bounds the indented
    // source form, whose text and pending indentation grow with the square of
    // the depth: 2,000 levels hold about 6 MB.
    static constexpr int kMaxNesting = 2000;
    // Generator bodies that may run inside one another.
    static constexpr std::size_t kMaxNestedGenerators = 64;

    // Raises Error "too much recursion" when more than kMaxNesting levels are
    // open or the running thread's stack is near its end; returns whether it
    // did. Without a state the error leaves as a thrown CScriptVarPtr (try
    // active) or CScriptException.
    bool checkStackDepth(CScriptResult& execute);
    void checkStackDepth();

    // --- memory
    // The engine counts what its values hold: each value and each child entry
    // at about its pooled size, plus the bytes of long strings and names. A
    // count that would pass the limit ends the run with Error "out of memory",
    // which reaches the host as a fatal CScriptException that no try block,
    // eval or native call turns into a script throw.
    static constexpr std::size_t kDefaultMemoryLimit = std::size_t(512) << 20;
    void setMemoryLimit(std::size_t bytes) { memoryLimit = bytes; }
    std::size_t getMemoryLimit() const { return memoryLimit; }
    std::size_t getMemoryInUse() const { return memoryInUse; }
    // Adds `bytes` to the count, or raises "out of memory" (counting nothing)
    // when the count would pass the limit.
    void allocateMemory(std::size_t bytes);
    // Raises "out of memory" when `bytes` more would pass the limit; counts nothing.
    void checkMemory(std::size_t bytes);
    // Throws the fatal Error "out of memory".
    [[noreturn]] static void raiseOutOfMemory(const std::string& fileName, int line, int column);
    void releaseMemory(std::size_t bytes) { memoryInUse -= std::min(bytes, memoryInUse); }

    // --- output of the dumps and reports; standard output until the host sets one
    std::ostream& output() const;
    void setOutput(std::ostream* stream) { outputStream = stream; }

    // Marks, with `markId` at the current marking level, everything reachable
    // from the engine's held values, the error prototypes and the root scope.
    void markRoots(int markId);
    // The property reference `name` stands for in the current scope.
    CScriptVarEntryRef findInScopes(const std::string& name);

    // --- libraries
    // Declares the general natives: trace, Object.prototype.dump and clone,
    // JSON.stringify and the Array.prototype functions contains, remove and join.
    static void registerFunctions(CTinyJS* engine);
    // Declares the global object Math with its natives and constants.
    static void registerMathFunctions(CTinyJS* engine);
    // Declares the string methods: each on String.prototype and, with the
    // string as a first parameter named this, on String; besides them the
    // global charToInt and String.prototype.fromCharCode.
    static void registerStringFunctions(CTinyJS* engine);

    // --- natives of this engine
    void nativeObject(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectGetPrototypeOf(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectRestrict(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectIsRestricted(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectKeys(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectGetOwnPropertyDescriptor(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectDefineProperty(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectDefineProperties(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectHasOwnProperty(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectValueOf(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeObjectToString(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeArray(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeString(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeNumber(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeBoolean(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeIterator(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeFunction(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeFunctionCall(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeFunctionApply(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeFunctionBind(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeEval(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeRequire(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeIsNaN(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeIsFinite(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeParseInt(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeParseFloat(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeError(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeEvalError(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeRangeError(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeReferenceError(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeSyntaxError(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeTypeError(const CScriptVarScopeFncPtr& scope, void* userData);
    void nativeJSONParse(const CScriptVarScopeFncPtr& scope, void* userData);

    // Runs `work`, which reads a text with a token reader of its own (eval,
    // JSON.parse), and hands its outcome on. The reader is put back on every
    // way out. A syntax error goes on, while a try is active, as a script
    // throw of an Error object the try can catch, else to the host unchanged;
    // a script throw goes on to the native's caller; otherwise the value
    // `work` returns, if any, is the call's result.
    void runCompiledText(const CScriptVarScopeFncPtr& scope,
                         const std::function<CScriptVarPtr(CScriptResult&)>& work);

    // The file-reading hook of require: fills `text`, returns an error number.
    using FileReader = int (*)(const std::string& fileName, std::string& text);
    // The reader an empty hook stands for: regular files up to
    // kMaxRequireSize only (EISDIR for a directory, EINVAL for any other kind
    // of file, EFBIG above the limit, EIO for a short read, else errno).
    static int defaultFileReader(const std::string& fileName, std::string& text);
    static constexpr long long kMaxRequireSize = 16LL * 1024 * 1024;
    // Argument lists that Function.prototype.apply builds are bounded.
    static constexpr uint32_t kMaxApplyArguments = 1u << 20;

    CScriptTokenParser* tokenReader = nullptr;
    bool tryActive = false;
    std::vector<CScriptVarScopePtr> scopeStack;
    CScriptVarScopePtr rootScope;
    CScriptVarPtr objectProto;
    CScriptVarPtr objectValueOf;
    CScriptVarPtr objectToString;
    CScriptVarPtr arrayProto;
    CScriptVarPtr stringProto;
    CScriptVarPtr numberProto;
    CScriptVarPtr booleanProto;
    CScriptVarPtr iteratorProto;
    CScriptVarPtr generatorProto;
    CScriptVarPtr functionProto;
    CScriptVarPtr errorProtos[6];
    CScriptVarPtr undefinedValue;
    CScriptVarPtr nullValue;
    CScriptVarPtr nanValue;
    CScriptVarPtr positiveInfinityValue;
    CScriptVarPtr negativeInfinityValue;
    CScriptVarPtr negativeZeroValue;
    CScriptVarPtr trueValue;
    CScriptVarPtr falseValue;
    CScriptVarPtr stopIterationValue;
    std::vector<CScriptVarPtr*> heldValues;
    std::vector<CScriptVarGenerator*> runningGenerators;
    FileReader fileReader = nullptr;
    int markCounter = 0;
    int markLevel = -1;
    uintptr_t stackLimit = 0;
    CScriptVar* valueListHead = nullptr;

private:
    // Declares the property functions of Object.
    void addObjectNatives();
    void throwErrorAtPrevious(CScriptResult& execute, int type, const std::string& message);
    // Raises Error "too much recursion" when the running frame lies below
    // `stackLimit`; returns whether it did.
    bool checkStackLimit(CScriptResult& execute);
    void leakReport(const CScriptVarPtr& keep);
    CScriptVarEntryRef storeAssignment(CScriptResult& execute, CScriptVarEntryRef& target, const CScriptVarPtr& value);
    CScriptVarEntryRef increment(CScriptResult& execute, CScriptVarEntryRef& operand, int op, int line, int column,
                                 bool postfix);
    CScriptVarPtr relationalOperation(CScriptResult& execute, const CScriptVarPtr& left, const CScriptVarPtr& right,
                                      const std::string& rightName, int op);
    CScriptVarEntryRef evaluateLiteral(CScriptResult& execute);
    CScriptVarEntryRef evaluateNew(CScriptResult& execute);
    CScriptVarEntryRef evaluateLet(CScriptResult& execute);
    CScriptVarEntryRef evaluateYield(CScriptResult& execute);
    // Reads a parenthesised argument list into `arguments`.
    void readArguments(CScriptResult& execute, std::vector<CScriptVarPtr>& arguments);
    void callNative(CScriptResult& call, const CScriptVarFunctionPtr& function, const CScriptVarScopeFncPtr& scope);
    void callScriptFunction(CScriptResult& call, const CScriptVarFunctionPtr& function);
    CScriptVarEntryPtr makeFunction(const CScriptToken& token, const CScriptVarScopePtr& closure);
    void runForwards();
    void runDeclarationStatement(CScriptResult& execute);
    void runIf(CScriptResult& execute);
    void runJump(CScriptResult& execute);
    void runReturn(CScriptResult& execute);
    void runThrow(CScriptResult& execute);
    void runWith(CScriptResult& execute);
    void runLabelled(CScriptResult& execute);
    void runSwitch(CScriptResult& execute);
    void runLoop(CScriptResult& execute);
    void runForIn(CScriptResult& execute);
    void runTry(CScriptResult& execute);
    // The value's text for a message; a value whose conversion throws is
    // named by its kind.
    static std::string messageText(const CScriptVarPtr& value);
    // "uncaught exception: '<text of value>'".
    static std::string uncaughtMessage(const CScriptVarPtr& value);
    // Skips the statement or bracketed part at the reader by its skip link.
    void skipByLink();
    // A statement that starts with a keyword: false (and the statement passed
    // over) when `execute` is abrupt, else true with the keyword consumed.
    bool startStatement(CScriptResult& execute);
    // After a loop body: clears a break or continue aimed at this loop (no
    // label, or one of `labels`); returns whether the loop goes on.
    bool loopGoesOn(CScriptResult& execute, const std::vector<std::string>& labels);
    // The recursion limit for the calling thread's stack.
    static uintptr_t stackLimitOfThisThread();
    // Opens a marking pass and marks the roots, the scope stack and `keep`;
    // returns the pass's mark. The caller closes the pass (--markLevel).
    int markReachable(const CScriptVarPtr& keep);

    std::ostream* outputStream = nullptr;
    int nestingDepth = 0;
    std::size_t memoryLimit = kDefaultMemoryLimit;
    std::size_t memoryInUse = 0;
};

// A new Error object of `type` from the arguments of an Error constructor
// call: message, file name, line number and column.
CScriptVarPtr buildErrorFromArguments(CTinyJS* context, int type, const CScriptVarScopeFncPtr& scope);
