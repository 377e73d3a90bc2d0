/*
 * Gives tests an element whose values they set directly. setLevel and setPartValue push commands
 * built from the element's id, a plain setter, the old value and the new one. createRegistered and
 * destroyRegistered bracket its life, keeping it registered with the architecture in between.
 */
#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Element.h"
#include "Architecture/SetPropertyCommand.h"
#include "Architecture/SetSubObjectPropertyCommand.h"
#include "Architecture/Storey.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace arch_test
{
// A minimal element kind: one stored value with an undoable setter, keyed
// sub-objects with a value each, and surfaces and a box set by the test.
class TestElement : public arch::Element
{
public:
    using Key = std::pair<int, int>;
    struct Part
    {
        int value = 0;
        void setValueWithoutCommand(int newValue) { value = newValue; }
    };

    TestElement(arch::Storey* storey, arch::Id id) : arch::Element(storey, id) {}

    math::AABB3 computeWorldAABB() const override { return mBox.get(); }
    void getConstraintSurfaces(std::vector<arch::ConstraintSurface>& out) const override
    {
        // Appends, so surfaces already collected in the list stay.
        out.insert(out.end(), surfaces.begin(), surfaces.end());
    }

    int level() const { return mLevel.get(); }
    void setLevelWithoutCommand(int level) { mLevel.set(level); }
    bool setLevel(int level)
    {
        return architecture()->pushCommand(new arch::SetPropertyCommand<TestElement, int>(
            getId(), &TestElement::setLevelWithoutCommand, mLevel.value(), level, architecture()));
    }

    // Null for a key that is not in the map. The pointer aims into the map's own entry, so it
    // holds until that entry is erased.
    Part* part(const Key& key)
    {
        auto found = parts.find(key);
        return found == parts.end() ? nullptr : &found->second;
    }
    // The key must be in parts, because the old value is read through part() before the command is
    // built.
    bool setPartValue(const Key& key, int value)
    {
        return architecture()->pushCommand(new arch::SetSubObjectPropertyCommand<TestElement, const Key&, Part, int>(
            getId(), &TestElement::part, key, &Part::setValueWithoutCommand, part(key)->value, value,
            architecture()));
    }

    void setBox(const math::AABB3& box) { mBox.set(box); }

    // Four parts, keys (0, 0) to (1, 1), each starting at value 0.
    std::map<Key, Part> parts{{{0, 0}, {}}, {{0, 1}, {}}, {{1, 0}, {}}, {{1, 1}, {}}};
    std::vector<arch::ConstraintSurface> surfaces;

private:
    utilities::BasicProperty<int, TestElement, &TestElement::emptySlot> mLevel{this, 0};
    utilities::BasicProperty<math::AABB3, TestElement, &TestElement::emptySlot> mBox{this};
};

// What the storey's creation does for a kind: reserve the id, construct,
// register.
inline std::unique_ptr<TestElement> createRegistered(arch::Storey& storey, arch::Id id)
{
    // The id is reserved before the element that carries it exists.
    storey.architecture()->reserveId(id);
    auto element = std::make_unique<TestElement>(&storey, id);
    storey.architecture()->registerElement(element.get());
    return element;
}

// What the storey's destruction does: unregister, then delete.
inline void destroyRegistered(std::unique_ptr<TestElement>& element)
{
    // Unregistering needs the living element, so it comes before the reset, which also leaves the
    // caller's pointer null.
    element->architecture()->unregisterElement(element.get());
    element.reset();
}
} // namespace arch_test
