#include "Engine3D/SceneNode.h"
#include "Expectations.h"
#include "Math/Transform3.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace renderable_test
{
namespace e3 = engine3D;
using V3 = math::Vector3<float>;

namespace
{

const std::vector<V3> kTriangle{V3(0, 0, 0), V3(1, 2, 3), V3(-1, 1, 0)};

// The upper 3x3 of m in a 4x4 with 0 in the fourth row and column and 1 in
// the corner.
math::Matrix4 upper3x3(const math::Matrix4& m)
{
    math::Matrix4 result = math::Matrix4::ZERO;
    for (size_t row = 0; row < 3; ++row)
    {
        for (size_t column = 0; column < 3; ++column)
            result.at(row, column) = m.at(row, column);
    }
    result[15] = 1.0f;
    return result;
}

math::Quaternion turn(float angle, const V3& axis)
{
    const V3 unit = axis / axis.length();
    const float s = std::sin(angle / 2);
    return math::Quaternion(std::cos(angle / 2), unit.x * s, unit.y * s, unit.z * s);
}
} // namespace

class Renderable : public rendertest::EngineFixture
{
};

TEST_F(Renderable, WorldTransformGivesMatrixBoxAndCullFace)
{
    struct Case
    {
        V3 scale;
        bool mirrored;
        uint32_t cullFace;
    };
    const Case cases[] = {
        {V3(1, 1, 1), false, e3::Renderable::kCullBack},    {V3(-1, 1, 1), true, e3::Renderable::kCullFront},
        {V3(1, -2, 1), true, e3::Renderable::kCullFront},   {V3(1, 1, -0.5f), true, e3::Renderable::kCullFront},
        {V3(-1, -1, 1), false, e3::Renderable::kCullBack},  {V3(1, -1, -3), false, e3::Renderable::kCullBack},
        {V3(-1, -1, -1), true, e3::Renderable::kCullFront},
    };
    auto data = rendertest::vertexDataOf(kTriangle, false);
    engine3D::SceneNode node;
    e3::Renderable renderable("r");
    renderable.setVertexData(data.get(), false);
    node.attachObject(&renderable);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        const math::Transform3 world(V3(5, 6, 7), turn(0.7f, V3(1, 2, 3)), c.scale);
        node.transform.set(world);
        renderable.getTransformDirty();
        EXPECT_EQ(renderable.isMirrored(), c.mirrored);
        EXPECT_EQ(renderable.getCullFace(), c.cullFace);
        expectMatrixNear(renderable.getMatrix(), world.toMatrix(), 0.0f);
        // The box bounds the corners of the triangle's box, placed.
        math::AABB3 expected;
        for (int corner = 0; corner < 8; ++corner)
        {
            const V3 local((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 2.0f : 0.0f, (corner & 4) ? 3.0f : 0.0f);
            expected.merge(world.transformPoint(local));
        }
        expectNear(renderable.getAABB().minimum, expected.minimum, 1e-4f);
        expectNear(renderable.getAABB().maximum, expected.maximum, 1e-4f);
    }
    // Every re-evaluation after the first counts up, so readers are told.
    const uint32_t before = renderable.getTransformDirty();
    node.setPosition(V3(1, 1, 1));
    EXPECT_EQ(renderable.getTransformDirty(), before + 1);
    EXPECT_EQ(renderable.getTransformDirty(), before + 1);
}

TEST_F(Renderable, NormalMatrixIsTheInverseTransposeForNormalsOnly)
{
    const math::Transform3 placement(V3(3, -2, 1), turn(1.1f, V3(0, 1, 1)), V3(2, 0.5f, 3));
    const math::Matrix4 m = placement.toMatrix();
    const math::Matrix4 expected = upper3x3(m.inverse(0.0f).transposed());

    auto withNormals = rendertest::vertexDataOf(kTriangle, true);
    e3::Renderable lit("lit");
    lit.setVertexData(withNormals.get(), false);
    lit.setMatrix(m);
    expectMatrixNear(lit.getNormalMatrix(), expected, 1e-5f);

    // A singular matrix zeroes the 3x3 part.
    lit.setMatrix(math::Transform3(V3(1, 1, 1), math::Quaternion::IDENTITY, V3(1, 0, 1)).toMatrix());
    math::Matrix4 singular = math::Matrix4::ZERO;
    singular[15] = 1.0f;
    expectMatrixNear(lit.getNormalMatrix(), singular, 0.0f);

    auto withoutNormals = rendertest::vertexDataOf(kTriangle, false);
    e3::Renderable flat("flat");
    flat.setVertexData(withoutNormals.get(), false);
    flat.setMatrix(m);
    expectMatrixNear(flat.getNormalMatrix(), math::Matrix4::IDENTITY, 0.0f);
    expectMatrixNear(flat.getMatrix(), m, 0.0f);
}

TEST_F(Renderable, BoxGoesThroughTheWholeMatrix)
{
    auto data = rendertest::vertexDataOf(kTriangle, false);
    e3::Renderable renderable("r");
    renderable.setVertexData(data.get(), false);
    EXPECT_EQ(renderable.getAABB(), math::AABB3(V3(-1, 0, 0), V3(1, 2, 3)));

    // Scale 2, moved by (10, 0, 0), and w = 2 everywhere: the division by w
    // undoes the scale and halves the move.
    math::Matrix4 m = math::Matrix4::IDENTITY;
    m[0] = m[5] = m[10] = 2.0f;
    m[12] = 10.0f;
    m[15] = 2.0f;
    renderable.setMatrix(m);
    EXPECT_EQ(renderable.getAABB(), math::AABB3(V3(4, 0, 0), V3(6, 2, 3)));
    // The local box stays the vertex data's own.
    EXPECT_EQ(renderable.aabb.value(), math::AABB3(V3(-1, 0, 0), V3(1, 2, 3)));
}

TEST_F(Renderable, VertexDataOwnershipAndBoxes)
{
    auto shared = rendertest::vertexDataOf(kTriangle, false);
    e3::Renderable renderable("r");

    // The same data again with another owned flag keeps the first flag: the
    // data stays the caller's (a double delete otherwise).
    renderable.setVertexData(shared.get(), false);
    renderable.setVertexData(shared.get(), true);
    EXPECT_FALSE(renderable.ownsVertexData());
    EXPECT_EQ(shared->getRenderables(), std::vector<e3::Renderable*>{&renderable});

    // Null data empties the box and keeps the local box.
    renderable.setVertexData(nullptr, false);
    EXPECT_TRUE(renderable.getAABB().isEmpty());
    EXPECT_EQ(renderable.aabb.value(), math::AABB3(V3(-1, 0, 0), V3(1, 2, 3)));
    EXPECT_TRUE(shared->getRenderables().empty());

    // Owned data is deleted when replaced and with the renderable (the
    // sanitizer build reports a leak or a double delete otherwise).
    renderable.setVertexData(rendertest::vertexDataOf(kTriangle, false).release(), true);
    EXPECT_TRUE(renderable.ownsVertexData());
    renderable.setVertexData(rendertest::vertexDataOf({V3(0, 0, 0), V3(4, 4, 4)}, false).release(), true);
    EXPECT_EQ(renderable.getAABB(), math::AABB3(V3(0, 0, 0), V3(4, 4, 4)));
}

// A frame brings up to date exactly the renderables whose world transform may
// have changed since the last one (new ones included), whatever their owner,
// and a renderable destroyed while it waits is skipped.
TEST_F(Renderable, PendingTransformsHoldOnlyWhatMoved)
{
    auto data = rendertest::vertexDataOf(kTriangle, false);
    e3::Renderable::updatePendingTransforms();
    std::vector<std::unique_ptr<engine3D::SceneNode>> nodes;
    std::vector<std::unique_ptr<e3::Renderable>> renderables;
    for (int i = 0; i < 4; ++i)
    {
        nodes.push_back(std::make_unique<engine3D::SceneNode>());
        renderables.push_back(std::make_unique<e3::Renderable>("r" + std::to_string(i)));
        renderables.back()->setVertexData(data.get(), false);
        nodes.back()->attachObject(renderables.back().get());
        nodes.back()->setPosition(V3(float(i), 0, 0));
    }
    const auto counts = [&] {
        std::vector<uint32_t> seen;
        for (const auto& renderable : renderables)
            seen.push_back(renderable->transformDirty.cachedValue());
        return seen;
    };

    // The new renderables were never brought up to date: one update does it.
    e3::Renderable::updatePendingTransforms();
    for (size_t i = 0; i < renderables.size(); ++i)
        expectNear(V3(renderables[i]->getMatrix()[12], 0, 0), V3(float(i), 0, 0), 0.0f);
    const std::vector<uint32_t> settled = counts();

    // Nothing moved: nothing is evaluated again.
    e3::Renderable::updatePendingTransforms();
    EXPECT_EQ(counts(), settled);

    // One node moved twice, another's renderable destroyed after its node
    // moved: one evaluation for the first, none for the others.
    nodes[1]->setPosition(V3(7, 0, 0));
    nodes[1]->setPosition(V3(8, 0, 0));
    nodes[2]->setPosition(V3(9, 0, 0));
    nodes[2]->detachObject(renderables[2].get());
    renderables[2].reset();
    e3::Renderable::updatePendingTransforms();
    EXPECT_EQ(renderables[1]->transformDirty.cachedValue(), settled[1] + 1);
    EXPECT_EQ(renderables[1]->getMatrix()[12], 8.0f);
    EXPECT_EQ(renderables[0]->transformDirty.cachedValue(), settled[0]);
    EXPECT_EQ(renderables[3]->transformDirty.cachedValue(), settled[3]);
}
} // namespace renderable_test
