// How an object's materials show its state: the highlight of a selected,
// invalid or carrying object, the pale volumes and the plan colours.
#include "FakeThumbnailManager.h"
#include "RoomEntityFixture.h"

#include "Architecture/ObjectConstraint.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace objectrenderingstatetest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;
using Colour = core::SkinManager::Colour;
using V3 = math::Vector3<float>;

// A door model with a body, a top-view and a bay top-view symbol and an
// opening volume, a skin with colours of its own, a capture manager.
class RenderingScene
{
public:
    RenderingScene()
    {
        world.application().setThumbnailManager(&captures);
        objecttest::InMemoryModels& models = world.scene.models;
        models.add("door", modelMesh("body", {{"b", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 2.0f)}}));
        models.add("door", modelMesh("topview_a", {{"s", box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 0.0f)}}));
        models.add("door", modelMesh("baytopview_x", {{"arc", box(-0.4f, 0.0f, 0.0f, 0.4f, 0.8f, 0.0f)}}));
        models.add("door", modelMesh("b_o", {{"cut", box(-0.5f, -0.2f, 0.0f, 0.5f, 0.2f, 2.0f)}}));
        skin.accentuationColor.set(Colour(0.1f, 0.2f, 0.3f, 1.0f));
        skin.invalidColor.set(Colour(0.9f, 0.1f, 0.1f, 1.0f));
        skin.objectTopViewColor.set(Colour(0.2f, 0.2f, 0.2f, 1.0f));
        skin.objectBayTopViewColor.set(Colour(0.4f, 0.4f, 0.4f, 1.0f));
    }
    ~RenderingScene()
    {
        while (!world.storey().objects().empty())
            world.storey().destroyObjectWithoutCommand(world.storey().objects().back());
        world.application().setThumbnailManager(nullptr);
    }
    arch::Object* door(float x)
    {
        return world.scene.place("door", arch::ConstraintTypeWall, V3(x, 0.0f, 0.0f));
    }
    static ObjectEntity& entityOf(const arch::Object* object) { return *objecttest::ObjectScene::entityOf(object); }

    roomtest::RoomScene world;
    core::SkinManager skin;
    core_test::FakeThumbnailManager captures;
};

Colour diffuseOf(const core::SubEntity& part)
{
    const float* c = part.material()->getDiffuseColor();
    return Colour(c[0], c[1], c[2], c[3]);
}

Colour highlightOf(const core::SubEntity& part)
{
    const float* c = part.material()->getHighlightColor();
    return Colour(c[0], c[1], c[2], c[3]);
}
} // namespace objectrenderingstatetest

using namespace objectrenderingstatetest;

// The drawn parts are highlighted while the object is selected (not during a
// capture), while an object it carries is being moved, and while its
// surfaces are offered to a move.
TEST(ObjectRenderingState, HighlightBySelectionCaptureAndCarriedMove)
{
    struct Row
    {
        const char* name;
        bool selected;
        int32_t capture;
        bool childMoving;
        bool surfacesShown;
        int32_t filter;
    };
    const Row rows[] = {
        {"plain", false, 0, false, false, 0},
        {"selected", true, 0, false, false, 1},
        {"selected during a capture", true, 1, false, false, 0},
        {"carrying a moved object", false, 0, true, false, 1},
        {"carrying a still object", false, 0, false, false, 0},
        {"offering its surfaces", false, 0, false, true, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RenderingScene scene;
        arch::Object* parent = scene.door(0.0f);
        arch::Object* child = scene.door(3.0f);
        arch::ObjectConstraint onParent;
        onParent.object = parent;
        child->setConstraintWithoutCommand(onParent);
        ASSERT_EQ(parent->getChildObjects(), std::vector<arch::Object*>{child});
        ObjectEntity& entity = RenderingScene::entityOf(parent);
        if (row.selected)
            scene.world.selection.select(&entity);
        scene.captures.capturingMode.set(row.capture);
        if (row.childMoving)
            RenderingScene::entityOf(child).dragOffset.set(V3(0.0f));
        if (row.surfacesShown)
            scene.world.scene.app.sceneManager.constraintElements.set({parent});
        entity.renderingStateDirty();
        for (const core::SubEntity* part : entity.drawnSubEntities())
        {
            EXPECT_EQ(part->material()->getFilter(), row.filter) << part->name();
            EXPECT_EQ(highlightOf(*part), Colour(0.1f, 0.2f, 0.3f, 0.5f)) << part->name();
        }
        EXPECT_EQ(diffuseOf(*entity.topViewSubEntities().at(0)), scene.skin.objectTopViewColor.get());
        EXPECT_EQ(diffuseOf(*entity.bayTopViewSubEntities().at(0)), scene.skin.objectBayTopViewColor.get());
    }
}

// An invalid object shows its volumes as a pale ghost drawn by the automatic
// shader, in the invalid colour's highlight, and its plan bay view in that
// colour; a valid one keeps plain white volumes and a light bay view.
TEST(ObjectRenderingState, InvalidObjectShowsItsVolumesAndBayView)
{
    for (const bool valid : {true, false})
    {
        SCOPED_TRACE(valid ? "valid" : "invalid");
        RenderingScene scene;
        arch::Object* door = scene.door(0.0f);
        door->setValid(valid);
        ObjectEntity& entity = RenderingScene::entityOf(door);
        entity.renderingStateDirty();
        const core::SubEntity& volume = *entity.booleanSubEntities().at(0);
        const core::SubEntity& bayView = *entity.bayViewSubEntity();
        if (valid)
        {
            EXPECT_EQ(diffuseOf(volume), Colour(1.0f, 1.0f, 1.0f, 1.0f));
            EXPECT_EQ(volume.material()->getFilter(), 0);
            EXPECT_EQ(diffuseOf(bayView), Colour(1.0f, 1.0f, 1.0f, 0.7f));
            continue;
        }
        EXPECT_EQ(diffuseOf(volume), Colour(1.0f, 1.0f, 1.0f, 0.5f));
        EXPECT_EQ(volume.material()->getShaderProgramAutoSelectionMask(), engine3D::Material::kAuto3DMask);
        EXPECT_EQ(volume.material()->getFilter(), 1);
        EXPECT_EQ(highlightOf(volume), Colour(0.9f, 0.1f, 0.1f, 0.5f));
        EXPECT_EQ(diffuseOf(bayView), scene.skin.invalidColor.get());
        for (const core::SubEntity* part : entity.drawnSubEntities())
            EXPECT_EQ(part->material()->getFilter(), 1) << part->name();
    }
}
