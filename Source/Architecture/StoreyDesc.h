#pragma once

#include "Architecture/Architecture.h"
#include "Utilities/BasicVectorProperty.h"

#include <string>
#include <vector>

namespace arch
{
// One level: its altitude, its name ("STOREY_GROUND_FLOOR", "STOREY_FLOOR n"
// or empty), its status (0 plain, 1 a numbered storey, 2 the ground) and the
// node lists that concern it, in the storey's order.
struct Architecture::StoreyDesc
{
    StoreyDesc(float altitude, std::string name, int status);
    // Copy altitude, name and status and assign the lists (a list that
    // changes tells its readers).
    StoreyDesc(const StoreyDesc& other);
    StoreyDesc& operator=(const StoreyDesc& other);

    void emptySlot() {}

    float mAltitude;
    std::string mName;
    int mStatus;
    // Standing at this level, or with a room whose top reaches it.
    utilities::BasicVectorProperty<std::vector<NodeList*>, StoreyDesc, &StoreyDesc::emptySlot> mAllNodeLists;
    // With a room, ceiling shown, whose top is this level.
    utilities::BasicVectorProperty<std::vector<NodeList*>, StoreyDesc, &StoreyDesc::emptySlot> mNodeListsBelow;
    // Standing at this level.
    utilities::BasicVectorProperty<std::vector<NodeList*>, StoreyDesc, &StoreyDesc::emptySlot> mNodeListsAt;
};
} // namespace arch
