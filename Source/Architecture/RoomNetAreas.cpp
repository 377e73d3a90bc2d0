#include "Architecture/Architecture.h"
#include "Architecture/CutVolume.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Math/PolygonBooleans.h"

namespace arch
{
namespace
{
// The footprint placed in plan by the object's world transform.
math::MultiPolygon2 placedFootprint(const math::MultiPolygon2& footprint, const math::Transform3& transform)
{
    math::MultiPolygon2 placed = footprint;
    auto place = [&transform](math::Ring2<float>& ring) {
        for (math::Vector2<float>& point : ring)
        {
            const math::Vector3<float> world = transform.transformPoint(math::Vector3<float>(point.x, point.y, 0.0f));
            point = math::Vector2<float>(world.x, world.y);
        }
    };
    for (math::Polygon2& polygon : placed)
    {
        place(polygon.outer);
        for (math::Ring2<float>& hole : polygon.inners)
            place(hole);
    }
    return placed;
}
} // namespace

float Room::indoorAreaExcludingBooleansSizeBinding()
{
    return fillAreaExcludingCutVolumes(eCutVolumeFloor);
}

float Room::indoorCeilingAreaExcludingBooleansSizeBinding()
{
    return fillAreaExcludingCutVolumes(eCutVolumeCeiling);
}

float Room::fillAreaExcludingCutVolumes(int type) const
{
    const math::MultiPolygon2& fill = getFillGeometry();
    const Storey* owner = storey();
    const Architecture* model = owner ? owner->architecture() : nullptr;
    if (!mContour || !model)
        return static_cast<float>(multiPolygonArea(fill));
    // The volumes are read by the model's type name, which the property
    // system follows through the architecture's source, so an area read
    // before the models are known is read again once they are.
    math::PolygonList cut;
    for (Object* object : mContour->objects())
    {
        for (const CutVolume& volume : model->cutVolumes(object->typeName()))
        {
            if (volume.type != type)
                continue;
            const math::MultiPolygon2 footprint = placedFootprint(volume.footprint, object->transform());
            cut.insert(cut.end(), footprint.begin(), footprint.end());
        }
    }
    if (cut.empty())
        return static_cast<float>(multiPolygonArea(fill));
    math::PolygonList remaining;
    math::computeDifferenceOfAll(fill, cut, remaining);
    math::MultiPolygon2 net;
    net.assign(remaining.begin(), remaining.end());
    return static_cast<float>(multiPolygonArea(net));
}
} // namespace arch
