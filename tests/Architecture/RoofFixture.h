#pragma once

#include "FakeCutVolumeSource.h"
#include "FakeRoofClipper.h"
#include "WallFixture.h"

#include "Architecture/Object.h"
#include "Architecture/ObjectSnapshot.h"

#include <string>

namespace arch_test
{
// Rooms drawn as the application draws them, objects placed directly, and
// the catalogue and clipper fakes, installed only when a test asks.
class RoofFixture : public WallFixture
{
protected:
    ~RoofFixture() override
    {
        while (!storey.objects().empty())
            storey.destroyObjectWithoutCommand(storey.objects().back());
        architecture.setCutVolumeSource(nullptr);
        architecture.setRoofClipper(nullptr);
    }

    void installFakes()
    {
        architecture.setCutVolumeSource(&volumes);
        architecture.setRoofClipper(&clipper);
    }

    // An object whose local box is (x0, y0, z0)-(x1, y1, z1) under a
    // transform that only moves it by (dx, dy, dz).
    arch::Object* place(arch::EConstraintType type, const math::AABB3& box,
                        const math::Vector3<float>& at = math::Vector3<float>(0, 0, 0),
                        const std::string& typeName = "thing",
                        const math::Vector3<float>& scale = math::Vector3<float>(1, 1, 1))
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = typeName;
        snapshot.constraintType = type;
        snapshot.localBox = box;
        snapshot.transform = math::Transform3(at, math::Quaternion::IDENTITY, scale);
        return storey.createObjectWithoutCommand(snapshot);
    }
    static math::AABB3 box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        return math::AABB3(math::Vector3<float>(x0, y0, z0), math::Vector3<float>(x1, y1, z1));
    }

    FakeCutVolumeSource volumes;
    FakeRoofClipper clipper;
};
} // namespace arch_test
