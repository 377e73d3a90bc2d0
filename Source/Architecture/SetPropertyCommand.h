#pragma once

#include "Architecture/ECommandKind.h"
#include "Architecture/ElementCommand.h"
#include "Architecture/Identifier.h"

#include <type_traits>

namespace arch
{
// The undoable change of one stored value of an element (or the
// environment): redo applies the new value through the owner's setter
// without command, undo the old one.
template <typename Owner, typename Value>
class SetPropertyCommand : public ElementCommand
{
public:
    using Setter = void (Owner::*)(Value);
    using Stored = std::decay_t<Value>;

    SetPropertyCommand(const Id& elementId, Setter setter, Stored oldValue, Stored newValue,
                       Architecture* architecture)
        : ElementCommand(eCommandKindProperty, elementId, architecture), mSetter(setter), mOldValue(std::move(oldValue)),
          mNewValue(std::move(newValue))
    {
    }

    void redo() override
    {
        utilities::UndoCommandGroup::redo();
        if (Owner* owner = static_cast<Owner*>(findTarget("redo")))
            (owner->*mSetter)(mNewValue);
    }

    void undo() override
    {
        if (Owner* owner = static_cast<Owner*>(findTarget("undo")))
            (owner->*mSetter)(mOldValue);
        utilities::UndoCommandGroup::undo();
    }

private:
    Setter mSetter;
    Stored mOldValue;
    Stored mNewValue;
};
} // namespace arch
