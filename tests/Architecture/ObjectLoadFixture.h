#pragma once

#include "FakeCatalogue.h"
#include "PersistenceFixture.h"

#include "Architecture/Object.h"
#include "Math/AABB3.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace arch_test
{
// The square room of the persistence fixture (room 60 on the closed list 20
// of nodes 10 to 13, walls 2.5 high) with objects added from text, loaded
// through a fake storey node and a fake catalogue that knows a table, a
// lamp, a window (a wall object) and a shelf (free in the air).
class ObjectLoadFixture : public PersistenceFixture
{
protected:
    ObjectLoadFixture()
    {
        architecture.setCatalogue(&catalogue);
        catalogue.types = {{"table", arch::ConstraintTypeWallCollision},
                           {"lamp", arch::ConstraintTypeWallCollision},
                           {"window", arch::ConstraintTypeWall},
                           {"shelf", arch::ConstraintTypeFlyingAllowed}};
        factory.objectBoxes = {{"table", box(-0.5f, -0.4f, 0.0f, 0.5f, 0.4f, 0.75f)},
                               {"lamp", box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.4f)},
                               {"window", box(-0.6f, -0.1f, 0.0f, 0.6f, 0.1f, 1.2f)}};
    }

    static math::AABB3 box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        return math::AABB3(math::Vector3<float>(x0, y0, z0), math::Vector3<float>(x1, y1, z1));
    }

    // The fixture's storey with the entries of the text (fields of
    // proto.arch.Storey) appended.
    proto::arch::Architecture withObjects(const std::string& storeyText) const
    {
        proto::arch::Storey extra;
        google::protobuf::TextFormat::Parser parser;
        parser.AllowPartialMessage(true);
        EXPECT_TRUE(parser.ParseFromString(storeyText, &extra)) << storeyText;
        proto::arch::Architecture message = fixture;
        message.mutable_storeys(0)->MergeFrom(extra);
        return message;
    }

    arch::Storey& load(const std::string& storeyText, int32_t version = 9)
    {
        architecture.load(withObjects(storeyText), version);
        return *architecture.currentStorey();
    }

    arch::Object* object(uint32_t id) const { return architecture.currentStorey()->object(arch::Id(id)); }

    FakeCatalogue catalogue;
};

// An object entry in text: id, type name, position with no rotation, and
// any further fields.
inline std::string objectEntry(uint32_t id, const std::string& type, float x, float y, float z,
                               const std::string& more = std::string())
{
    // An entry carries its meta data once: the further fields may bring it.
    const std::string metaData = more.find("meta_data") == std::string::npos ? " meta_data {}" : "";
    return "objects { super { super { id { value: " + std::to_string(id) + " } } } type_name: \"" + type + "\"" +
           metaData + " transform { position { x: " + std::to_string(x) + " y: " + std::to_string(y) +
           " z: " + std::to_string(z) +
           " } orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } " + more + " }\n";
}

inline void expectNear(const math::Transform3& expected, const math::Transform3& actual, float tolerance = 1e-5f)
{
    const float e[] = {expected.position.x, expected.position.y, expected.position.z, expected.rotation.w,
                       expected.rotation.x, expected.rotation.y, expected.rotation.z, expected.scale.x,
                       expected.scale.y,    expected.scale.z};
    const float a[] = {actual.position.x, actual.position.y, actual.position.z, actual.rotation.w,
                       actual.rotation.x, actual.rotation.y, actual.rotation.z, actual.scale.x,
                       actual.scale.y,    actual.scale.z};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(e[i], a[i], tolerance) << "component " << i << " of " << actual.toString();
}
} // namespace arch_test
