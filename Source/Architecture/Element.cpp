/*
 * Gives elements their identity, their validity and destruction flags, and default answers about
 * surfaces and boxes. An id is claimed in load and handed back in the destructor, both through the
 * storey's architecture, so an element without a storey touches no registry. Kinds refine the rest
 * by overriding the virtual methods.
 */
#include "Architecture/Element.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

namespace arch
{
namespace
{
// Indexed by the enumerator's value, so the order must match EElementType.
const char* const kElementTypeNames[] = {
    "eElementTypeElement", "eElementTypeControlPoint", "eElementTypeStructure", "eElementTypeWall",
    "eElementTypeRoom",    "eElementTypeObject",       "eElementTypeNodeList",  "eElementTypeNode",
    "eElementTypePlan",    "eElementTypeWire",         "eElementTypeComment",
};
} // namespace

const char* elementTypeName(EElementType type)
{
    const int32_t index = static_cast<int32_t>(type);
    // The table has 11 entries: 10 gives "eElementTypeComment", while -1 and 11 give the empty
    // string.
    if (index < 0 || index >= static_cast<int32_t>(sizeof(kElementTypeNames) / sizeof(kElementTypeNames[0])))
        return "";
    return kElementTypeNames[index];
}

Element::Element(Storey* storey, Id id)
    : Identifier(id), mStorey(storey), mValid(this, false), mEntity(this, nullptr), mObjects(this),
      mDestroyed(this, false), mAABB(this)
{
    mValid.set(true);
}

Element::~Element()
{
    // The architecture is reached through the storey, so a storey that is set must still be alive
    // here.
    if (mId != Id::INVALID)
        if (Architecture* owner = architecture())
            owner->releaseId(mId);
    // Readers learn that the element goes while every member is still alive.
    mDestroyed.set(true);
}

Architecture* Element::architecture() const
{
    return mStorey ? mStorey->architecture() : nullptr;
}

std::string Element::getDebugName() const
{
    return utilities::format("%d %s", static_cast<int>(mId.value()), elementTypeName(mType));
}

void Element::getConstraintSurfacesNamed(const std::string& name, std::vector<ConstraintSurface>& out) const
{
    // Filters the full list from the virtual getConstraintSurfaces, so a kind that overrides only
    // that one can also be asked by name. What the caller already has in the output stays.
    std::vector<ConstraintSurface> all;
    getConstraintSurfaces(all);
    for (const ConstraintSurface& surface : all)
        if (surface.id == name)
            out.push_back(surface);
}

void Element::getConstraintSurfaces(std::vector<ConstraintSurface>&) const {}

void Element::onAABBChanged()
{
    // Until this runs, the last box is still the one from before the change; an override that
    // needs the old box must read it before calling this.
    mLastAABB = mAABB.cachedValue();
}

void Element::load(const proto::arch::Element& message)
{
    mId = Id::fromIdentifier(message.super());
    mValid.set(true);

    Architecture* owner = architecture();
    if (!owner)
        return;
    // Two holders of one id would share one registry entry: commands would
    // reach the wrong element, and destroying either would orphan the other.
    const Identifier* holder = owner->element(mId);
    // Finding this very element is no clash, so loading its own id again keeps it.
    if (holder && holder != this)
    {
        const Id loaded = mId;
        mId = owner->newId();
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Element id %u is already used, the element gets id %u",
                       loaded.value(), mId.value());
        return;
    }
    if (!owner->isIdUsed(mId))
        owner->reserveId(mId);
}

void Element::save(proto::arch::Element& message) const
{
    mId.save(*message.mutable_super()->mutable_id());
}
} // namespace arch
