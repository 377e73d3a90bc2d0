#pragma once

#include "Architecture/EWallType.h"
#include "Architecture/ElementSnapshot.h"

#include <cstdint>

namespace arch
{
class Wall;

// What a wall chunk is built from: its two control points, the slice index
// at each end, its band and its kind. Chunks are generated, never saved, and
// normally keep the invalid id.
struct WallSnapshot : ElementSnapshot
{
    Id controlPointIds[2];
    int32_t sliceIndexes[2] = {0, 0};
    float altitude = 0.0f;
    float height = 0.0f;
    EWallType wallType = eWallTypeNormal;

    WallSnapshot() : ElementSnapshot(eElementTypeWall) {}
    explicit WallSnapshot(const Wall& wall);
};
} // namespace arch
