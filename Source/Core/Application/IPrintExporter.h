#pragma once

namespace core
{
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
};
} // namespace core
