#include "Architecture/Object.h"

#include "Architecture/Architecture.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/CutVolume.h"
#include "Math/Matrix4.h"

#include <utility>

namespace arch
{
std::vector<CutVolume> Object::modelCutVolumes() const
{
    const Architecture* model = architecture();
    return model ? model->cutVolumes(mTypeName) : std::vector<CutVolume>();
}

void Object::appendCutVolumeSurfaces(std::vector<ConstraintSurface>& out) const
{
    // As for the box faces: inside the transform's own evaluation the value
    // being replaced is the one to use.
    const math::Transform3& world = mTransform.isUpdating() ? mTransform.cachedValue() : mTransform.get();
    for (const CutVolume& volume : modelCutVolumes())
    {
        ConstraintSurface surface;
        surface.element = const_cast<Object*>(this);
        surface.id = "Boolean_" + volume.name;
        surface.polygons = volume.polygons;
        for (math::Polygon3& polygon : surface.polygons)
        {
            for (math::Vector3<float>& point : polygon.outer)
                point = world.transformPoint(keepHeightAboveRoofPans(point));
            for (math::Ring3<float>& hole : polygon.inners)
            {
                for (math::Vector3<float>& point : hole)
                    point = world.transformPoint(point);
            }
        }
        // A volume without points has no place to offer: its centre would be
        // NaN and mislead whoever measures distances to it.
        const math::AABB3 box = surface.aabb();
        if (box.isEmpty())
            continue;
        surface.center = box.center();

        // The plane goes through its point nearest the model's origin, kept
        // above the pans like the faces. The plane is built in the model's
        // coordinates and placed once, so that it holds the placed faces.
        const math::Vector3<float> onPlane = keepHeightAboveRoofPans(volume.plane.normal * -volume.plane.d);
        surface.plane = math::Plane(volume.plane.normal, -volume.plane.normal.dot(onPlane));
        surface.plane.transform(world.toMatrix());
        out.push_back(std::move(surface));
    }
}
} // namespace arch
