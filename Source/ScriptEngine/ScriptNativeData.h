#pragma once

#include "ScriptEngine/CTinyJS.h"

#include <cstdint>

namespace scriptengine
{

// Native callbacks registered together share one function and tell their cases
// apart by a small integer carried in the callback's user-data pointer.
inline void* userDataOf(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

inline int userDataValue(void* userData)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(userData));
}

// A detached entry holding a computed value: no name and no owner.
inline CScriptVarEntryRef temporaryEntry(const CScriptVarPtr& value)
{
    return CScriptVarEntryRef(CScriptVarEntryPtr(value, std::string(), SCRIPTVARENTRY_DEFAULT), CScriptVarPtr());
}

}  // namespace scriptengine
