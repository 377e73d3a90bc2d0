/*
 * Implements script values, the named entries that hold them and the counted handles to both. A
 * value registers with its engine on construction, in a list of values and in the memory count,
 * and its destructor undoes both. Children are kept sorted, which findChild, addChild, removeChild
 * and getArrayLength depend on. When the last handle goes, destroyValue deletes the value or
 * queues it behind a deletion already running. References pair an entry with the object it was
 * found in, which becomes "this" for a getter or setter.
 */
#include "ScriptEngine/CScriptResult.h"
#include "ScriptEngine/CTinyJS.h"
#include "ScriptEngine/ScriptVar.h"

#include <algorithm>
#include <cassert>

// ---------------------------------------------------------------------------
// Deferred destruction. Destroying a value releases its children, which may
// destroy further values, and so on along every chain of references. Instead
// of nesting those destructions, the first one on a thread drains a queue, so
// that a chain of a million values does not exhaust the stack.

namespace
{
struct ReleaseQueue
{
    bool draining = false;
    std::vector<CScriptVar*> pending;
};
thread_local ReleaseQueue releaseQueue;

void destroyValue(CScriptVar* value)
{
    ReleaseQueue& queue = releaseQueue;
    if (queue.draining)
    {
        // An outer call on this thread is still deleting; it will pick the value up from the queue
        // once its current delete returns.
        queue.pending.push_back(value);
        return;
    }
    queue.draining = true;
    delete value;
    while (!queue.pending.empty())
    {
        // Taken off the queue first, because the delete can push further values and move the
        // vector's storage.
        CScriptVar* next = queue.pending.back();
        queue.pending.pop_back();
        delete next;
    }
    queue.draining = false;
}
} // namespace

// ---------------------------------------------------------------------------
// CScriptVarPtr

CScriptVarPtr::CScriptVarPtr(CScriptVar* v) : var(v)
{
    if (var)
        var->ref();
}

CScriptVarPtr::~CScriptVarPtr()
{
    if (var)
        var->unref();
}

CScriptVarPtr& CScriptVarPtr::operator=(const CScriptVarPtr& other)
{
    if (var != other.var)
    {
        // The new value gets its reference before the old one is released, because other may be a
        // handle stored inside the old value and would vanish with it.
        CScriptVar* old = var;
        var = other.var;
        if (var)
            var->ref();
        if (old)
            old->unref();
    }
    return *this;
}

CScriptVarPtr& CScriptVarPtr::operator=(CScriptVarPtr&& other) noexcept
{
    if (this != &other)
    {
        // The other handle's reference moves over; the old one is released
        // (also when both named the same value, which then loses one of two).
        CScriptVar* old = var;
        var = other.var;
        other.var = nullptr;
        if (old)
            old->unref();
    }
    return *this;
}

void CScriptVarPtr::clear()
{
    // The handle is emptied first, so that code reached by the release does not find it still
    // pointing at the old value.
    CScriptVar* old = var;
    var = nullptr;
    if (old)
        old->unref();
}

void CScriptVar::unref()
{
    assert(refCount > 0);
    // At zero the value is bound for deletion, possibly later from the queue, so no new handle may
    // be made to it.
    if (--refCount == 0)
        destroyValue(this);
}

// ---------------------------------------------------------------------------
// Entries

CScriptVarEntryPtr::CScriptVarEntryPtr(const CScriptVarPtr& value, const std::string& name, int flags)
    : CScriptVarEntryPtr(new CScriptVarEntry(value, name, flags))
{
}

CScriptVarEntryPtr::CScriptVarEntryPtr(CScriptVarEntry* e) : entry(e)
{
    if (entry)
        ++entry->refCount;
}

CScriptVarEntryPtr::~CScriptVarEntryPtr()
{
    clear();
}

CScriptVarEntryPtr& CScriptVarEntryPtr::operator=(const CScriptVarEntryPtr& other)
{
    if (entry != other.entry)
    {
        CScriptVarEntryPtr copy(other);
        std::swap(entry, copy.entry);
    }
    return *this;
}

CScriptVarEntryPtr& CScriptVarEntryPtr::operator=(CScriptVarEntryPtr&& other) noexcept
{
    if (this != &other)
    {
        CScriptVarEntryPtr taken(std::move(other));
        std::swap(entry, taken.entry);
    }
    return *this;
}

void CScriptVarEntryPtr::clear()
{
    CScriptVarEntry* old = entry;
    entry = nullptr;
    // The entry itself is deleted at once; the value it releases goes through the queue if this
    // was its last handle.
    if (old && --old->refCount == 0)
        delete old;
}

CScriptVarEntryRef::CScriptVarEntryRef(const CScriptVarEntryPtr& e) : entry(e)
{
    if (entry)
        object = entry->owner;
}

void CScriptVarEntryRef::assignTemporary(const CScriptVarPtr& value, const std::string& name, int flags)
{
    // A child entry is also held by its object's list, so a count of one means that no object
    // contains it and it can be overwritten instead of allocating a new one.
    if (entry && entry->refCount == 1)
    {
        if (&entry->name != &name)
            entry->name = name;
        // An entry taken out by removeChild still names its former owner, which a temporary must
        // not.
        entry->owner = nullptr;
        entry->flags = flags;
        entry->value = value;
    }
    else
        entry = CScriptVarEntryPtr(value, name, flags);
}

void CScriptVarEntryRef::assignTemporaryNoThis(const CScriptVarPtr& value, const std::string& name, int flags)
{
    assignTemporary(value, name, flags);
    // assignTemporary keeps the object from before; dropping it makes a later getter or setter run
    // with undefined as "this".
    object.clear();
}

namespace
{
// The getter or setter function an accessor holds, empty when it has none.
CScriptVarFunctionPtr accessorPart(const CScriptVarPtr& accessor, const char* name)
{
    CScriptVarEntryPtr part = accessor->findChild(name);
    return part ? CScriptVarFunctionPtr(part->value) : CScriptVarFunctionPtr();
}
}  // namespace

CScriptVarEntryRef CScriptVarEntryRef::getValue(CScriptResult& execute) const
{
    // After an abnormal result, or when there is no accessor, the reference comes back unchanged
    // and no script code runs.
    if (!execute.isNormal() || !entry || !entry->value || !entry->value->isAccessor())
        return *this;
    CTinyJS* context = entry->value->getContext();
    CScriptVarFunctionPtr getter = accessorPart(entry->value, "__accessor_get__");
    CScriptVarPtr value = getter ? context->callFunction(execute, getter, {}, object ? object : context->undefinedValue)
                                 : context->undefinedValue;
    // The result gets a fresh entry without a name or object, so a write to it does not reach the
    // property it was read from.
    return CScriptVarEntryRef(CScriptVarEntryPtr(value ? value : context->undefinedValue, "", SCRIPTVARENTRY_DEFAULT),
                              CScriptVarPtr());
}

CScriptVarEntryRef& CScriptVarEntryRef::setValue(CScriptResult& execute, const CScriptVarPtr& value)
{
    if (!execute.isNormal() || !entry)
        return *this;
    if (entry->value && entry->value->isAccessor())
    {
        CTinyJS* context = entry->value->getContext();
        // An accessor without a setter swallows the value; the accessor itself stays in place.
        if (CScriptVarFunctionPtr setter = accessorPart(entry->value, "__accessor_set__"))
            context->callFunction(execute, setter, {value}, object ? object : context->undefinedValue);
    }
    else
        entry->value = value;
    return *this;
}

CScriptVarEntryRef CScriptVarEntryRef::getValueChecked() const
{
    CScriptResult execute;
    CScriptVarEntryRef read = getValue(execute);
    if (execute.isThrow())
        throw execute.value;
    return CScriptVarEntryRef(CScriptVarEntryPtr(read->value, "", SCRIPTVARENTRY_DEFAULT), CScriptVarPtr());
}

CScriptVarEntryRef CScriptVarEntryRef::setValueChecked(const CScriptVarPtr& value)
{
    CScriptResult execute;
    setValue(execute, value);
    if (execute.isThrow())
        throw execute.value;
    return CScriptVarEntryRef(CScriptVarEntryPtr(entry->value, "", SCRIPTVARENTRY_DEFAULT), CScriptVarPtr());
}

CScriptVarEntryRef CScriptVarEntryPtr::getValue(CScriptResult& execute) const
{
    return CScriptVarEntryRef(*this).getValue(execute);
}

CScriptVarEntryRef CScriptVarEntryPtr::setValue(CScriptResult& execute, const CScriptVarPtr& value) const
{
    CScriptVarEntryRef ref(*this);
    return ref.setValue(execute, value);
}

CScriptVarEntryRef CScriptVarEntryPtr::setValueChecked(const CScriptVarPtr& value) const
{
    return CScriptVarEntryRef(*this).setValueChecked(value);
}

void CScriptVarEntryRef::swap(CScriptVarEntryRef& other) noexcept
{
    std::swap(entry, other.entry);
    std::swap(object, other.object);
}

// ---------------------------------------------------------------------------
// Array indices and child order

uint32_t arrayIndexOf(const std::string& name)
{
    const size_t n = name.size();
    // Each index has one spelling: "0" and "12" count, "07" and an empty name do not. Ten digits
    // suffice for 32 bits, and the 64-bit sum below holds even 9999999999.
    if (n == 0 || n > 10 || name[0] < '0' || name[0] > '9' || (n > 1 && name[0] == '0'))
        return SCRIPT_NOT_AN_INDEX;
    uint64_t value = 0;
    for (char c : name)
    {
        if (c < '0' || c > '9')
            return SCRIPT_NOT_AN_INDEX;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    // 4294967295 itself is no index either: it is the "none" value.
    return value >= SCRIPT_NOT_AN_INDEX ? SCRIPT_NOT_AN_INDEX : static_cast<uint32_t>(value);
}

namespace
{
// Names that are not indices come first, bytewise; then indices by value.
struct ChildBefore
{
    uint32_t index;
    const std::string& name;

    // The names 10, b, 9 and __proto__ sort as __proto__, b, 9, 10; a bytewise order alone would
    // put 10 before 9.
    bool operator()(const CScriptVarEntryPtr& child) const  // child < key
    {
        const uint32_t childIndex = arrayIndexOf(child->name);
        if (childIndex == SCRIPT_NOT_AN_INDEX)
            return index != SCRIPT_NOT_AN_INDEX || child->name.compare(name) < 0;
        return index != SCRIPT_NOT_AN_INDEX && childIndex < index;
    }
};
} // namespace

// A binary search for the place of the name, or where it would be inserted; callers compare the
// name found there. It works only while each insertion keeps the order.
CScriptVarEntryVec::iterator CScriptVar::childPosition(const std::string& name, uint32_t index)
{
    ChildBefore before{index, name};
    return std::partition_point(children.begin(), children.end(), before);
}

CScriptVarEntryVec::const_iterator CScriptVar::childPosition(const std::string& name, uint32_t index) const
{
    ChildBefore before{index, name};
    return std::partition_point(children.begin(), children.end(), before);
}

// ---------------------------------------------------------------------------
// CScriptVar

namespace
{
// The size a pool gives an object of `size` bytes (see FixedSizeObject.cpp).
constexpr std::size_t pooledSize(std::size_t size)
{
    // Rounds up to a multiple of the strictest alignment: with an alignment of 16, 40 bytes become
    // (40 + 15) / 16 * 16 = 48.
    return (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}
// Every value is counted at the size of a plain object; the larger kinds
// count their surplus themselves.
constexpr std::size_t kValueBytes = pooledSize(sizeof(CScriptVarObject));
} // namespace

std::size_t CScriptVar::textBytes(const std::string& text)
{
    // A capacity no larger than that of an empty string means the text sits inside the string
    // object and costs nothing extra; longer text counts its buffer and the terminator.
    return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

std::size_t CScriptVar::entryBytes(const std::string& name)
{
    return pooledSize(sizeof(CScriptVarEntry)) + sizeof(CScriptVarEntryPtr) + textBytes(name);
}

void CScriptVar::checkTextGrowth(const std::string& text) const
{
    if (context)
        context->checkMemory(text.size());
}

void CScriptVar::accountMemory(std::size_t bytes)
{
    // The engine is asked first: if it throws, memoryBytes does not contain the failed amount and
    // a later release stays right.
    if (context)
        context->allocateMemory(bytes);
    memoryBytes += bytes;
}

void CScriptVar::releaseMemory(std::size_t bytes)
{
    // Capped at what this value was charged; a remainder is returned by the destructor.
    bytes = std::min(bytes, memoryBytes);
    memoryBytes -= bytes;
    if (context)
        context->releaseMemory(bytes);
}

CScriptVar::CScriptVar(CTinyJS* ctx, const CScriptVarPtr& prototype) : context(ctx)
{
    accountMemory(kValueBytes);
    linkIntoValueList();
    try
    {
        if (prototype)
            addChild("__proto__", prototype, SCRIPTVARENTRY_WRITABLE);
    }
    catch (...)
    {
        // The destructor does not run for a base that failed to construct.
        children.clear();
        unlinkFromValueList();
        releaseMemory(memoryBytes);
        throw;
    }
}

CScriptVar::CScriptVar(CScriptVar& source) : extensible(source.extensible), context(source.context)
{
    accountMemory(kValueBytes);
    linkIntoValueList();
    try
    {
        children.reserve(source.children.size());
        // The values are shared and the entries are new, so assigning to a plain property of the
        // copy leaves the source alone. The children arrive in order, and each lands at the end.
        for (const CScriptVarEntryPtr& child : source.children)
            addChild(child->name, child->value, child->flags);
    }
    catch (...)
    {
        for (CScriptVarEntryPtr& child : children)
            child->owner = nullptr;
        children.clear();
        unlinkFromValueList();
        releaseMemory(memoryBytes);
        throw;
    }
}

CScriptVar::~CScriptVar()
{
    // An entry can outlive the object in a reference, and its plain owner pointer would then
    // dangle.
    for (CScriptVarEntryPtr& child : children)
        child->owner = nullptr;
    children.clear();
    unlinkFromValueList();
    releaseMemory(memoryBytes);
}

void CScriptVar::linkIntoValueList()
{
    if (!context)
        return;
    prevValue = nullptr;
    nextValue = context->valueListHead;
    if (nextValue)
        nextValue->prevValue = this;
    context->valueListHead = this;
}

void CScriptVar::unlinkFromValueList()
{
    // A value that outlived its engine was detached from the list by the
    // engine's destructor and has no context any more.
    if (!context)
        return;
    if (prevValue)
        prevValue->nextValue = nextValue;
    else
        context->valueListHead = nextValue;
    if (nextValue)
        nextValue->prevValue = prevValue;
    prevValue = nextValue = nullptr;
}

void CScriptVar::removeAllChildren()
{
    // Moved out first: releasing a child can reach back into this value.
    CScriptVarEntryVec old;
    old.swap(children);
    std::size_t bytes = 0;
    for (CScriptVarEntryPtr& child : old)
    {
        child->owner = nullptr;
        bytes += entryBytes(child->name);
    }
    releaseMemory(bytes);
}

// Each value has one mark per nesting level, so a walk started inside another does not overwrite
// its marks. Null tells the caller that this level has no slot.
int* CScriptVar::currentMarkSlot()
{
    if (!context || context->markLevel < 0 || context->markLevel >= SCRIPTVAR_MARK_LEVELS)
        return nullptr;
    return &temporaryMarks[context->markLevel];
}

int CScriptVar::getTemporaryMark() const
{
    if (!context || context->markLevel < 0 || context->markLevel >= SCRIPTVAR_MARK_LEVELS)
        return 0;
    return temporaryMarks[context->markLevel];
}

CScriptVarEntryPtr CScriptVar::findInPrototypeChain(const std::string& name)
{
    if (!context)
        return CScriptVarEntryPtr();
    // Each object left behind carries this walk's mark at a level of its own,
    // so meeting a marked one again means the "__proto__" links loop. Below
    // the deepest marking level, a list of the visited objects does the same.
    const int markId = ++context->markCounter;
    ++context->markLevel;
    struct LevelGuard
    {
        int& level;
        ~LevelGuard() { --level; }
    } levelGuard{context->markLevel};
    std::vector<CScriptVar*> visited;
    // The walk starts at the first prototype; the object's own children are not searched first.
    // With a and b as each other's prototype, a is marked, then b, and meeting a again ends the
    // search empty.
    for (CScriptVar* current = this;;)
    {
        int* mark = current->currentMarkSlot();
        if (mark ? *mark == markId : std::find(visited.begin(), visited.end(), current) != visited.end())
            return CScriptVarEntryPtr();
        CScriptVarEntryPtr proto = current->findChild("__proto__");
        if (!proto || !proto->value)
            return CScriptVarEntryPtr();
        if (CScriptVarEntryPtr hit = proto->value->findChild(name))
            return hit;
        if (mark)
            *mark = markId;
        else
            visited.push_back(current);
        current = proto->value.get();
    }
}

void CScriptVar::addMarkTargets(std::vector<CScriptVar*>& work)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->value)
            work.push_back((*it)->value.get());
}

void CScriptVar::setTemporaryMark(int markId)
{
    if (!context)
        return;
    const int level = context->markLevel;
    assert(level >= 0 && level < SCRIPTVAR_MARK_LEVELS);
    // Repeats the assertion for builds in which assert is compiled out, where a bad level would
    // write outside the array.
    if (level < 0 || level >= SCRIPTVAR_MARK_LEVELS)
        return;
    std::vector<CScriptVar*> work{this};
    while (!work.empty())
    {
        CScriptVar* value = work.back();
        work.pop_back();
        // Ends cycles and expands shared values once, which requires a markId not yet used at this
        // level.
        if (value->temporaryMarks[level] == markId)
            continue;
        value->temporaryMarks[level] = markId;
        value->addMarkTargets(work);
    }
}

CScriptVarEntryPtr CScriptVar::findChild(const std::string& name) const
{
    auto it = childPosition(name, arrayIndexOf(name));
    if (it != children.end() && (*it)->name == name)
        return *it;
    return CScriptVarEntryPtr();
}

CScriptVarEntryPtr CScriptVar::addChild(const std::string& name, const CScriptVarPtr& value, int flags)
{
    auto it = childPosition(name, arrayIndexOf(name));
    if (it != children.end() && (*it)->name == name)
        return CScriptVarEntryPtr();
    // Charged before anything is inserted, so a throw here leaves the children as they were.
    // Nothing between the search and the insertion may change the list, or the iterator would go
    // stale.
    accountMemory(entryBytes(name));
    CScriptVarEntryPtr entry(value ? value : context->undefinedValue, name, flags);
    entry->owner = this;
    children.insert(it, entry);
    return entry;
}

CScriptVarEntryPtr CScriptVar::addChildOrReplace(const std::string& name, const CScriptVarPtr& value, int flags)
{
    CScriptVarEntryPtr existing = findChild(name);
    if (!existing)
        return addChild(name, value, flags);
    // Written straight into the entry: its flags stay, the flags argument goes unused and an
    // accessor is replaced without calling its setter.
    existing->value = value ? value : context->undefinedValue;
    return existing;
}

bool CScriptVar::removeChild(CScriptVarEntryPtr& child)
{
    if (!child)
        return false;
    auto it = childPosition(child->name, arrayIndexOf(child->name));
    // Compares the entry and not the name, so an entry of the same name from another object is not
    // removed here.
    if (it != children.end() && *it == child)
    {
        // The removed entry keeps its owner: a reference that still holds it
        // reads it as before.
        CScriptVarEntryPtr keep = std::move(*it);
        // keep holds the entry past the erase, since its name is still needed for the byte count
        // and its release can wait until the list is consistent.
        children.erase(it);
        releaseMemory(entryBytes(keep->name));
    }
    child.clear();
    return true;
}

CScriptVarPtr CScriptVar::getArrayIndex(uint32_t index) const
{
    CScriptVarEntryPtr child = findChild(std::to_string(index));
    return child ? child->value : context->undefinedValue;
}

void CScriptVar::setArrayIndex(uint32_t index, const CScriptVarPtr& value)
{
    addChildOrReplace(std::to_string(index), value, SCRIPTVARENTRY_DEFAULT);
}

uint32_t CScriptVar::getArrayLength()
{
    if (!isArray() || children.empty())
        return 0;
    // Indices sort behind other names, so the last child has the highest one: elements 0 and 7
    // give a length of 8. A list that ends in a plain name has no elements. The highest index,
    // 4294967294, plus one still fits.
    const uint32_t last = arrayIndexOf(children.back()->name);
    return last == SCRIPT_NOT_AN_INDEX ? 0 : last + 1;
}
