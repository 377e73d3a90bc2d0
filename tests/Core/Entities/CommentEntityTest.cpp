// Comment entities built by the storey node of a site: the icon and the label
// on a desktop and a phone, the palette colour, the number, the 2D-only
// visibility, the size kept on screen, and the drag as one undo step.

#include "FakeFont.h"
#include "PlanSceneFixture.h"
#include "Camera/RecordingCameraManagerHost.h"

#include "Architecture/Comment.h"
#include "Architecture/CommentSnapshot.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/CommentEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/VertexData.h"
#include "Platform/PlatformSpecifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commententitytest
{
using V3 = math::Vector3<float>;
using V4 = math::Vector4<float>;

// The plan scene with fake fonts and a camera manager over an 800 x 600
// viewport looking down from 30 m.
class CommentScene : public planscenetest::PlanScene
{
public:
    CommentScene()
    {
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        host.manager = &cameras;
        cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, 30.0f), math::Quaternion::IDENTITY, V3(1.0f)));
        skin.guiFont.set("Sans");
    }

    // A comment made by the storey, and its entity.
    core::CommentEntity* comment(const V3& place, int number = 1, const V4& colour = V4(0.0f, 0.0f, 0.0f, 1.0f))
    {
        arch::CommentSnapshot snapshot;
        snapshot.id = architecture().newId();
        snapshot.position = place;
        snapshot.number = number;
        snapshot.color = colour;
        last = storey().createCommentWithoutCommand(snapshot);
        return entityOf(last);
    }
    static core::CommentEntity* entityOf(const arch::Comment* comment)
    {
        auto* entity = comment ? static_cast<core::ElementEntity*>(comment->getEntity()) : nullptr;
        return entity ? entity->asCommentEntity() : nullptr;
    }
    void update(core::CommentEntity& entity)
    {
        entity.updateApplicationEditionModeState(app.application.getEditionModeState(), 0.0f, 0);
    }

    entitytest::FakeFontCache fonts;
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    arch::Comment* last = nullptr;
};

// The largest x of the icon's vertices.
float iconHalfSide(const core::CommentEntity& entity)
{
    const engine3D::VertexData& data = *entity.iconSubEntity()->vertexData(0);
    float half = 0.0f;
    for (uint32_t n = 0; n < data.getVertexCount(); ++n)
        half = std::max(half, reinterpret_cast<const float*>(data.getVertex(n))[0]);
    return half;
}
} // namespace commententitytest

using commententitytest::CommentScene;
using commententitytest::V3;
using commententitytest::V4;

// Desktop and phone: the icon's half side, the label's offset and font size;
// the icon and label in the overlay layer, both faces drawn, the label's
// node under the entity's node under the site's root node.
TEST(CommentEntity, IconAndLabelOnDesktopAndPhone)
{
    const struct
    {
        int32_t deviceType;
        float half;
        float labelOffset;
        float fontSize;
    } cases[] = {
        {platform::PlatformSpecifications::DeviceTypeDesktop, 37.5f, 8.0f, 40.0f},
        {platform::PlatformSpecifications::DeviceTypePhone, 26.25f, 5.6f, 28.0f},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.deviceType);
        CommentScene scene;
        scene.platform.setDeviceType(row.deviceType);
        const size_t children = scene.site->sceneNode()->children.value().size();
        core::CommentEntity* entity = scene.comment(V3(1.0f, 2.0f, 0.0f));
        ASSERT_NE(entity, nullptr);
        scene.update(*entity);
        EXPECT_EQ(entity->iconSubEntity()->name(), "comment");
        EXPECT_EQ(commententitytest::iconHalfSide(*entity), row.half);
        EXPECT_EQ(entity->labelNode()->transform.value().position, V3(0.0f, row.labelOffset, 0.0f));
        EXPECT_EQ(entity->label()->textSubEntity()->material()->getLineWidth(), row.fontSize);
        const engine3D::Renderable& icon = *entity->iconSubEntity()->renderable(0);
        EXPECT_EQ(icon.getRenderFlags() & ~engine3D::Renderable::kVisibleFlag, 64);
        EXPECT_FALSE(icon.cullFaceEnabled);
        EXPECT_EQ(entity->label()->textSubEntity()->renderable(0)->getRenderFlags() &
                      ~engine3D::Renderable::kVisibleFlag,
                  64);
        EXPECT_FALSE(entity->acceptsInteraction(entity->iconSubEntity(), nullptr, nullptr, 0));
        EXPECT_EQ(entity->labelNode()->parent.value(), entity->sceneNode.value());
        EXPECT_EQ(entity->sceneNode.value()->parent.value(), scene.site->sceneNode());

        scene.storey().destroyCommentWithoutCommand(scene.last);
        EXPECT_EQ(scene.site->sceneNode()->children.value().size(), children);
    }
}

// A colour within 0.01 of a palette entry shows that entry; any other colour
// keeps the icon's previous colour.
TEST(CommentEntity, IconTakesTheNearestPaletteColour)
{
    CommentScene scene;
    core::CommentEntity* entity = scene.comment(V3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(entity, nullptr);
    const struct
    {
        V4 colour;
        V4 shown;
    } cases[] = {
        {{0.005f, 0.345f, 0.785f, 0.995f}, {0.0f, 0.34f, 0.78f, 1.0f}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.34f, 0.78f, 1.0f}},
        {{0.0f, 0.77f, 0.31f, 1.0f}, {0.0f, 0.77f, 0.31f, 1.0f}},
        {{0.785f, 0.005f, 0.0f, 1.0f}, {0.78f, 0.0f, 0.0f, 1.0f}},
        {{0.94f, 0.69f, 0.005f, 1.0f}, {0.94f, 0.70f, 0.0f, 1.0f}},
        {{0.94f, 0.75f, 0.0f, 1.0f}, {0.94f, 0.70f, 0.0f, 1.0f}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.colour.x << " " << row.colour.y << " " << row.colour.z);
        scene.last->setColorWithoutCommand(row.colour);
        scene.update(*entity);
        const float* diffuse = entity->iconSubEntity()->material()->getDiffuseColor();
        EXPECT_EQ(V4(diffuse[0], diffuse[1], diffuse[2], diffuse[3]), row.shown);
    }
}

TEST(CommentEntity, LabelShowsTheNumber)
{
    CommentScene scene;
    core::CommentEntity* entity = scene.comment(V3(0.0f, 0.0f, 0.0f), 3);
    ASSERT_NE(entity, nullptr);
    for (const int number : {7, -1, 12})
    {
        scene.last->setNumberWithoutCommand(number);
        scene.update(*entity);
        EXPECT_EQ(entity->label()->text(), std::to_string(number));
    }
}

// Shown in the 2D plan only; leaving it hides icon and label, and clears the
// selection when it holds the comment.
TEST(CommentEntity, ShownIn2DOnlyAndLeavingItClearsItsSelection)
{
    for (const bool selected : {false, true})
    {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        CommentScene scene;
        core::CommentEntity* entity = scene.comment(V3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(entity, nullptr);
        if (selected)
            scene.selection.select(entity);
        scene.update(*entity);
        EXPECT_TRUE(entity->iconSubEntity()->isVisible());
        EXPECT_TRUE(entity->label()->isVisible());

        scene.app.application.setEditionModeState(core::eEditionModeState3D);
        scene.update(*entity);
        EXPECT_FALSE(entity->iconSubEntity()->isVisible());
        EXPECT_FALSE(entity->label()->textSubEntity()->isVisible());
        EXPECT_EQ(scene.selectionTool.clears, selected ? 1 : 0);

        scene.app.application.setEditionModeState(core::eEditionModeState2D);
        scene.update(*entity);
        EXPECT_TRUE(entity->iconSubEntity()->isVisible());
        EXPECT_TRUE(entity->label()->textSubEntity()->isVisible());
    }
}

// The icon stands at altitude 12 over the comment's place whatever its own
// z, scaled by the camera's world scale so that zooming keeps its size on
// screen.
TEST(CommentEntity, ZoomChangesTheWorldSizeNotTheAltitude)
{
    CommentScene scene;
    core::CommentEntity* entity = scene.comment(V3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(entity, nullptr);
    std::vector<float> scales;
    for (const float height : {30.0f, 120.0f})
    {
        scene.cameras.setCameraTransform(
            math::Transform3(V3(0.0f, 0.0f, height), math::Quaternion::IDENTITY, V3(1.0f)));
        scene.update(*entity);
        const math::Transform3& placed = entity->sceneNode.value()->transform.value();
        EXPECT_EQ(placed.position, V3(1.0f, 2.0f, 12.0f));
        EXPECT_FLOAT_EQ(placed.scale.x, scene.cameras.getWorldScale(V3(1.0f, 2.0f, 12.0f), 0.98f));
        EXPECT_EQ(placed.scale.x, placed.scale.y);
        scales.push_back(placed.scale.x);
    }
    EXPECT_NE(scales[1], scales[0]);
}

TEST(CommentEntity, DragIsOneUndoStep)
{
    CommentScene scene;
    planscenetest::DragSubject subject;
    subject.create = [&]() -> core::ElementEntity* { return scene.comment(V3(1.0f, 2.0f, 0.5f)); };
    subject.place = [&] { return scene.last->getPosition(); };
    subject.setValid = [&](bool valid) { scene.last->setValid(valid); };
    subject.destroy = [&] { scene.storey().destroyCommentWithoutCommand(scene.last); };
    subject.recordOtherChange = [&] { scene.last->setText("note"); };
    subject.otherChangeKept = [&] { return scene.last->getText() == "note"; };
    planscenetest::runDragTable(scene, subject);
}
