#include "Architecture/Object.h"

#include "Architecture/ConstraintSurface.h"

namespace arch
{
namespace
{
// How near a surface must be to take the object: it is re-attached where it
// stands, not moved.
constexpr float REATTACH_SEARCH_DISTANCE = 0.001f;

std::vector<Element*> listOf(Element* element)
{
    return element ? std::vector<Element*>{element} : std::vector<Element*>();
}
} // namespace

void Object::reattach(const ConstraintSurface& surface, const std::vector<Element*>& ignored)
{
    reattach(surface, ignored, true);
}

void Object::reattachIgnoring(Element* ignored)
{
    reattachIgnoring(listOf(ignored));
}

void Object::reattachIgnoring(const std::vector<Element*>& ignored)
{
    // A copy: dropping the records notifies the model, which may reach a
    // caller's list before it is read a second time below.
    const std::vector<Element*> kept = ignored;
    const ConstraintSurface support = computeSupportSurface(kept);
    reattach(support, kept, true);
}

void Object::reattachToSurface(const ConstraintSurface& surface, Element* ignored)
{
    reattach(surface, listOf(ignored), true);
}

void Object::reattachToSurface(const ConstraintSurface& surface, const std::vector<Element*>& ignored)
{
    reattach(surface, ignored, true);
}

void Object::reattachIgnoringWithoutCommand(Element* ignored)
{
    const std::vector<Element*> list = listOf(ignored);
    const ConstraintSurface support = dropRecordsOn(list, false);
    reattach(support, list, false);
}

void Object::reattach(const ConstraintSurface& surface, const std::vector<Element*>& ignored, bool withCommand)
{
    // An object never lands on what it carries.
    std::vector<Element*> skipped = ignored;
    for (Object* carried : objects())
        skipped.push_back(carried);

    const math::Transform3 current = transform();
    math::Transform3 placed;
    std::vector<ConstraintSurface> contacts;
    std::vector<ObjectConstraint2> records;
    computeConstraints2ForTransform(placed, current, current, surface, skipped, REATTACH_SEARCH_DISTANCE, false, false,
                                    true, false, current.position, false, true, false, contacts, records);
    // Nothing found that near: the object keeps what still holds it and
    // stays where it is.
    if (records.empty())
        return;
    // The world transform is not written: the binding rebuilds it from the
    // new records.
    if (withCommand)
        setConstraints2(records);
    else
        setConstraints2WithoutCommand(records);
}
} // namespace arch
