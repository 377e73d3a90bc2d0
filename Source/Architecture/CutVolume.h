#pragma once

#include "Math/Plane.h"
#include "Math/Polygon.h"
#include "Math/Polygon3.h"

#include <string>

namespace arch
{
// What a cut volume of a catalogue model takes away.
enum ECutVolumeType : int
{
    eCutVolumeOpening = 0,
    eCutVolumeCeiling = 1,
    // A floor opening or a pool.
    eCutVolumeFloor = 2,
    eCutVolumeRooftop = 3,
    eCutVolumeRoofPan = 4,
};

// One boolean cut volume of a catalogue model, in the model's coordinates.
struct CutVolume
{
    std::string name;
    int type = eCutVolumeOpening;
    // Its faces.
    math::MultiPolygon<math::Polygon3> polygons;
    // The plane of a roof pan; the face it cuts along for other types.
    math::Plane plane{math::Vector3<float>(0.0f, 0.0f, 1.0f), 0.0f};
    // Its outline seen from above.
    math::MultiPolygon2 footprint;
};
} // namespace arch
