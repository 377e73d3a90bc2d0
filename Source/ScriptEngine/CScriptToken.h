#pragma once

#include "ScriptEngine/FixedSizeObject.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Token ids. 0 is the end of input; 1..127 and -128..-1 are single bytes
// (signed); the named ids follow from 256.
enum LEX_TYPES
{
    LEX_EOF = 0,
    LEX_EQUAL = 256,
    LEX_TYPEEQUAL,
    LEX_NEQUAL,
    LEX_NTYPEEQUAL,
    LEX_LEQUAL,
    LEX_GEQUAL,
    LEX_LSHIFT,
    LEX_RSHIFT,
    LEX_RSHIFTU,
    LEX_PLUSPLUS,
    LEX_MINUSMINUS,
    LEX_ANDAND,
    LEX_OROR,
    LEX_INT,
    LEX_PLUSEQUAL,
    LEX_MINUSEQUAL,
    LEX_ASTERISKEQUAL,
    LEX_SLASHEQUAL,
    LEX_PERCENTEQUAL,
    LEX_LSHIFTEQUAL,
    LEX_RSHIFTEQUAL,
    LEX_RSHIFTUEQUAL,
    LEX_ANDEQUAL,
    LEX_OREQUAL,
    LEX_XOREQUAL,
    LEX_ID,
    LEX_STRING,
    LEX_REGEXP,
    LEX_LABEL,
    LEX_LOOP_LABEL,
    LEX_FLOAT,
    LEX_R_IF,
    LEX_R_ELSE,
    LEX_R_DO,
    LEX_R_WHILE,
    LEX_R_FOR,
    LEX_R_IN,
    LEX_T_OF,
    LEX_R_BREAK,
    LEX_R_CONTINUE,
    LEX_R_RETURN,
    LEX_R_VAR,
    LEX_R_LET,
    LEX_R_CONST,
    LEX_R_WITH,
    LEX_R_TRUE,
    LEX_R_FALSE,
    LEX_R_NULL,
    LEX_R_NEW,
    LEX_R_TRY,
    LEX_R_CATCH,
    LEX_R_FINALLY,
    LEX_R_THROW,
    LEX_R_TYPEOF,
    LEX_R_VOID,
    LEX_R_DELETE,
    LEX_R_INSTANCEOF,
    LEX_R_SWITCH,
    LEX_R_CASE,
    LEX_R_DEFAULT,
    LEX_LOOP,
    LEX_FOR_IN,
    LEX_R_FUNCTION,
    LEX_FUNCTION_STATEMENT = LEX_R_FUNCTION,
    LEX_FUNCTION_HOISTED,
    LEX_FUNCTION_EXPRESSION,
    LEX_GETTER,
    LEX_SETTER,
    LEX_TRY_STATEMENT,
    LEX_OBJECT_LITERAL,
    LEX_DESTRUCTURING_VAR,
    LEX_T_FORWARD,
    LEX_T_EXCEPTION_VAR,
    LEX_SKIP,
    LEX_R_YIELD,
};
static_assert(LEX_INT == 269 && LEX_ID == 281 && LEX_FLOAT == 286 && LEX_T_OF == 293, "token ids");
static_assert(LEX_LOOP == 316 && LEX_R_FUNCTION == 318 && LEX_TRY_STATEMENT == 323, "token ids");
static_assert(LEX_T_FORWARD == 326 && LEX_SKIP == 328 && LEX_R_YIELD == 329, "token ids");

// Base of every token payload: counted, pooled, deleted with its last holder.
// The counts are plain integers: tokens are used by one thread at a time.
class CScriptTokenData
{
public:
    CScriptTokenData() = default;
    CScriptTokenData(const CScriptTokenData&) = delete;
    CScriptTokenData& operator=(const CScriptTokenData&) = delete;
    virtual ~CScriptTokenData() = default;

    void ref() { ++refCount; }
    void unref()
    {
        if (--refCount == 0)
            delete this;
    }
    int refs() const { return refCount; }

private:
    int refCount = 0;
};

// Counted handle to a payload record.
template <class T>
class CScriptTokenDataPtr
{
public:
    CScriptTokenDataPtr() = default;
    explicit CScriptTokenDataPtr(T* data) : ptr(data)
    {
        if (ptr)
            ptr->ref();
    }
    CScriptTokenDataPtr(const CScriptTokenDataPtr& other) : CScriptTokenDataPtr(other.ptr) {}
    CScriptTokenDataPtr(CScriptTokenDataPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    ~CScriptTokenDataPtr()
    {
        if (ptr)
            ptr->unref();
    }
    CScriptTokenDataPtr& operator=(const CScriptTokenDataPtr& other)
    {
        if (ptr != other.ptr)
        {
            T* old = ptr;
            ptr = other.ptr;
            if (ptr)
                ptr->ref();
            if (old)
                old->unref();
        }
        return *this;
    }
    CScriptTokenDataPtr& operator=(CScriptTokenDataPtr&& other) noexcept
    {
        std::swap(ptr, other.ptr);
        return *this;
    }
    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }

private:
    T* ptr = nullptr;
};

class CScriptTokenDataString;
class CScriptTokenDataFnc;
class CScriptTokenDataLoop;
class CScriptTokenDataTry;
class CScriptTokenDataForwards;
class CScriptTokenDataObjectLiteral;
class CScriptTokenDataDestructuringVar;

// One token of a finished token list. Its payload depends on the id: the
// integer of LEX_INT, an owned double of LEX_FLOAT, a counted payload record of
// the ids that carry one, else the token's skip link (0 for none).
class CScriptToken
{
public:
    CScriptToken() = default;
    // A token built from an id alone: line and column 0, an empty payload
    // record for the ids that carry one, 0 for the others.
    explicit CScriptToken(int id, int intData = 0);
    CScriptToken(const CScriptToken& other);
    CScriptToken(CScriptToken&& other) noexcept;
    CScriptToken& operator=(CScriptToken other) noexcept;
    ~CScriptToken();

    // Single-byte ids are stored in 16 bits; this gives them back signed.
    int id() const { return token >= 0xFF80u ? static_cast<int>(token) - 0x10000 : token; }
    void setId(int id);

    int32_t intData() const { return payload.intData; }
    void setIntData(int32_t value) { payload.intData = value; }
    double floatData() const { return *payload.floatData; }
    void setFloatData(double value);

    CScriptTokenData* tokenData() const { return hasTokenData(id()) ? payload.tokenData : nullptr; }
    CScriptTokenDataString& string() const;
    CScriptTokenDataFnc& fnc() const;
    CScriptTokenDataLoop& loop() const;
    CScriptTokenDataTry& tryData() const;
    CScriptTokenDataForwards& forwards() const;
    CScriptTokenDataObjectLiteral& objectLiteral() const;
    CScriptTokenDataDestructuringVar& destructuringVar() const;

    // Points the token at a payload record of its kind (counted).
    void setTokenData(CScriptTokenData* data);

    static bool hasTokenData(int id);

    uint16_t line = 0;
    uint16_t column = 0;
    uint16_t token = 0;

private:
    void release();

    union Payload
    {
        int32_t intData;
        double* floatData;
        CScriptTokenData* tokenData;
    } payload{0};
};
static_assert(sizeof(void*) == 8, "the token payload is sized for 64-bit pointers");

using TOKEN_VECT = std::vector<CScriptToken>;

class CScriptTokenDataString : public CScriptTokenData, public fixed_size_object<CScriptTokenDataString>
{
public:
    CScriptTokenDataString() = default;
    explicit CScriptTokenDataString(std::string t) : text(std::move(t)) {}
    std::string text;
};

class CScriptTokenDataFnc : public CScriptTokenData, public fixed_size_object<CScriptTokenDataFnc>
{
public:
    // "(" + the parameters separated by ", " + ") ".
    std::string getArgumentsString() const;

    std::string fileName;
    int line = 0;
    std::string name;
    TOKEN_VECT parameters;
    TOKEN_VECT body;
    bool isGenerator = false;
    // Bytes of source text the function was read from, and whether a
    // function value has counted its tokens against an engine's memory limit.
    std::size_t sourceBytes = 0;
    bool memoryCounted = false;
};

class CScriptTokenDataLoop : public CScriptTokenData, public fixed_size_object<CScriptTokenDataLoop>
{
public:
    enum
    {
        FOR_EACH = 0,
        FOR_IN = 1,
        FOR_OF = 2,
        FOR = 3,
        WHILE = 4,
        DO = 5
    };
    int kind = FOR;
    std::vector<std::string> labels;
    TOKEN_VECT init;
    TOKEN_VECT condition;
    TOKEN_VECT iteration;
    TOKEN_VECT body;
};

class CScriptTokenDataDestructuringVar : public CScriptTokenData,
                                         public fixed_size_object<CScriptTokenDataDestructuringVar>
{
public:
    // (key, target) pairs in source order; "[" "]" "{" "}" open and close patterns.
    std::vector<std::pair<std::string, std::string>> pattern;
};

class CScriptTokenDataTry : public CScriptTokenData, public fixed_size_object<CScriptTokenDataTry>
{
public:
    struct CatchClause
    {
        CScriptTokenDataPtr<CScriptTokenDataDestructuringVar> binding;
        TOKEN_VECT head;  // the clause's forward token, then the guard expression if any
        TOKEN_VECT block;
    };
    TOKEN_VECT tryBlock;
    std::vector<CatchClause> catchClauses;
    TOKEN_VECT finallyBlock;
};

// Orders hoisted function tokens by function name.
struct CScriptTokenFunctionNameLess
{
    bool operator()(const CScriptToken& a, const CScriptToken& b) const;
};

class CScriptTokenDataForwards : public CScriptTokenData, public fixed_size_object<CScriptTokenDataForwards>
{
public:
    std::set<std::string> letNames;
    std::set<std::string> varNames;
    std::set<std::string> constNames;
    std::set<std::string> blockVarNames;
    std::set<CScriptToken, CScriptTokenFunctionNameLess> functions;
};

class CScriptTokenDataObjectLiteral : public CScriptTokenData,
                                      public fixed_size_object<CScriptTokenDataObjectLiteral>
{
public:
    enum
    {
        ARRAY = 0,
        OBJECT = 1
    };
    struct Element
    {
        std::string key;
        TOKEN_VECT value;
    };
    // Decides whether the literal is a destructuring target, and passes the
    // answer on to nested literals that are still candidates.
    void setDestructuring(bool value);

    int kind = ARRAY;
    bool destructuring = false;
    bool undecided = false;
    std::vector<Element> elements;
};
