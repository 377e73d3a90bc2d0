#pragma once

#include "Engine3D/PickRecord.h"
#include "Math/Vector3.h"

#include <array>
#include <cfloat>
#include <vector>

namespace engine3D
{
// One object (one key of the caller's key function) found by an area pick,
// with what is visible of it in the pick square and its score.
struct AreaPickResult
{
    struct Cell
    {
        // Which of records is nearest at the grid point, -1 for none.
        int recordIndex = -1;
        float cellDepth = FLT_MAX;
        // The nearest depth within the current depth group.
        float groupDepth = FLT_MAX;
    };

    // Written out so that creating a result initialises its members once,
    // without first clearing its 44 KB.
    AreaPickResult() {}

    // Copies of the records of every renderable with this key, in the order met.
    std::vector<PickRecord> records;
    // World point under the nearest visible sample, and its distance in
    // front of the camera.
    math::Vector3<float> worldPosition{0.0f, 0.0f, 0.0f};
    float viewDepth = FLT_MAX;
    // Pixel distance from grid point (30, 30) to the nearest visible sample
    // within 2 mm, and that over the pick radius and over 2 mm.
    float nearestDistance = FLT_MAX;
    float nearestOverRadius = FLT_MAX;
    float nearestOverLimit = FLT_MAX;
    int nearestColumn = -1;
    int nearestRow = -1;
    // Pixel distance from grid point (30, 30) to the mean position of the
    // visible samples within 2 mm, and that over 2 mm.
    float centroidDistance = FLT_MAX;
    float centroidOverLimit = FLT_MAX;
    std::array<Cell, PickRecord::kGridPoints> cells;
    // Sides, in grid steps and in pixels, of the largest square of visible
    // samples and of the largest square of the object's own samples.
    int visibleSquare = 0;
    float visibleSide = 0.0f;
    float visibleSideRatio = 0.0f;
    int footprintSquare = 0;
    float footprintSide = 0.0f;
    float visibility = 0.0f;
    float distanceTerm = 0.0f;
    float sizeTerm = 0.0f;
    float visibilityTerm = 0.0f;
    float score = 0.0f;
};
} // namespace engine3D
