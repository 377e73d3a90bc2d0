#pragma once

#include "Architecture/ECommandKind.h"
#include "Architecture/ElementCommand.h"
#include "Architecture/Identifier.h"

#include <type_traits>

namespace arch
{
// The undoable change of one stored value of a sub-object that an element
// hands out for a key (a wall side of a node): every run asks the element
// for the sub-object of the key again.
template <typename Owner, typename Key, typename SubObject, typename Value>
class SetSubObjectPropertyCommand : public ElementCommand
{
public:
    using StoredKey = std::decay_t<Key>;
    using Getter = SubObject* (Owner::*)(Key);
    using Setter = void (SubObject::*)(Value);
    using Stored = std::decay_t<Value>;

    SetSubObjectPropertyCommand(const Id& elementId, Getter getter, const StoredKey& key, Setter setter,
                                Stored oldValue, Stored newValue, Architecture* architecture)
        : ElementCommand(eCommandKindProperty, elementId, architecture), mSetter(setter), mOldValue(std::move(oldValue)),
          mNewValue(std::move(newValue)), mGetter(getter), mKey(key)
    {
    }

    void redo() override
    {
        utilities::UndoCommandGroup::redo();
        if (SubObject* subObject = find("redo"))
            (subObject->*mSetter)(mNewValue);
    }

    void undo() override
    {
        if (SubObject* subObject = find("undo"))
            (subObject->*mSetter)(mOldValue);
        utilities::UndoCommandGroup::undo();
    }

private:
    SubObject* find(const char* step) const
    {
        Owner* owner = static_cast<Owner*>(findTarget(step));
        return owner ? (owner->*mGetter)(mKey) : nullptr;
    }

    Setter mSetter;
    Stored mOldValue;
    Stored mNewValue;
    Getter mGetter;
    StoredKey mKey;
};
} // namespace arch
