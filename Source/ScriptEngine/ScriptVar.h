#pragma once

// Script values: the counted handles, the named property slot, the number
// record and the value class tree with its factories. Every value, slot and
// token payload comes from the fixed-size pools.

#include "ScriptEngine/CScriptToken.h"
#include "ScriptEngine/FixedSizeObject.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CTinyJS;
class CScriptVar;
class CScriptVarEntry;
class CScriptVarScopeFnc;
class CScriptResult;
class CScriptException;

// ---------------------------------------------------------------------------
// Number record: negative zero, 32-bit integer, double, NaN or signed infinity.

class CScriptNumber
{
public:
    enum Kind
    {
        NEGATIVE_ZERO = 0,
        INT = 1,
        DOUBLE = 2,
        NOT_A_NUMBER = 3,
        INFINITE = 4
    };

    CScriptNumber() { value.intValue = 0; }  // positive zero is the integer 0
    CScriptNumber(int32_t v) { value.intValue = v; }
    // Kind integer up to 2147483647, double above.
    CScriptNumber(uint32_t v);
    // Normalised: -0.0 gives kind 0, any NaN kind 3, the infinities kind 4,
    // whole numbers in the 32-bit range kind 1, everything else kind 2.
    CScriptNumber(double v);

    static CScriptNumber negativeZero();
    static CScriptNumber notANumber();
    static CScriptNumber infinity(int sign);
    // A count of bytes or elements: integer up to 2147483647, double above.
    static CScriptNumber fromSize(std::size_t n);

    int getKind() const { return kind; }
    bool isNegativeZero() const { return kind == NEGATIVE_ZERO; }
    bool isInt() const { return kind == INT; }
    bool isDouble() const { return kind == DOUBLE; }
    bool isNaN() const { return kind == NOT_A_NUMBER; }
    int isInfinity() const { return kind == INFINITE ? value.sign : 0; }
    bool isReal() const { return kind == INT || kind == DOUBLE; }

    int32_t intValue() const { return value.intValue; }
    double doubleValue() const { return value.doubleValue; }
    // The value as a double, whatever the kind.
    double toDouble() const;

    // -1 for negative zero and negative values, else +1.
    int sign() const;
    bool isZero() const;

    // Arithmetic with the engine's rules; every result is normalised.
    CScriptNumber add(const CScriptNumber& b) const;
    CScriptNumber negate() const;
    CScriptNumber multiply(const CScriptNumber& b) const;
    CScriptNumber divide(const CScriptNumber& b) const;
    CScriptNumber remainder(const CScriptNumber& b) const;
    CScriptNumber complement() const;
    // Int payload; a double truncated toward zero, -2147483648 outside the
    // 32-bit range; 0 for the other kinds.
    int32_t toInt32() const;
    // Int payload; the low 32 bits of a truncated double (modulo 2^32); 0 for
    // the other kinds. Operand of ">>>" and shift counts.
    uint32_t toUint32Bits() const;
    bool equals(const CScriptNumber& b) const;
    // 1 when less, 0 when not less, -1 when unordered (NaN).
    int lessThan(const CScriptNumber& b) const;

private:
    int kind = INT;
    union
    {
        int32_t intValue;
        double doubleValue;
        int32_t sign;
    } value;
};

// ---------------------------------------------------------------------------
// Handles

// Counted handle to a script value. Also thrown by value to carry a script
// throw out of native code.
class CScriptVarPtr
{
public:
    CScriptVarPtr() = default;
    CScriptVarPtr(CScriptVar* v);
    CScriptVarPtr(const CScriptVarPtr& other) : CScriptVarPtr(other.var) {}
    CScriptVarPtr(CScriptVarPtr&& other) noexcept : var(other.var) { other.var = nullptr; }
    ~CScriptVarPtr();
    CScriptVarPtr& operator=(const CScriptVarPtr& other);
    CScriptVarPtr& operator=(CScriptVarPtr&& other) noexcept;

    CScriptVar* get() const { return var; }
    CScriptVar* operator->() const { return var; }
    CScriptVar& operator*() const { return *var; }
    explicit operator bool() const { return var != nullptr; }
    bool operator==(const CScriptVarPtr& other) const { return var == other.var; }
    bool operator!=(const CScriptVarPtr& other) const { return var != other.var; }
    void clear();

protected:
    CScriptVar* var = nullptr;
};

// Handle that answers for one class of the tree: empty when the value is of
// another class.
template <class T>
class CScriptVarPointer : public CScriptVarPtr
{
public:
    CScriptVarPointer() = default;
    CScriptVarPointer(T* v) : CScriptVarPtr(v) {}
    CScriptVarPointer(const CScriptVarPtr& other) : CScriptVarPtr(dynamic_cast<T*>(other.get())) {}
    T* get() const { return static_cast<T*>(var); }
    T* operator->() const { return static_cast<T*>(var); }
    T& operator*() const { return *static_cast<T*>(var); }
};

// Named property slot.
class CScriptVarEntry : public fixed_size_object<CScriptVarEntry>
{
public:
    CScriptVarEntry(const CScriptVarPtr& v, std::string n, int f) : name(std::move(n)), flags(f), value(v) {}

    std::string name;
    CScriptVar* owner = nullptr;  // not counted; cleared when the owner goes
    int flags;                    // 1 writable, 2 configurable, 4 enumerable
    CScriptVarPtr value;
    int refCount = 0;
};

enum SCRIPTVARENTRY_FLAGS
{
    SCRIPTVARENTRY_WRITABLE = 1,
    SCRIPTVARENTRY_CONFIGURABLE = 2,
    SCRIPTVARENTRY_ENUMERABLE = 4,
    SCRIPTVARENTRY_DEFAULT = 7,
    SCRIPTVARENTRY_VARDEFAULT = 5,
    SCRIPTVARENTRY_CONSTDEFAULT = 4,
    SCRIPTVARENTRY_NATIVEDEFAULT = 3,
};

class CScriptVarEntryRef;

class CScriptVarEntryPtr
{
public:
    CScriptVarEntryPtr() = default;
    // A new entry, not in any child list, held by this handle only.
    CScriptVarEntryPtr(const CScriptVarPtr& value, const std::string& name, int flags);
    explicit CScriptVarEntryPtr(CScriptVarEntry* e);
    CScriptVarEntryPtr(const CScriptVarEntryPtr& other) : CScriptVarEntryPtr(other.entry) {}
    CScriptVarEntryPtr(CScriptVarEntryPtr&& other) noexcept : entry(other.entry) { other.entry = nullptr; }
    ~CScriptVarEntryPtr();
    CScriptVarEntryPtr& operator=(const CScriptVarEntryPtr& other);
    CScriptVarEntryPtr& operator=(CScriptVarEntryPtr&& other) noexcept;

    CScriptVarEntry* get() const { return entry; }
    CScriptVarEntry* operator->() const { return entry; }
    CScriptVarEntry& operator*() const { return *entry; }
    explicit operator bool() const { return entry != nullptr; }
    bool operator==(const CScriptVarEntryPtr& other) const { return entry == other.entry; }
    bool operator!=(const CScriptVarEntryPtr& other) const { return entry != other.entry; }
    void clear();
    // The reference forms of CScriptVarEntryRef, with the entry's owner as this.
    CScriptVarEntryRef getValue(CScriptResult& execute) const;
    CScriptVarEntryRef setValue(CScriptResult& execute, const CScriptVarPtr& value) const;
    CScriptVarEntryRef setValueChecked(const CScriptVarPtr& value) const;

private:
    CScriptVarEntry* entry = nullptr;
};

// An entry together with the object it was reached through (the this-value of
// an accessor); holding it keeps both alive.
class CScriptVarEntryRef
{
public:
    CScriptVarEntryRef() = default;
    CScriptVarEntryRef(const CScriptVarEntryPtr& e);
    CScriptVarEntryRef(const CScriptVarEntryPtr& e, const CScriptVarPtr& thisObject) : entry(e), object(thisObject) {}

    // Points the reference at a detached entry, reusing the current one in
    // place when nobody else holds it; the this member stays.
    void assignTemporary(const CScriptVarPtr& value, const std::string& name, int flags);
    void assignTemporaryNoThis(const CScriptVarPtr& value, const std::string& name, int flags);
    // The value to read: an accessor's getter is called with this reference's
    // this and its result comes back as a temporary entry; otherwise the
    // reference itself. Nothing is called once `execute` is abrupt.
    CScriptVarEntryRef getValue(CScriptResult& execute) const;
    // Stores `value`: through an accessor's setter (none: nothing happens), or
    // into the entry. The writable bit is the caller's to test.
    CScriptVarEntryRef& setValue(CScriptResult& execute, const CScriptVarPtr& value);
    // getValue and setValue for natives: a script throw leaves as a thrown
    // CScriptVarPtr; the result is a temporary entry holding the value.
    CScriptVarEntryRef getValueChecked() const;
    CScriptVarEntryRef setValueChecked(const CScriptVarPtr& value);
    void swap(CScriptVarEntryRef& other) noexcept;

    CScriptVarEntry* operator->() const { return entry.get(); }
    explicit operator bool() const { return static_cast<bool>(entry); }

    CScriptVarEntryPtr entry;
    CScriptVarPtr object;
};

using CScriptVarEntryVec = std::vector<CScriptVarEntryPtr>;

// ---------------------------------------------------------------------------
// Value classes

class CScriptVarFunction;
class CScriptVarScope;
using CScriptVarFunctionPtr = CScriptVarPointer<CScriptVarFunction>;
using CScriptVarScopePtr = CScriptVarPointer<CScriptVarScope>;
using CScriptVarScopeFncPtr = CScriptVarPointer<CScriptVarScopeFnc>;

// Number of nested marking passes a value keeps marks for.
constexpr int SCRIPTVAR_MARK_LEVELS = 5;

class CScriptVar : public fixed_size_object<CScriptVar>
{
public:
    CScriptVar(const CScriptVar&) = delete;
    CScriptVar& operator=(const CScriptVar&) = delete;
    virtual ~CScriptVar();

    virtual CScriptVarPtr clone() = 0;
    virtual bool isObject() { return false; }
    virtual bool isArray() { return false; }
    virtual bool isError() { return false; }
    virtual bool isRegExp() { return false; }
    virtual bool isAccessor() { return false; }
    virtual bool isNull() { return false; }
    virtual bool isUndefined() { return false; }
    virtual bool isNaN() { return false; }
    virtual bool isString() { return false; }
    virtual bool isInt() { return false; }
    virtual bool isBool() { return false; }
    virtual int isInfinity() { return 0; }
    virtual bool isDouble() { return false; }
    virtual bool isRealNumber() { return false; }
    virtual bool isNumber() { return false; }
    virtual bool isPrimitive() { return false; }
    virtual bool isFunction() { return false; }
    virtual bool isNative() { return false; }
    virtual bool isBounded() { return false; }
    virtual bool isIterator() { return false; }
    virtual bool isGenerator() { return false; }
    virtual CScriptVarPtr getRawPrimitive() = 0;
    virtual CScriptTokenDataFnc* getFunctionData() { return nullptr; }

    // --- conversions (an abrupt state makes every step a no-op)
    virtual CScriptVarPtr toString(CScriptResult& execute, int radix = 0);
    virtual CScriptVarPtr valueOf();
    virtual bool toBoolean() { return true; }
    virtual CScriptVarPtr toObject() { return this; }
    // Source form with indentation `indent` and step `step` (one line when the
    // step is empty). A non-zero `markId` guards against a value written
    // inside itself: it is written as "recursion" and `recursion` is set.
    virtual std::string getParsableString(const std::string& indent, const std::string& step, int markId,
                                          bool& recursion);
    virtual std::string getVarType() { return "object"; }

    // A primitive: valueOf first, then toString; TypeError when neither gives one.
    CScriptVarPtr toPrimitive(CScriptResult& execute);
    // The same, toString first.
    CScriptVarPtr toPrimitiveForString(CScriptResult& execute, int radix = 0);
    // The two above with a private state; a script throw leaves as a thrown CScriptVarPtr.
    CScriptVarPtr toPrimitiveOrThrow();
    CScriptVarPtr toPrimitiveForStringOrThrow(int radix = 0);
    // The script-visible valueOf and toString of this value.
    CScriptVarPtr callValueOf(CScriptResult& execute);
    CScriptVarPtr callToString(CScriptResult& execute, int radix = 0);
    std::string toText(CScriptResult& execute, int radix);
    std::string toText(int radix);
    std::string toText() { return toText(10); }
    CScriptNumber toScriptNumber(CScriptResult& execute);
    CScriptNumber toScriptNumber();
    // Truncated toward zero; -2147483648 outside the 32-bit range, 0 for NaN.
    int toInt();
    CScriptVarPtr toNumberVar();
    // The source form of the whole value, indented by three spaces a level.
    // `cycle`, when given, receives whether a value was met inside itself.
    std::string getParsableString(bool* cycle = nullptr);
    std::string getFlagsText();
    // Prints this value and its enumerable children, one line each, to the
    // engine's output stream.
    void trace(const std::string& name);
    // Throws a new Error object of `type` as a CScriptVarPtr (used by natives).
    [[noreturn]] void throwScriptError(int type, const std::string& message);
    // The iterator of this value: the value itself when it is an iterator,
    // the result of its "__iterator__" function, else a default iterator over
    // its own enumerable keys in `mode` (1 keys, 2 values, 3 pairs).
    CScriptVarPtr toIterator(CScriptResult& execute, int mode);
    // The own child `name`, else the first one found along "__proto__".
    CScriptVarEntryPtr findChildWithPrototypeChain(const std::string& name);
    // The first own child `name` of the prototype, of its prototype and so on;
    // this value itself is not searched. A "__proto__" loop ends the walk
    // without a result.
    CScriptVarEntryPtr findInPrototypeChain(const std::string& name);
    // The own child `name`; for a value whose primitive is a string, an array
    // index name also finds a detached, read-only entry (flags 4) holding that
    // character, or undefined past the end. The reference's this is the value.
    CScriptVarEntryRef findOwnProperty(const std::string& name);
    // The own child `name`, added holding undefined (flags 7) when missing.
    CScriptVarEntryPtr findChildOrCreate(const std::string& name);
    // Follows a dotted path such as "a.b.c" through own children; empty when
    // a step is missing. The second form creates each missing step as a new
    // plain object.
    CScriptVarEntryPtr findChildByPath(const std::string& path);
    CScriptVarEntryPtr findChildOrCreateByPath(const std::string& path);
    // Defines or redefines the own property `name` from the descriptor
    // object's own children value, writable, get, set, enumerable and
    // configurable. Empty on success, else the reason, with nothing changed.
    std::string defineProperty(const std::string& name, const CScriptVarPtr& descriptor);
    // A new descriptor object for the own property `name`; undefined when there
    // is none or it holds undefined.
    CScriptVarPtr getOwnPropertyDescriptor(const std::string& name);
    // Adds the names of the own children (only enumerable ones when asked)
    // and, for a string primitive, its index names to `keys`. With a mark id,
    // the prototypes' keys follow, each prototype visited once.
    void keys(std::set<std::string>& keys, bool onlyEnumerable, int markId);

    // Releases every child (and, for objects, the wrapped primitive value).
    virtual void removeAllChildren();
    // Marks this value and everything reachable from it with `markId` at the
    // engine's current mark level. Runs over a work list, so that a long chain
    // of values does not nest calls.
    void setTemporaryMark(int markId);
    int getTemporaryMark() const;
    // This value's mark at the engine's current marking level; null outside a pass.
    int* currentMarkSlot();

    // Children, ordered: non-index names bytewise, then array indices by value.
    CScriptVarEntryPtr findChild(const std::string& name) const;
    CScriptVarEntryPtr addChild(const std::string& name, const CScriptVarPtr& value, int flags = SCRIPTVARENTRY_DEFAULT);
    CScriptVarEntryPtr addChildOrReplace(const std::string& name, const CScriptVarPtr& value,
                                         int flags = SCRIPTVARENTRY_DEFAULT);
    // Removes exactly this entry; the handle is cleared. False for an empty handle.
    bool removeChild(CScriptVarEntryPtr& child);
    CScriptVarPtr getArrayIndex(uint32_t index) const;
    void setArrayIndex(uint32_t index, const CScriptVarPtr& value);
    // Highest index plus one for an array, else 0. Unsigned: indices run to 4294967294.
    uint32_t getArrayLength();
    const CScriptVarEntryVec& getChildren() const { return children; }

    CScriptVar* ref()
    {
        ++refCount;
        return this;
    }
    void unref();
    int getRefs() const { return refCount; }

    CTinyJS* getContext() const { return context; }
    CScriptVar* getNextValue() const { return nextValue; }
    bool isExtensible() const { return extensible; }
    void setExtensible(bool on) { extensible = on; }

protected:
    // Links the value into the engine's value list and, when `prototype` is
    // set, adds "__proto__".
    CScriptVar(CTinyJS* context, const CScriptVarPtr& prototype);
    // Copy construction for clone: same engine and extensibility, children
    // shared entry by entry (same names, values and flags).
    explicit CScriptVar(CScriptVar& source);

    // Adds what this value holds besides its children to `work` (marking).
    virtual void addMarkTargets(std::vector<CScriptVar*>& work);
    // Counts `bytes` more held by this value against the engine's memory
    // limit (raising "out of memory" instead when they would pass it); all
    // of it is given back when the value goes.
    void accountMemory(std::size_t bytes);
    // The heap bytes a text holds beyond its short-string buffer.
    static std::size_t textBytes(const std::string& text);
    // Raises "out of memory" when a text being built has grown past what the
    // engine's memory limit leaves (a sparse array's text can be huge).
    void checkTextGrowth(const std::string& text) const;

    CScriptVarEntryVec children;
    bool extensible = true;
    CTinyJS* context;
    int refCount = 0;
    CScriptVar* prevValue = nullptr;
    CScriptVar* nextValue = nullptr;
    int temporaryMarks[SCRIPTVAR_MARK_LEVELS] = {0, 0, 0, 0, 0};
    std::size_t memoryBytes = 0;  // counted against the engine's limit

private:
    friend class CTinyJS;
    // What a child entry costs: the entry, its slot in the list and its name.
    static std::size_t entryBytes(const std::string& name);
    void releaseMemory(std::size_t bytes);
    void linkIntoValueList();
    CScriptVarPtr toPrimitiveInOrder(CScriptResult& execute, int radix, bool toStringFirst);
    void unlinkFromValueList();
    CScriptVarEntryVec::iterator childPosition(const std::string& name, uint32_t index);
    CScriptVarEntryVec::const_iterator childPosition(const std::string& name, uint32_t index) const;
};

// The array index a name denotes, or 0xFFFFFFFF (-1 as int) when it denotes none:
// the empty name, a leading "0" on a longer name, anything but decimal digits,
// and values above 4294967294.
uint32_t arrayIndexOf(const std::string& name);
constexpr uint32_t SCRIPT_NOT_AN_INDEX = 0xFFFFFFFFu;

// --- primitives

class CScriptVarPrimitive : public CScriptVar
{
public:
    bool isPrimitive() override { return true; }
    CScriptVarPtr getRawPrimitive() override { return this; }
    CScriptVarPtr toString(CScriptResult& execute, int radix = 0) override;
    CScriptVarPtr valueOf() override { return this; }
    std::string getParsableString(const std::string& indent, const std::string& step, int markId,
                                  bool& recursion) override;
    virtual CScriptNumber toNumber() = 0;
    virtual std::string toCString(int radix = 0) = 0;

protected:
    CScriptVarPrimitive(CTinyJS* context, const CScriptVarPtr& prototype);
    explicit CScriptVarPrimitive(CScriptVarPrimitive& source) : CScriptVar(source) {}
};

class CScriptVarUndefined : public CScriptVarPrimitive
{
public:
    explicit CScriptVarUndefined(CTinyJS* context);
    CScriptVarPtr clone() override;
    bool isUndefined() override { return true; }
    bool toBoolean() override { return false; }
    std::string getVarType() override { return "undefined"; }
    CScriptNumber toNumber() override { return CScriptNumber::notANumber(); }
    std::string toCString(int) override { return "undefined"; }

private:
    explicit CScriptVarUndefined(CScriptVarUndefined& source) : CScriptVarPrimitive(source) {}
};

class CScriptVarNull : public CScriptVarPrimitive
{
public:
    explicit CScriptVarNull(CTinyJS* context);
    CScriptVarPtr clone() override;
    bool isNull() override { return true; }
    bool toBoolean() override { return false; }
    std::string getVarType() override { return "null"; }
    CScriptNumber toNumber() override { return CScriptNumber(0); }
    std::string toCString(int) override { return "null"; }

private:
    explicit CScriptVarNull(CScriptVarNull& source) : CScriptVarPrimitive(source) {}
};

class CScriptVarString : public CScriptVarPrimitive
{
public:
    CScriptVarString(CTinyJS* context, const std::string& data);
    CScriptVarPtr clone() override;
    bool isString() override { return true; }
    const std::string& getString() const { return data; }
    CScriptVarPtr toString(CScriptResult&, int) override { return this; }
    bool toBoolean() override { return !data.empty(); }
    CScriptVarPtr toObject() override;
    std::string getParsableString(const std::string& indent, const std::string& step, int markId,
                                  bool& recursion) override;
    std::string getVarType() override { return "string"; }
    CScriptNumber toNumber() override;
    std::string toCString(int) override { return data; }

private:
    explicit CScriptVarString(CScriptVarString& source) : CScriptVarPrimitive(source), data(source.data)
    {
        accountMemory(textBytes(data));
    }
    std::string data;
};

class CScriptVarNumber : public CScriptVarPrimitive
{
public:
    CScriptVarNumber(CTinyJS* context, const CScriptNumber& number);
    CScriptVarPtr clone() override;
    bool isNumber() override { return true; }
    bool isNaN() override { return number.isNaN(); }
    bool isInt() override { return number.isInt(); }
    int isInfinity() override { return number.isInfinity(); }
    bool isDouble() override { return number.isDouble(); }
    bool isRealNumber() override { return number.isReal(); }
    const CScriptNumber& getNumber() const { return number; }
    bool toBoolean() override;
    CScriptVarPtr toObject() override;
    std::string getVarType() override { return "number"; }
    CScriptNumber toNumber() override { return number; }
    std::string toCString(int radix) override;

private:
    explicit CScriptVarNumber(CScriptVarNumber& source) : CScriptVarPrimitive(source), number(source.number) {}
    CScriptNumber number;
};

class CScriptVarBool : public CScriptVarPrimitive
{
public:
    CScriptVarBool(CTinyJS* context, bool value);
    CScriptVarPtr clone() override;
    bool isBool() override { return true; }
    bool getBool() const { return value; }
    bool toBoolean() override { return value; }
    CScriptVarPtr toObject() override;
    std::string getVarType() override { return "boolean"; }
    CScriptNumber toNumber() override { return CScriptNumber(value ? 1 : 0); }
    std::string toCString(int) override { return value ? "true" : "false"; }

private:
    explicit CScriptVarBool(CScriptVarBool& source) : CScriptVarPrimitive(source), value(source.value) {}
    bool value;
};

// --- objects

class CScriptVarObject : public CScriptVar
{
public:
    CScriptVarObject(CTinyJS* context, const CScriptVarPtr& prototype);
    // A wrapper object of a primitive value.
    CScriptVarObject(CTinyJS* context, const CScriptVarPtr& primitive, const CScriptVarPtr& prototype);
    ~CScriptVarObject() override;
    CScriptVarPtr clone() override;
    bool isObject() override { return true; }
    CScriptVarPtr getRawPrimitive() override { return primitiveValue; }
    void removeAllChildren() override;
    virtual std::string getClassName() { return "Object"; }
    CScriptVarPtr toString(CScriptResult& execute, int radix = 0) override;
    CScriptVarPtr valueOf() override;

protected:
    // The clone of a wrapper has no primitive value.
    explicit CScriptVarObject(CScriptVarObject& source) : CScriptVar(source) {}
    void addMarkTargets(std::vector<CScriptVar*>& work) override;
    CScriptVarPtr primitiveValue;
};

class CScriptVarObjectTypeTagged : public CScriptVarObject
{
public:
    CScriptVarObjectTypeTagged(CTinyJS* context, const CScriptVarPtr& prototype, const std::string& tag);
    CScriptVarPtr clone() override;
    std::string getClassName() override { return typeTag; }

private:
    explicit CScriptVarObjectTypeTagged(CScriptVarObjectTypeTagged& source)
        : CScriptVarObject(source), typeTag(source.typeTag)
    {
    }
    std::string typeTag;
};

class CScriptVarError : public CScriptVarObject
{
public:
    CScriptVarError(CTinyJS* context, int type, const std::string& message, const std::string& file, int line,
                    int column);
    CScriptVarPtr clone() override;
    bool isError() override { return true; }
    // "Name: message", then " at Line:L", " Column:C" and " in file" where known.
    CScriptVarPtr toString(CScriptResult& execute, int radix = 0) override;
    // An exception record of the type named by "name" (Error for unknown names).
    // The caller owns it.
    CScriptException* toException();

private:
    explicit CScriptVarError(CScriptVarError& source) : CScriptVarObject(source) {}
};

class CScriptVarArray : public CScriptVarObject
{
public:
    explicit CScriptVarArray(CTinyJS* context);
    CScriptVarPtr clone() override;
    bool isArray() override { return true; }
    // The elements' texts joined by ", "; empty for an array met again inside itself.
    CScriptVarPtr toString(CScriptResult& execute, int radix = 0) override;
    std::string getParsableString(const std::string& indent, const std::string& step, int markId,
                                  bool& recursion) override;

    // Getter of "length": answers for the call's this-value, not for the array
    // it is bound to.
    void native_Length(const CScriptVarScopeFncPtr& scope, void* userData);

    int toStringActive = 0;

private:
    explicit CScriptVarArray(CScriptVarArray& source) : CScriptVarObject(source), toStringActive(source.toStringActive) {}
};

class CScriptVarAccessor : public CScriptVarObject
{
public:
    CScriptVarAccessor(CTinyJS* context, const CScriptVarFunctionPtr& getter, const CScriptVarFunctionPtr& setter);
    CScriptVarPtr clone() override;
    bool isAccessor() override { return true; }
    std::string getParsableString(const std::string&, const std::string&, int, bool&) override { return ""; }
    std::string getVarType() override { return "accessor"; }

private:
    explicit CScriptVarAccessor(CScriptVarAccessor& source) : CScriptVarObject(source) {}
};

// --- functions

class CScriptVarFunction : public CScriptVarObject
{
public:
    CScriptVarFunction(CTinyJS* context, CScriptTokenDataFnc* data);
    ~CScriptVarFunction() override;
    CScriptVarPtr clone() override;
    bool isFunction() override { return true; }
    CScriptTokenDataFnc* getFunctionData() override { return functionData.get(); }
    CScriptVarPtr toString(CScriptResult& execute, int radix = 0) override;
    std::string getParsableString(const std::string& indent, const std::string& step, int markId,
                                  bool& recursion) override;
    std::string getVarType() override { return "function"; }
    // Releases the old data, takes the new one and sets "length" to its
    // number of formal parameters.
    void setFunctionData(CScriptTokenDataFnc* data);
    static constexpr std::size_t kTokenBytesPerSourceByte = 4;

protected:
    explicit CScriptVarFunction(CScriptVarFunction& source)
        : CScriptVarObject(source), functionData(source.functionData)
    {
    }
    CScriptTokenDataPtr<CScriptTokenDataFnc> functionData;
};

class CScriptVarFunctionBounded : public CScriptVarFunction
{
public:
    CScriptVarFunctionBounded(const CScriptVarFunctionPtr& target, const CScriptVarPtr& boundThis,
                              const std::vector<CScriptVarPtr>& boundArguments);
    ~CScriptVarFunctionBounded() override;
    CScriptVarPtr clone() override;
    bool isBounded() override { return true; }

    const CScriptVarFunctionPtr& getBoundTarget() const { return boundTarget; }
    const CScriptVarPtr& getBoundThis() const { return boundThis; }
    const std::vector<CScriptVarPtr>& getBoundArguments() const { return boundArguments; }

protected:
    void addMarkTargets(std::vector<CScriptVar*>& work) override;

private:
    explicit CScriptVarFunctionBounded(CScriptVarFunctionBounded& source);
    CScriptVarFunctionPtr boundTarget;
    CScriptVarPtr boundThis;
    std::vector<CScriptVarPtr> boundArguments;
};

class CScriptVarFunctionNative : public CScriptVarFunction
{
public:
    bool isNative() override { return true; }
    virtual void callFunction(const CScriptVarScopeFncPtr& scope) = 0;
    void* getUserData() const { return userData; }

protected:
    CScriptVarFunctionNative(CTinyJS* context, void* userData, const char* name);
    explicit CScriptVarFunctionNative(CScriptVarFunctionNative& source)
        : CScriptVarFunction(source), userData(source.userData)
    {
    }
    void* userData;
};

using CScriptNativeCallback = void (*)(const CScriptVarScopeFncPtr& scope, void* userData);

class CScriptVarFunctionNativeCallback : public CScriptVarFunctionNative
{
public:
    CScriptVarFunctionNativeCallback(CTinyJS* context, CScriptNativeCallback callback, void* userData,
                                     const char* name = nullptr)
        : CScriptVarFunctionNative(context, userData, name), callback(callback)
    {
    }
    CScriptVarPtr clone() override { return new CScriptVarFunctionNativeCallback(*this); }
    void callFunction(const CScriptVarScopeFncPtr& scope) override { callback(scope, userData); }

private:
    explicit CScriptVarFunctionNativeCallback(CScriptVarFunctionNativeCallback& source)
        : CScriptVarFunctionNative(source), callback(source.callback)
    {
    }
    CScriptNativeCallback callback;
};

template <class T>
class CScriptVarFunctionNativeClass : public CScriptVarFunctionNative
{
public:
    using MemberFunction = void (T::*)(const CScriptVarScopeFncPtr& scope, void* userData);

    CScriptVarFunctionNativeClass(CTinyJS* context, T* object, MemberFunction member, void* userData,
                                  const char* name = nullptr)
        : CScriptVarFunctionNative(context, userData, name), boundObject(object), memberFunction(member)
    {
    }
    CScriptVarPtr clone() override { return new CScriptVarFunctionNativeClass(*this); }
    void callFunction(const CScriptVarScopeFncPtr& scope) override { (boundObject->*memberFunction)(scope, userData); }

private:
    explicit CScriptVarFunctionNativeClass(CScriptVarFunctionNativeClass& source)
        : CScriptVarFunctionNative(source), boundObject(source.boundObject), memberFunction(source.memberFunction)
    {
    }
    T* boundObject;  // not counted
    MemberFunction memberFunction;
};

// --- scopes (not objects to scripts; no clone)

class CScriptVarScope : public CScriptVarObject
{
public:
    explicit CScriptVarScope(CTinyJS* context);
    CScriptVarPtr clone() override { return CScriptVarPtr(); }
    bool isObject() override { return false; }
    virtual CScriptVarScopePtr varDeclarationScope() { return this; }
    virtual CScriptVarScopePtr letDeclarationScope() { return this; }
    virtual CScriptVarScopePtr parentScope() { return CScriptVarScopePtr(); }
    // The property reference a name stands for in this scope; empty when the
    // name is not found. The root scope answers with its own children only.
    virtual CScriptVarEntryRef lookup(const std::string& name);

protected:
    CScriptVarScope(CTinyJS* context, const CScriptVarPtr& prototype) : CScriptVarObject(context, prototype) {}
};

class CScriptVarScopeFnc : public CScriptVarScope
{
public:
    CScriptVarScopeFnc(CTinyJS* context, const CScriptVarScopePtr& closure);
    ~CScriptVarScopeFnc() override;

    // The value of the own child `name`, created as undefined (flags 7) when missing.
    CScriptVarPtr parameter(const std::string& name);
    // Adds or replaces the child "return".
    void setResult(const CScriptVarPtr& result);
    // The "length" of "arguments" as an integer; 0 when missing.
    int argumentCount();
    // Argument `index` of "arguments", undefined when there is none.
    CScriptVarPtr argumentAt(int index);
    // Own names, then those of the closure, then the root scope's own names.
    CScriptVarEntryRef lookup(const std::string& name) override;

private:
    CScriptVarEntryPtr closureEntry;
};

class CScriptVarScopeLet : public CScriptVarScope
{
public:
    explicit CScriptVarScopeLet(const CScriptVarScopePtr& parent);
    ~CScriptVarScopeLet() override;
    CScriptVarScopePtr varDeclarationScope() override;
    CScriptVarScopePtr parentScope() override;
    // Own names, then the parent's; while the initializers of a let statement
    // run (letHeadMode), the parent's only, so they read the outer names.
    CScriptVarEntryRef lookup(const std::string& name) override;

    bool letHeadMode = false;

protected:
    CScriptVarEntryPtr parentEntry;
};

class CScriptVarScopeWith : public CScriptVarScopeLet
{
public:
    CScriptVarScopeWith(const CScriptVarScopePtr& parent, const CScriptVarPtr& with);
    ~CScriptVarScopeWith() override;
    CScriptVarScopePtr letDeclarationScope() override;
    // "this" is the with object; other names are looked up on the with object
    // (own, then inherited as a detached entry with flags 7), then in the
    // parent.
    CScriptVarEntryRef lookup(const std::string& name) override;

private:
    CScriptVarEntryPtr withEntry;
};

// ---------------------------------------------------------------------------
// Factories: each returns a counted handle to a new value of `context`.

CScriptVarPtr newUndefinedVar(CTinyJS* context);
CScriptVarPtr newNullVar(CTinyJS* context);
CScriptVarPtr newBoolVar(CTinyJS* context, bool value);
// Hands out the engine's shared values for negative zero, NaN and the infinities.
CScriptVarPtr newNumberVar(CTinyJS* context, const CScriptNumber& number);
CScriptVarPtr newNumberVarUnshared(CTinyJS* context, const CScriptNumber& number);
CScriptVarPtr newStringVar(CTinyJS* context, const std::string& text);
CScriptVarPtr newStringVar(CTinyJS* context, const char* text);
CScriptVarPtr newObjectVar(CTinyJS* context);
CScriptVarPtr newWrapperObjectVar(CTinyJS* context, const CScriptVarPtr& primitive, const CScriptVarPtr& prototype);
CScriptVarPtr newArrayVar(CTinyJS* context);
CScriptVarPtr newAccessorVar(CTinyJS* context, const CScriptVarFunctionPtr& getter,
                             const CScriptVarFunctionPtr& setter);
CScriptVarPtr newAccessorVar(CTinyJS* context, CScriptNativeCallback getter, void* getterData,
                             CScriptNativeCallback setter, void* setterData);
CScriptVarPtr newErrorVar(CTinyJS* context, int type, const std::string& message, const std::string& file, int line,
                          int column);
CScriptVarPtr newTypeTaggedVar(CTinyJS* context, const CScriptVarPtr& prototype, const std::string& tag);
CScriptVarPtr newNativeCallbackVar(CTinyJS* context, CScriptNativeCallback callback, void* userData,
                                   const char* name = nullptr);
template <class T>
CScriptVarPtr newNativeMemberVar(CTinyJS* context, T* object,
                                 typename CScriptVarFunctionNativeClass<T>::MemberFunction member, void* userData,
                                 const char* name = nullptr)
{
    return new CScriptVarFunctionNativeClass<T>(context, object, member, userData, name);
}
