#pragma once

#include "FakeFont.h"
#include "ObjectEntityFixture.h"
#include "OneSiteManager.h"
#include "PlanBuilder.h"

#include "Architecture/NodeList.h"
#include "Architecture/ObjectConstraint2.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/SceneNode.h"
#include "Math/Quaternion.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace objectcotationtest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// A storey with a 2 x 1 box model "box" (x from -1 to 1, y from -0.5 to 0.5)
// and a 1 x 0.2 window model "window", the application's command groups
// reaching the model. Lines are made as the object grips make them and
// deleted with the scene.
class ObjectCotationScene : public objecttest::ObjectScene
{
public:
    ObjectCotationScene()
    {
        models.add("box", objecttest::modelMesh("body", {{"b", objecttest::box(-1.0f, -0.5f, 0.0f, 1.0f, 0.5f, 1.0f)}}));
        models.add("window",
                   objecttest::modelMesh("body", {{"frame", objecttest::box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 1.0f)}}));
        app.application.setArchitectureSiteManager(&groups);
        localizer.setMetricSource([] { return true; });
        skin.guiFont.set("Sans");
    }
    ~ObjectCotationScene()
    {
        for (const std::unique_ptr<core::ObjectCotationEntity>& line : lines)
        {
            line->removedFromScene();
            lineNode.detachObject(line.get());
        }
        lines.clear();
        app.application.setArchitectureSiteManager(nullptr);
        while (app.application.hasCommandGroup())
            app.application.endCommandGroup();
        app.application.commandGroupController().undoStack().clear();
        while (!storey().objects().empty())
            storey().destroyObjectWithoutCommand(storey().objects().back());
    }
    ObjectCotationScene(const ObjectCotationScene&) = delete;
    ObjectCotationScene& operator=(const ObjectCotationScene&) = delete;

    // An object of the model at (x, y) on the floor, turned by yaw degrees
    // about z and scaled.
    arch::Object* put(const std::string& id, arch::EConstraintType type, float x, float y, float yawDegrees = 0.0f,
                      const V3& scale = V3(1.0f, 1.0f, 1.0f))
    {
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = id;
        snapshot.constraintType = type;
        const float half = yawDegrees * 3.14159265f / 360.0f;
        snapshot.transform = math::Transform3(V3(x, y, 0.0f), math::Quaternion(std::cos(half), 0.0f, 0.0f,
                                                                                std::sin(half)),
                                              scale);
        return node().createObject(snapshot, false);
    }
    // An open line of walls 0.2 thick, drawn in a command group.
    arch::NodeList* wall(std::vector<V2> points)
    {
        arch::NodeList* list = nullptr;
        edit([&] {
            arch_test::PlanBuilder::Line line;
            line.points = std::move(points);
            list = arch_test::PlanBuilder(storey()).draw(line);
        });
        storey().walls();
        return list;
    }
    // A window hung on the first wall of the list, `along` metres along the
    // first node's anchor side (whose frame, for a list drawn along +x, runs
    // towards -x from the list's start).
    arch::Object* hang(arch::NodeList& list, float along)
    {
        arch::Object* object = put("window", arch::ConstraintTypeWall, 0.0f, 0.0f);
        std::vector<arch::ObjectConstraint2> records;
        math::Transform3 relative;
        relative.position = V3(along, 0.0f, 1.0f);
        records.emplace_back(list.firstNode(), "eNodeAnchorSideLeft_center", relative);
        object->setConstraints2WithoutCommand(records);
        object->transform();
        return object;
    }

    // The line of the kind measuring the object, made as the grips make it,
    // then brought up to date.
    core::ObjectCotationEntity& line(int kind, const arch::Object* object)
    {
        auto made = std::make_unique<core::ObjectCotationEntity>();
        core::ObjectCotationEntity& line = *made;
        lines.push_back(std::move(made));
        const bool size = kind == 0 || kind == 1;
        line.createSubEntities(kind, size ? 3 : 5);
        if (size)
            line.setFramePickable(false);
        lineNode.attachObject(&line);
        line.addedToScene();
        line.setObjectEntity(entityOf(object));
        settle(line);
        return line;
    }
    static void settle(core::ObjectCotationEntity& line)
    {
        for (int n = 0; n < 4; ++n)
            line.updateApplicationEditionModeState(core::eEditionModeState2D, 0.016f, 0);
    }
    core::Application& application() { return app.application; }
    int undoSteps() { return application().commandGroupController().undoStack().count(); }

    entitytest::OneSiteManager groups{*site};
    entitytest::FakeFontCache fonts;
    core::SkinManager skin;
    core::Localizer localizer;
    engine3D::SceneNode lineNode;
    std::vector<std::unique_ptr<core::ObjectCotationEntity>> lines;
};
} // namespace objectcotationtest
