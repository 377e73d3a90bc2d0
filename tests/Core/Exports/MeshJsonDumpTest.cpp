// The developer's JSON dump of one wall's drawn parts, parsed by jq.
#include "ExportScene.h"
#include "OutsideTool.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/ControlPointSnapshot.h"
#include "Architecture/Node.h"
#include "Architecture/NodeSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/Material.h"
#include "Platform/FileHelper.h"
#include "TestData.h"

#include <cstdio>
#include <string>
#include <vector>

namespace meshjsondumptest
{
using exporttest::ExportScene;
using exporttest::V2;
using exporttest::V3;

#define HD_REQUIRE_JQ() HD_REQUIRE_TOOL(HD_JQ, "jq")

// What jq prints for the filter over the text (compact output), and whether
// it parsed it.
struct JqResult
{
    bool parsed = false;
    std::string output;
};

JqResult jq(const std::string& text, const std::string& filter, bool sortKeys = false)
{
    testsupport::TemporaryFolder folder;
    const std::string input = folder / "dump.json";
    platform::FileHelper::writeFile(input, text);
    const std::string command = std::string("'") + HD_JQ + "' -c " + (sortKeys ? "-S " : "") + "'" + filter + "' '" +
                                input + "' 2>/dev/null";
    const exporttest::ToolRun run = exporttest::runTool(command);
    JqResult result;
    result.output = run.output;
    result.parsed = run.status == 0;
    if (!result.output.empty() && result.output.back() == '\n')
        result.output.pop_back();
    return result;
}

struct DisplayState
{
    core::EEditionModeState editionMode;
    core::PerspectiveCameraState perspective;
    bool visitor;

    explicit DisplayState(ExportScene& scene)
        : editionMode(scene.application().getEditionModeState()),
          perspective(core::CameraManager::instance()->getPerspectiveCameraState()),
          visitor(scene.application().isInVisitorMode())
    {
    }
    bool operator==(const DisplayState& o) const
    {
        return editionMode == o.editionMode && perspective == o.perspective && visitor == o.visitor;
    }
};

// The wall the dump looks for: from control point 4 to control point 1163,
// at altitude 0, between (0, 0) and (4, 0).
arch::Wall* drawDumpedWall(ExportScene& scene)
{
    arch::Storey& storey = scene.storey();
    scene.application().beginCommandGroup("dumped wall", false);
    std::vector<arch::Id> points;
    for (uint32_t id : {1163u, 4u})
    {
        arch::ControlPointSnapshot snapshot;
        snapshot.id = arch::Id(id);
        const arch::ControlPoint* point = storey.createControlPoint(snapshot);
        points.push_back(point ? point->getId() : arch::Id());
    }
    arch::NodeList* list = storey.createNodeList();
    const V2 positions[] = {V2(0.0f, 0.0f), V2(4.0f, 0.0f)};
    for (size_t i = 0; list && i < 2; ++i)
    {
        arch::NodeSnapshot snapshot;
        snapshot.position = positions[i];
        snapshot.controlPointId = points[i];
        snapshot.flags = arch::eNodeFlagCustomized;
        arch::Node* node = storey.createNode(snapshot);
        if (!node)
            continue;
        for (arch::ENodeAnchor anchor : {arch::eNodeAnchorPrev, arch::eNodeAnchorNext})
        {
            node->anchor(anchor)->setHeight(2.5f);
            node->anchor(anchor)->setThickness(0.2f);
        }
        list->appendNode(node);
    }
    scene.application().endCommandGroup();
    scene.engine.frame();
    for (arch::Wall* wall : storey.walls())
        if (wall->getDebugNameUnrecorded() == "CP4CP1163Alt0000")
            return wall;
    return nullptr;
}

// On a storey without the wall the dump is the empty array, and the display
// is as before.
TEST(MeshJsonDump, WithoutTheWallTheDumpIsEmpty)
{
    HD_REQUIRE_JQ();
    ExportScene scene;
    scene.drawRoom(0.0f, 0.0f, 4.0f);
    const DisplayState before(scene);
    core::SceneExporter exporter;
    std::string text = "stale";
    EXPECT_TRUE(exporter.copyMeshesAsJsonToClipboard(text));
    const JqResult parsed = jq(text, ".");
    EXPECT_TRUE(parsed.parsed) << text;
    EXPECT_EQ(parsed.output, "[]");
    EXPECT_TRUE(DisplayState(scene) == before);
}

// With the wall: one object per drawn part of the wall, keys in ascending
// order, the world matrix column-major with the position in elements 12 to
// 14, one position per vertex, normals and uvs empty where the data or the
// material has none; the display is put back.
TEST(MeshJsonDump, DumpsTheWallsParts)
{
    HD_REQUIRE_JQ();
    ExportScene scene;
    arch::Wall* wall = drawDumpedWall(scene);
    ASSERT_NE(wall, nullptr) << "the wall CP4CP1163Alt0000 could not be drawn";
    scene.drawWall({V2(10.0f, 0.0f), V2(14.0f, 0.0f)});
    // The site's node carries the walls: the wall entity stands at (1, 2, 3).
    scene.engine.site().sceneNode()->setPosition(V3(1.0f, 2.0f, 3.0f));
    // The view the dump shows, so that the parts read after it are those it
    // dumped.
    scene.application().setEditionModeState(core::eEditionModeState3D);
    scene.application().setIsInVisitorMode(true);
    core::CameraManager::instance()->setPerspectiveCameraState(core::OrbitalCamera);
    scene.engine.frame();
    const DisplayState before(scene);

    core::SceneExporter exporter;
    std::string text;
    EXPECT_TRUE(exporter.copyMeshesAsJsonToClipboard(text));
    EXPECT_TRUE(DisplayState(scene) == before);

    const JqResult plain = jq(text, ".");
    ASSERT_TRUE(plain.parsed) << text;
    EXPECT_EQ(jq(text, ".", true).output, plain.output) << "keys out of order";
    EXPECT_EQ(jq(text, "[.[] | keys_unsorted] | unique").output,
              "[[\"cullingMode\",\"indices\",\"isCullingEnabled\",\"matrix\",\"name\",\"normals\",\"positions\","
              "\"uvs\"]]");
    EXPECT_EQ(jq(text, "[.[].matrix] | unique").output, "[[1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1]]");
    EXPECT_EQ(jq(text, "[.[].name | startswith(\"CP4CP1163Alt0000_\")] | unique").output, "[true]");

    // Each part as the wall entity draws it, in ascending part name: its
    // name, then the lengths of "positions", "indices", "normals" and "uvs".
    const core::WallEntity* entity = scene.engine.site().getWallEntity(wall);
    ASSERT_NE(entity, nullptr);
    std::string expected;
    for (const auto& entry : entity->subEntities())
    {
        const core::SubEntity& part = *entry.second;
        if (!part.renderable(0))
            continue;
        const engine3D::VertexData* data = part.vertexData(0);
        const uint32_t vertices = data ? data->getVertexCount() : 0;
        const bool normals = data && data->getFormat().hasAttribute(engine3D::eVertexAttributeNormal);
        const bool uvs = part.material() && part.material()->getDiffuseTexture() && data &&
                         data->getFormat().hasAttribute(engine3D::eVertexAttributeTexCoord0);
        expected += std::string(expected.empty() ? "" : ",") + "[\"CP4CP1163Alt0000_" + part.name() + "\"," +
                    std::to_string(vertices) + "," + std::to_string(data ? data->getIndexCount() : 0) + "," +
                    std::to_string(normals ? vertices : 0) + "," + std::to_string(uvs ? vertices : 0) + "]";
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(jq(text, "[.[] | [.name, (.positions | length), (.indices | length), (.normals | length), "
                       "(.uvs | length)]]")
                  .output,
              "[" + expected + "]");
}
} // namespace meshjsondumptest
