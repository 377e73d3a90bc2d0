/*
 * Checks how an object placed on a storey gets its scene entity, its local box and its size text
 * from the meshes of its model. Each test builds its own scene, fills the model store with named
 * meshes, then brings an object in by direct placement, by the storey node's create call or by
 * loading a storey message. The local box skips plan symbols and the roof volume, while the
 * catalogue's size text measures every mesh, so one model can give two different extents. The
 * models have to be added before the object appears.
 */
#include "ObjectEntityFixture.h"

#include "Architecture/StoreyNodeFactory.h"
#include "Architecture/architecture.pb.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Localizer/Localizer.h"
#include "LogCapture.h"

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace objectentitycreationtest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;
using objecttest::ObjectScene;

// Compares two boxes corner by corner, with a tolerance on each coordinate instead of exact float
// equality.
bool sameBox(const math::AABB3& a, const math::AABB3& b)
{
    const float tolerance = 1e-6f;
    const float* pa[] = {&a.minimum.x, &a.minimum.y, &a.minimum.z, &a.maximum.x, &a.maximum.y, &a.maximum.z};
    const float* pb[] = {&b.minimum.x, &b.minimum.y, &b.minimum.z, &b.maximum.x, &b.maximum.y, &b.maximum.z};
    // The comparison is negated rather than written as a greater-than so that a NaN coordinate
    // counts as a difference: NaN <= tolerance is false, which makes the boxes unequal.
    for (int i = 0; i < 6; ++i)
        if (!(std::fabs(*pa[i] - *pb[i]) <= tolerance))
            return false;
    return true;
}

TEST(ObjectEntityCreation, AModelWithoutABoxGivesTheSmallCube)
{
    ObjectScene scene;
    scene.models.add("empty");
    // Only symbols and the roof's own volume: nothing to measure either.
    scene.models.add("symbols", modelMesh("topview_plan", {{"line", box(-2, -2, 0, 2, 2, 0)}}));
    scene.models.add("symbols", modelMesh("baytopview_arc", {{"line", box(-3, -3, 0, 3, 3, 0)}}));
    scene.models.add("symbols", modelMesh("b_roof", {{"pan", box(-4, -4, 0, 4, 4, 3)}}));
    const math::AABB3 cube = box(-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f);
    // The three ids cover a model with no meshes, one whose meshes are all left out of the box,
    // and one never added to the store.
    for (const char* id : {"empty", "symbols", "missing"})
    {
        SCOPED_TRACE(id);
        // A new capture for each id keeps the message counts below from including the passes
        // before it.
        testing_support::LogCapture log;
        const arch::Object* object = scene.place(id, arch::ConstraintTypeWallCollision);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(sameBox(object->localBox(), cube));
        // The first count ties the message to this id; the second, without the id, shows that no
        // further message of this kind was logged.
        EXPECT_EQ(log.count(eLogLevelError, "Object \"" + std::string(id) + "\" has 0 meshes"), 1);
        EXPECT_EQ(log.count(eLogLevelError, "has 0 meshes"), 1);
        // The object still gets its entity.
        EXPECT_NE(ObjectScene::entityOf(object), nullptr);
    }
}

TEST(ObjectEntityCreation, BoxLeavesOutSymbolsAndRoofVolumes)
{
    ObjectScene scene;
    scene.models.add("dormer", modelMesh("body", {{"wall", box(-1, -0.5f, 0, 1, 0.5f, 2)}}));
    scene.models.add("dormer", modelMesh("topview_plan", {{"line", box(-5, -5, 0, 5, 5, 0)}}));
    scene.models.add("dormer", modelMesh("baytopview_x", {{"line", box(-6, -6, 0, 6, 6, 0)}}));
    // Counting this volume would stretch the height to -1 to 9. The b_o mesh shares its b_ prefix
    // yet must count, so the prefix alone cannot decide what is left out.
    scene.models.add("dormer", modelMesh("b_roof", {{"pan", box(-7, -7, -1, 7, 7, 9)}}));
    // Every other volume counts, and so does an inner part.
    scene.models.add("dormer", modelMesh("b_o", {{"cut", box(-0.5f, -0.8f, 0.2f, 0.5f, 0.8f, 1.5f)}}));
    scene.models.add("dormer", modelMesh("i_frame", {{"wood", box(-1.2f, -0.1f, 0, 1.2f, 0.1f, 2.2f)}}));
    const arch::Object* object = scene.place("dormer", arch::ConstraintTypeWallCollision);
    ASSERT_NE(object, nullptr);
    // The result mixes two meshes: x of 1.2 and the top at 2.2 come from i_frame, y of 0.8 from
    // b_o. The body alone would give 1, 0.5 and 2.
    EXPECT_TRUE(sameBox(object->localBox(), box(-1.2f, -0.8f, 0, 1.2f, 0.8f, 2.2f)));
}

TEST(ObjectEntityCreation, StoreyNotificationsBuildAndRemoveTheEntity)
{
    ObjectScene scene;
    scene.models.add("table", modelMesh("top", {{"wood", box(-0.8f, -0.4f, 0.7f, 0.8f, 0.4f, 0.75f)}}));
    // Taken once before the loop, so nodes left behind by the first pass would also upset the
    // counts of the second.
    const size_t rootChildren = scene.root().children.value().size();

    // Without and with an undo step.
    for (const bool withUndo : {false, true})
    {
        SCOPED_TRACE(withUndo);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = "table";
        arch::Object* object = nullptr;
        scene.edit([&] { object = scene.node().createObject(snapshot, withUndo); });
        ASSERT_NE(object, nullptr);
        ObjectEntity* entity = ObjectScene::entityOf(object);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(scene.node().entities(), std::vector<core::ElementEntity*>{entity});
        EXPECT_EQ(entity->sceneNode.get()->parent.value(), &scene.root());
        EXPECT_EQ(entity->positionNode()->parent.value(), &scene.root());
        // The two extra children are the entity's scene node and its position node, both attached
        // directly to the root.
        EXPECT_EQ(scene.root().children.value().size(), rootChildren + 2);
        // Nothing the node announces concerns an object: its entity does not
        // listen, so the node's notifications do not grow with the objects.
        EXPECT_TRUE(scene.node().listeners().empty());

        // Creation with an undo step is taken back through the undo stack; without one there is no
        // command to undo, so the object is destroyed directly. Both ways must leave the same
        // empty state.
        if (withUndo)
            scene.undoStack->undo();
        else
            scene.storey().destroyObjectWithoutCommand(object);
        EXPECT_TRUE(scene.storey().objects().empty());
        EXPECT_TRUE(scene.node().entities().empty());
        EXPECT_TRUE(scene.node().listeners().empty());
        EXPECT_EQ(scene.root().children.value().size(), rootChildren);
    }
}

TEST(ObjectEntityCreation, LoadedObjectTakesItsModelsBoxAndSize)
{
    ObjectScene scene;
    scene.models.add("sofa", modelMesh("body", {{"fabric", box(-1.0f, -0.45f, 0.0f, 1.0f, 0.45f, 0.8f)}}));
    scene.models.add("sofa", modelMesh("topview_plan", {{"line", box(-1.5f, -1.5f, 0.0f, 1.5f, 1.5f, 0.0f)}}));
    core::Localizer localizer;
    localizer.setMetricSource([] { return true; });

    proto::arch::Storey message;
    google::protobuf::TextFormat::Parser parser;
    // Lets the text leave out required fields; otherwise the parse would fail on an incomplete
    // message.
    parser.AllowPartialMessage(true);
    ASSERT_TRUE(parser.ParseFromString("objects { super { super { id { value: 7001 } } } type_name: \"sofa\" "
                                       "meta_data {} transform { position { x: 1 y: 2 z: 0 } "
                                       "orientation { x: 0 y: 0 z: 0 w: 1 } scale { x: 1 y: 1 z: 1 } } }",
                                       &message));
    ASSERT_NE(scene.architecture().storeyNodeFactory(), nullptr);
    scene.storey().load(message);

    ASSERT_EQ(scene.storey().objects().size(), 1u);
    const arch::Object* sofa = scene.storey().objects().front();
    // The box is in the model's own coordinates, so the loaded position (1, 2, 0) does not shift
    // it, and the plan symbol's 1.5 does not widen it.
    EXPECT_TRUE(sameBox(sofa->localBox(), box(-1.0f, -0.45f, 0.0f, 1.0f, 0.45f, 0.8f)));
    ASSERT_EQ(scene.node().entities().size(), 1u);
    EXPECT_EQ(scene.node().entities().front()->asObjectEntity(), ObjectScene::entityOf(sofa));

    // The catalogue's size text measures every mesh of the model.
    core::ObjectInformation::setLocatedDimensionsFunction(
        [](const core::ObjectInformation& record) { return ObjectEntity::computeLocatedDimensions(record.id); });
    core::ObjectInformation record;
    record.id = "sofa";
    // Width and depth come from the plan symbol, -1.5 to 1.5, and the height from the body, 0 to
    // 0.8.
    EXPECT_EQ(record.locatedDimensions(), "3.00 m x 3.00 m x 0.80 m");
    // The same record is asked again after the switch, so its text has to follow the current unit
    // and not the first answer.
    localizer.setMetricSource([] { return false; });
    EXPECT_EQ(record.locatedDimensions(), localizer.localizeObjectDimensions(math::Vector3<float>(3.0f, 3.0f, 0.8f),
                                                                             ELocSuffixImperial));

    // A model without meshes has no size to show.
    scene.models.add("ghost");
    record.id = "ghost";
    testing_support::LogCapture log;
    EXPECT_EQ(record.locatedDimensions(), "");
    // Asking for the size of a model without meshes gives a warning, whereas placing such an
    // object logs an error.
    EXPECT_EQ(log.count(eLogLevelWarning, "ghost"), 1);
    EXPECT_EQ(log.count(eLogLevelError, ""), 0);
    // The function is set on the class, not on the record, so it is taken out again to keep it
    // from reaching later tests.
    core::ObjectInformation::setLocatedDimensionsFunction(nullptr);
}
} // namespace objectentitycreationtest
