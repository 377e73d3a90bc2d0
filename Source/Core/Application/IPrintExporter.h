#pragma once

#include "Math/Vector2.h"

namespace core
{
class ObjectEntity;
class RoomEntity;
class WallEntity;

// What the application asks of the printable-model exporter. The defaults
// do nothing and answer the colour material.
class IPrintExporter
{
public:
    virtual ~IPrintExporter() = default;

    // Starts preparing the scene for the print preview.
    virtual void enterPrintMode() {}
    // The material of the printed model: 0 its colours, 1 plain white. An
    // observable value: an implementation reads it with dependency
    // recording, so that a binding reading it follows a switch.
    virtual int getPrintMaterial() const { return 0; }
    // The printed sets, read with dependency recording: whether the wall
    // belongs to a room set of the print, whether it is printed at the
    // current scale, whether the room is printed at the current scale and
    // whether it belongs to the print in progress. Nothing by default.
    virtual bool isWallInRoomSets(const WallEntity* /*wall*/) const { return false; }
    virtual bool isWallPrinted(const WallEntity* /*wall*/) const { return false; }
    virtual bool isRoomPrinted(const RoomEntity* /*room*/) const { return false; }
    virtual bool isRoomInPrintSelection(const RoomEntity* /*room*/) const { return false; }
    // The print scale: 0 the small one (a world unit prints as one
    // centimetre), otherwise the large one (twice that).
    virtual int getPrintScale() const { return 0; }
    // The size and centre of the current room set in the plan (x, y, world
    // units). By default a 10 x 10 square at the origin.
    virtual math::Vector2<float> getCurrentRoomSetSize() const { return math::Vector2<float>(10.0f, 10.0f); }
    virtual math::Vector2<float> getCurrentRoomSetCenter() const { return math::Vector2<float>(0.0f, 0.0f); }
    // How many rooms the print includes; none by default.
    virtual int countIncludedRooms() const { return 0; }
    // A counter that moves whenever a room is excluded from the print or
    // included again. An observable value: an implementation reads it with
    // dependency recording, so that a binding reading it follows the change.
    virtual int roomExclusionCounter() const { return 0; }
    // Whether the object entity's model is printed, read with dependency
    // recording. Nothing by default.
    virtual bool isObjectPrinted(const ObjectEntity* /*object*/) const { return false; }
};
} // namespace core
