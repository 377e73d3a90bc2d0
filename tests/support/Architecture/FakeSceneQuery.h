/*
 * Answers the model's questions about visibility, edition mode and altitude from public fields
 * that a test sets directly, with no scene behind them.
 */
#pragma once

#include "Architecture/SceneQuery.h"

#include <set>

namespace arch_test
{
// The scene's answers as plain values: everything shown unless listed, the
// 3D edition at altitude 0 unless set.
class FakeSceneQuery : public arch::SceneQuery
{
public:
    WallVisibility wallVisibility(const arch::Wall& wall) const override
    {
        // The sets compare addresses, so a test must list the very object it passes in.
        return hiddenWalls.count(&wall) ? NotDisplayed : VisibleAndDisplayed;
    }
    bool isObjectVisible(const arch::Object& object) const override { return !hiddenObjects.count(&object); }
    bool isRoomVisible(const arch::Room& room) const override { return !hiddenRooms.count(&room); }
    // Each question has its own set: listing a room in hiddenRooms leaves its ceiling and slab top
    // visible.
    bool isRoomCeilingVisible(const arch::Room& room) const override { return !hiddenCeilings.count(&room); }
    bool isRoomTopSlabTopVisible(const arch::Room& room) const override { return !hiddenTopSlabTops.count(&room); }
    int editionMode() const override { return mode; }
    float currentStoreyAltitude() const override { return altitude; }

    std::set<const arch::Wall*> hiddenWalls;
    std::set<const arch::Object*> hiddenObjects;
    std::set<const arch::Room*> hiddenRooms;
    std::set<const arch::Room*> hiddenCeilings;
    std::set<const arch::Room*> hiddenTopSlabTops;
    int mode = 1;
    float altitude = 0.0f;
};
} // namespace arch_test
