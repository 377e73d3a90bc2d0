// The parts of an object's printable model: loaded once into the
// element-level part list, shown only in the print preview of a printed
// object, and dressed in the print materials.
#include "FakePrintExporter.h"
#include "MaterialFiles.h"
#include "ObjectEntityFixture.h"

#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Material.h"
#include "Engine3D/VertexData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace objectprintpartstest
{
using core::ObjectEntity;
using objecttest::box;
using objecttest::modelMesh;

// The print exporter fake with a print material a test sets.
class MaterialPrintExporter : public core_test::FakePrintExporter
{
public:
    int getPrintMaterial() const override { return printMaterial.get(); }
    utilities::BasicProperty<int, MaterialPrintExporter, &MaterialPrintExporter::emptySlot> printMaterial{this, 0};
    void emptySlot() {}
};

// A table on the floor whose printable model "table_print" has the parts
// "pied_printable" and "plateau_printable".
class TableScene : public objecttest::ObjectScene
{
public:
    TableScene()
    {
        app.application.setPrintExporter(&exporter);
        models.add("table", modelMesh("body", {{"top", box(-0.5f, -0.5f, 0.7f, 0.5f, 0.5f, 0.75f)}}));
        models.add("table_print", modelMesh("pied", {{"printable", box(-0.1f, -0.1f, 0.0f, 0.1f, 0.1f, 0.7f)}}));
        models.add("table_print", modelMesh("plateau", {{"printable", box(-0.5f, -0.5f, 0.7f, 0.5f, 0.5f, 0.75f)}}));
        entity = entityOf(place("table", arch::ConstraintTypeWallCollision));
    }
    ~TableScene() { app.application.setPrintExporter(nullptr); }

    // Whether each print part shows after an update in the mode.
    std::vector<bool> shownIn(core::EEditionModeState mode)
    {
        app.application.setEditionModeState(mode);
        entity->updateApplicationEditionModeState(mode, 0.0f, 0);
        std::vector<bool> shown;
        for (const core::SubEntity* part : entity->subEntityList())
            shown.push_back(part->isVisible());
        return shown;
    }

    const std::string modelPath = "/cache/table_print.mod";
    materialfilestest::MaterialFiles files{{"blanc_001"}};
    core::CameraManager cameras;
    MaterialPrintExporter exporter;
    ObjectEntity* entity = nullptr;
};
} // namespace objectprintpartstest

using namespace objectprintpartstest;

// The printable model gives the entity one part per sub-mesh, drawing the
// mesh manager's vertex data with its CPU copy; a second call for the same
// model loads nothing and adds nothing, and a model that does not load
// leaves the entity without print parts.
TEST(ObjectPrintParts, LoadsThePrintableModelOnce)
{
    TableScene scene;
    EXPECT_FALSE(scene.entity->hasSubEntities());

    EXPECT_TRUE(scene.entity->setSubEntityMaterial("default", scene.modelPath));
    EXPECT_TRUE(scene.entity->hasSubEntities());
    EXPECT_EQ(objecttest::namesOf(scene.entity->subEntityList()),
              (std::vector<std::string>{"pied_printable", "plateau_printable"}));
    for (const core::SubEntity* part : scene.entity->subEntityList())
    {
        const engine3D::VertexData* data = part->vertexData(0);
        ASSERT_NE(data, nullptr) << part->name();
        EXPECT_NE(data->getVertices(), nullptr) << part->name();
        EXPECT_EQ(data->getVertexCount(), 4u) << part->name();
    }
    // The model's own part is not among them.
    EXPECT_EQ(objecttest::namesOf(scene.entity->drawnSubEntities()), std::vector<std::string>{"body_top"});

    EXPECT_TRUE(scene.entity->setSubEntityMaterial("default", scene.modelPath));
    EXPECT_EQ(scene.entity->subEntityList().size(), 2u);
    EXPECT_EQ(scene.models.loads["table_print"], 1);

    ObjectEntity* other = scene.entityOf(scene.place("table", arch::ConstraintTypeWallCollision));
    EXPECT_FALSE(other->setSubEntityMaterial("default", "/cache/missing.mod"));
    EXPECT_FALSE(other->hasSubEntities());
}

// The print parts show in the print preview while the exporter prints the
// object, and nowhere else.
TEST(ObjectPrintParts, ShowOnlyInThePrintPreviewOfAPrintedObject)
{
    TableScene scene;
    ASSERT_TRUE(scene.entity->setSubEntityMaterial("default", scene.modelPath));
    const std::vector<bool> shown{true, true};
    const std::vector<bool> hidden{false, false};
    struct Row
    {
        const char* name;
        core::EEditionModeState mode;
        bool printed;
        std::vector<bool> expected;
    };
    const std::vector<Row> rows{
        {"plan, printed", core::eEditionModeState2D, true, hidden},
        {"3D, printed", core::eEditionModeState3D, true, hidden},
        {"print preview, printed", core::eEditionModeStatePrint3D, true, shown},
        {"print preview, no longer printed", core::eEditionModeStatePrint3D, false, hidden},
        {"print preview, printed again", core::eEditionModeStatePrint3D, true, shown},
        {"back in 3D", core::eEditionModeState3D, true, hidden},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        scene.exporter.objectsPrinted.set(row.printed);
        EXPECT_EQ(scene.shownIn(row.mode), row.expected);
    }
}

// With the plain print material both print parts show "blanc_001" in the
// preview.
TEST(ObjectPrintParts, TakeThePlainPrintMaterial)
{
    TableScene scene;
    ASSERT_TRUE(scene.entity->setSubEntityMaterial("default", scene.modelPath));
    scene.cameras.setPerspectiveCameraState(core::Print3DPreview);
    scene.exporter.printMaterial.set(1);
    scene.entity->getMaterialNames();
    for (const core::SubEntity* part : scene.entity->subEntityList())
        EXPECT_EQ(part->material()->getName(), "blanc_001") << part->name();
}
