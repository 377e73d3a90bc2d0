/*
 * Builds and copies level descriptions; each of the three list properties is constructed with the
 * StoreyDesc that holds it.
 */
#include "Architecture/StoreyDesc.h"

#include <utility>

namespace arch
{
Architecture::StoreyDesc::StoreyDesc(float altitude, std::string name, int status)
    : mAltitude(altitude), mName(std::move(name)), mStatus(status), mAllNodeLists(this), mNodeListsBelow(this),
      mNodeListsAt(this)
{
}

// Only the lists' values come from the source; passing this keeps the copy's properties from being
// bound to the source object.
Architecture::StoreyDesc::StoreyDesc(const StoreyDesc& other)
    : mAltitude(other.mAltitude), mName(other.mName), mStatus(other.mStatus),
      mAllNodeLists(this, other.mAllNodeLists.value()), mNodeListsBelow(this, other.mNodeListsBelow.value()),
      mNodeListsAt(this, other.mNodeListsAt.value())
{
}

Architecture::StoreyDesc& Architecture::StoreyDesc::operator=(const StoreyDesc& other)
{
    // The properties keep their owner here and only take new values.
    mAltitude = other.mAltitude;
    mName = other.mName;
    mStatus = other.mStatus;
    mAllNodeLists.set(other.mAllNodeLists.value());
    mNodeListsBelow.set(other.mNodeListsBelow.value());
    mNodeListsAt.set(other.mNodeListsAt.value());
    return *this;
}
} // namespace arch
