// The VR scene description: read back by xmllint (well-formedness, the
// schema of the viewer's vocabulary, XPath values), its structure, the
// wall-mounted objects brought 2 cm from the end of their wall face, and the
// model and undo history it must leave exactly as it found them.
#include "ExportScene.h"
#include "OutsideTool.h"

#include "Architecture/Architecture.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Storey.h"
#include "Architecture/architecture.pb.h"
#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Core/Entities/ObjectCotationEntity.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Platform/FileHelper.h"
#include "Utilities/UndoStack.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vrsceneexporttest
{
using exporttest::ExportScene;
using exporttest::V2;
using exporttest::V3;

const char* const kDeclaration = "<?xml version = \"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";
// A window 1 wide (x from -0.5 to 0.5), 0.2 deep and 1 high, and one of no
// width at all.
const char* const kWindowModel = "vr-window";
const char* const kSlitModel = "vr-slit";
// A window 5 cm wide.
const char* const kNarrowModel = "vr-narrow";

#define HD_REQUIRE_XMLLINT() HD_REQUIRE_TOOL(HD_XMLLINT, "xmllint")

// What xmllint prints (errors included) and its exit status.
exporttest::ToolRun xmllint(const std::string& arguments, const std::string& file)
{
    return exporttest::runTool(std::string("'") + HD_XMLLINT + "' " + arguments + " '" + file + "' 2>&1");
}

// The string value of the XPath expression over the file, as xmllint reads
// it: entities resolved.
std::string xpath(const std::string& file, const std::string& expression)
{
    std::string value = xmllint("--xpath 'string(" + expression + ")'", file).output;
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

// The three numbers of a point's text, NaN when it has none.
V3 point(const std::string& text)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    V3 p(nan, nan, nan);
    if (std::sscanf(text.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z) != 3)
        return V3(nan, nan, nan);
    return p;
}

// The text between the first `open` and the `close` after it.
std::string between(const std::string& text, const std::string& open, const std::string& close)
{
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find(close, start + open.size());
    return end == std::string::npos ? std::string() : text.substr(start + open.size(), end - start - open.size());
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start))
    {
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

math::Transform3 placed(const V3& position)
{
    return math::Transform3(position, math::Quaternion::IDENTITY, V3(1.0f, 1.0f, 1.0f));
}

// The export scene with the window models, and the helpers that build the
// storeys of these tests.
struct VRScene : ExportScene
{
    VRScene()
    {
        models.add(kWindowModel,
                   exporttest::quadMesh("window", "frame", exporttest::box(-0.5f, -0.1f, 0.0f, 0.5f, 0.1f, 1.0f)));
        models.add(kSlitModel,
                   exporttest::quadMesh("slit", "frame", exporttest::box(0.0f, -0.1f, 0.0f, 0.0f, 0.1f, 1.0f)));
        models.add(kNarrowModel, exporttest::quadMesh("narrow", "frame",
                                                      exporttest::box(-0.025f, -0.1f, 0.0f, 0.025f, 0.1f, 1.0f)));
    }

    // The open list of the storey drawn last.
    arch::NodeList* lastOpenList()
    {
        arch::NodeList* found = nullptr;
        for (arch::NodeList* list : storey().nodeLists())
            if (!list->closed())
                found = list;
        return found;
    }
    // A Wall object of the model hung on the first wall of the open list,
    // its centre x metres from the list's start (the wall along +x).
    arch::Object* hang(arch::NodeList& list, const std::string& model, float x, float scaleX = 1.0f)
    {
        application().beginCommandGroup("VRSceneExport::hang", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = model;
        snapshot.constraintType = arch::ConstraintTypeWall;
        arch::Object* object = storeyNode().createObject(snapshot, true);
        math::Transform3 relative;
        // The first anchor side's frame runs towards -x from the start.
        relative.position = V3(-x, 0.0f, 1.0f);
        relative.scale.x = scaleX;
        object->setConstraints2WithoutCommand(
            {arch::ObjectConstraint2(list.firstNode(), "eNodeAnchorSideLeft_center", relative)});
        object->transform();
        application().endCommandGroup();
        engine.frame();
        return object;
    }

    utilities::UndoStack& undoStack() { return application().commandGroupController().undoStack(); }
    std::string architectureMessage()
    {
        proto::arch::Architecture message;
        engine.site().architecture()->save(message);
        return message.SerializeAsString();
    }
};

// The written document, or empty when the export failed.
struct Written
{
    bool result = false;
    std::string path;
    std::string text;
};

Written exportVR(core::SceneExporter& exporter, const testsupport::TemporaryFolder& folder)
{
    Written written;
    written.path = folder / "exportVR.xml";
    written.result = exporter.exportVRScene(written.path);
    if (written.result)
    {
        EXPECT_TRUE(platform::FileHelper::readFile(written.path, written.text));
    }
    return written;
}

// The names of a room and the catalogue id and material of an object reach
// the file as XML that xmllint accepts, and read back unchanged through the
// parser, whatever markup characters or non-ASCII letters they hold.
TEST(VRSceneExport, DocumentsAreWellFormed)
{
    HD_REQUIRE_XMLLINT();
    struct Case
    {
        const char* what;
        std::string roomName;
        std::string objectId;
        std::string material;
    };
    const Case cases[] = {
        {"markup in a room name", "A&B<C", "", ""},
        {"an entity in a room name", "x &lt; y", "", ""},
        {"a non-ASCII room name", "S\xC3\xA9jour", "", ""},
        {"quotes and ampersands in an object", "Kitchen", "lamp \"A&B\" 'x'", "oak \"&\" pine > birch"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VRScene scene;
        arch::Room* room = scene.drawRoom(0.0f, 0.0f, 4.0f);
        room->setNameWithoutCommand(c.roomName);
        if (!c.objectId.empty())
        {
            scene.models.add(c.objectId, exporttest::quadMesh("lamp", "frame",
                                                              exporttest::box(0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.5f)));
            arch::Object* object =
                scene.place(c.objectId, arch::ConstraintTypeWallCollision, placed(V3(1.0f, 1.0f, 0.0f)));
            ASSERT_NE(object, nullptr);
            object->setMetaDataWithoutCommand({{"frame", c.material}});
        }
        scene.engine.frame();

        testsupport::TemporaryFolder folder;
        core::SceneExporter exporter;
        const Written file = exportVR(exporter, folder);
        ASSERT_TRUE(file.result);
        EXPECT_EQ(lines(file.text).at(0), kDeclaration);
        const exporttest::ToolRun lint = xmllint("--noout", file.path);
        EXPECT_EQ(lint.status, 0) << lint.output;
        EXPECT_EQ(xpath(file.path, "/scene/rooms/room/@name"), c.roomName);
        if (!c.objectId.empty())
        {
            EXPECT_EQ(xpath(file.path, "/scene/objects/object/@name"), c.objectId);
            EXPECT_EQ(xpath(file.path, "/scene/objects/object/materials/material[@mesh=\"frame\"]"), c.material);
        }
    }
}

// The document's elements as the viewer's schema has them, case by case.
TEST(VRSceneExport, StructureFollowsTheStorey)
{
    HD_REQUIRE_XMLLINT();
    struct Case
    {
        const char* what;
        std::function<void(VRScene&, core::SceneExporter&)> build;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"objects as meshes: no objects element",
         [](VRScene& scene, core::SceneExporter& exporter) {
             scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(1, 1, 0)));
             exporter.mExportObjects = true;
         },
         [](const std::string& text) { EXPECT_EQ(text.find("<objects"), std::string::npos); }},
        {"no objects: an empty objects element", [](VRScene&, core::SceneExporter&) {},
         [](const std::string& text) { EXPECT_NE(text.find("\n\t<objects>\n\t</objects>\n"), std::string::npos); }},
        {"open list of three nodes: two wall lines",
         [](VRScene& scene, core::SceneExporter&) { scene.drawWall({V2(0, 0), V2(2, 0), V2(2, 2)}); },
         [](const std::string& text) {
             EXPECT_EQ(occurrences(between(text, "<free-walls>", "</free-walls>"), "<wall "), 2u);
             EXPECT_EQ(occurrences(between(text, "<rooms>", "</rooms>"), "<wall "), 0u);
         }},
        {"closed list of three nodes: three wall lines, the last back to the first",
         [](VRScene& scene, core::SceneExporter&) { scene.drawPolygonRoom({V2(0, 0), V2(3, 0), V2(0, 3)}); },
         [](const std::string& text) {
             const std::vector<std::string> walls = lines(between(text, "<rooms>", "</rooms>"));
             std::vector<std::string> wallLines;
             for (const std::string& line : walls)
                 if (line.find("<wall ") != std::string::npos)
                     wallLines.push_back(line);
             ASSERT_EQ(wallLines.size(), 3u);
             EXPECT_EQ(wallLines[0].rfind("\t\t\t<wall ", 0), 0u);
             EXPECT_EQ(between(wallLines[2], "end=\"", "\""), between(wallLines[0], "begin=\"", "\""));
             EXPECT_EQ(occurrences(between(text, "<free-walls>", "</free-walls>"), "<wall "), 0u);
         }},
        {"NaN transform: no transform block, the rest stays",
         [](VRScene& scene, core::SceneExporter&) {
             arch::Object* block =
                 scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision, placed(V3(1, 1, 0)));
             block->setMetaDataWithoutCommand({{"body", "oak"}});
             scene.engine.frame();
             // The model keeps no NaN position; the drawn node may hold one.
             engine3D::SceneNode& node = *ExportScene::entityOf(block)->sceneNode.get();
             math::Transform3 broken = node.transform.get();
             broken.rotation.z = std::numeric_limits<float>::quiet_NaN();
             node.transform.set(broken);
         },
         [](const std::string& text) {
             const std::string object = between(text, "<object ", "</object>");
             ASSERT_FALSE(object.empty());
             EXPECT_EQ(object.find("<transform>"), std::string::npos);
             EXPECT_NE(object.find("\t\t\t<aabb>\n\t\t\t\t<min>0.000000,0.000000,0.000000</min>\n"
                                   "\t\t\t\t<max>0.500000,0.300000,0.800000</max>\n\t\t\t</aabb>\n"),
                       std::string::npos);
             EXPECT_NE(object.find("\t\t\t\t<material mesh=\"body\">oak</material>\n"), std::string::npos);
         }},
        {"hidden ceiling: the room without a light",
         [](VRScene& scene, core::SceneExporter&) {
             arch::Room* room = scene.drawRoom(0.0f, 0.0f, 4.0f);
             room->setIsCeilingVisibleWithoutCommand(false);
             scene.engine.frame();
         },
         [](const std::string& text) {
             EXPECT_NE(text.find("\t<lights>\n\t</lights>\n"), std::string::npos);
             EXPECT_NE(between(text, "<rooms>", "</rooms>").find(" ceiling-visible=\"false\""), std::string::npos);
         }},
        {"shown ceiling: one light with its transform",
         [](VRScene& scene, core::SceneExporter&) { scene.drawRoom(0.0f, 0.0f, 4.0f); },
         [](const std::string& text) {
             const std::string lights = between(text, "<lights>", "</lights>");
             EXPECT_EQ(occurrences(lights, "<light>"), 1u);
             EXPECT_EQ(occurrences(lights, "<transform>"), 1u);
         }},
        {"unnamed room without materials: only ceiling-visible",
         [](VRScene& scene, core::SceneExporter&) {
             arch::Room* room = scene.drawRoom(0.0f, 0.0f, 4.0f);
             room->setNameWithoutCommand("");
             room->setFloorMaterialWithoutCommand("");
             room->setCeilingMaterialWithoutCommand("");
             scene.engine.frame();
         },
         [](const std::string& text) { EXPECT_NE(text.find("\n\t\t<room ceiling-visible=\"true\">\n"), std::string::npos); }},
        {"named room with materials: attributes in order",
         [](VRScene& scene, core::SceneExporter&) {
             arch::Room* room = scene.drawRoom(0.0f, 0.0f, 4.0f);
             room->setNameWithoutCommand("Hall");
             room->setFloorMaterialWithoutCommand("tiles");
             room->setCeilingMaterialWithoutCommand("plaster");
             scene.engine.frame();
         },
         [](const std::string& text) {
             EXPECT_NE(text.find("\n\t\t<room name=\"Hall\" ceiling-visible=\"true\" floor-material=\"tiles\" "
                                 "ceiling-material=\"plaster\">\n"),
                       std::string::npos);
         }},
    };
    const std::string schema = std::string(HD_VR_SCENE_SCHEMA);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VRScene scene;
        testsupport::TemporaryFolder folder;
        core::SceneExporter exporter;
        c.build(scene, exporter);
        const Written file = exportVR(exporter, folder);
        ASSERT_TRUE(file.result);
        c.check(file.text);
        const exporttest::ToolRun lint = xmllint("--noout --schema '" + schema + "'", file.path);
        EXPECT_EQ(lint.status, 0) << lint.output;
        EXPECT_EQ(file.text.find("nan"), std::string::npos);
    }
}

// The wall lines of one list: every segment of a closed list, the sides'
// data only where the node's anchor is linked towards the following node,
// materials only when named.
TEST(VRSceneExport, WallLinesOfAList)
{
    VRScene scene;
    arch::Room* room = scene.drawPolygonRoom({V2(0, 0), V2(3, 0), V2(0, 3)});
    arch::NodeList& contour = *room->contour();
    std::vector<arch::Node*> nodes;
    contour.nodes(nodes);
    ASSERT_EQ(nodes.size(), 3u);
    arch::NodeAnchor& first = *nodes[0]->anchor(arch::eNodeAnchorNext);
    first.side(arch::eNodeAnchorSideLeft)->setMaterialWithoutCommand("brick");
    first.side(arch::eNodeAnchorSideRight)->setMaterialWithoutCommand("");
    first.side(arch::eNodeAnchorSideRight)->setVisibleWithoutCommand(false);
    nodes[1]->anchor(arch::eNodeAnchorNext)->side(arch::eNodeAnchorSideLeft)->setMaterialWithoutCommand("");
    nodes[1]->anchor(arch::eNodeAnchorNext)->side(arch::eNodeAnchorSideRight)->setMaterialWithoutCommand("paint");
    // The ring broken after the last node: the list stays closed.
    nodes[2]->setNextNodeWithoutCommand(nullptr);

    const core::SceneExporter exporter;
    std::string xml;
    exporter.writeXmlWall(xml, contour, "\t");
    nodes[2]->setNextNodeWithoutCommand(nodes[0]);

    const auto at = [&nodes](size_t i) {
        const V2& p = nodes[i]->position();
        return utilities::format("%f,%f", double(p.x), double(p.y));
    };
    const std::string height =
        utilities::format("%f", double(first.side(arch::eNodeAnchorSideLeft)->height()));
    const std::vector<std::string> expected = {
        "\t<wall altitude=\"0.000000\" begin=\"" + at(0) + "\" end=\"" + at(1) +
            "\" left-material=\"brick\" height=\"" + height + "\" visible=\"false\"></wall>",
        "\t<wall altitude=\"0.000000\" begin=\"" + at(1) + "\" end=\"" + at(2) + "\" right-material=\"paint\" height=\"" +
            utilities::format("%f", double(nodes[1]->anchor(arch::eNodeAnchorNext)->height())) +
            "\" visible=\"true\"></wall>",
        "\t<wall altitude=\"0.000000\" begin=\"" + at(2) + "\" end=\"" + at(0) + "\"></wall>",
    };
    EXPECT_EQ(lines(xml), expected);
}

// A transform with any of its ten components NaN writes nothing; a whole
// one writes its block at depths 3 and 4.
TEST(VRSceneExport, TransformBlock)
{
    const core::SceneExporter exporter;
    const math::Transform3 whole(V3(1.0f, 2.0f, 3.0f), math::Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
                                 V3(1.5f, 1.0f, 0.25f));
    std::string xml;
    exporter.writeXmlTransform(xml, whole);
    EXPECT_EQ(xml, "\t\t\t<transform>\n"
                   "\t\t\t\t<position>1.000000,2.000000,3.000000</position>\n"
                   "\t\t\t\t<scale>1.500000,1.000000,0.250000</scale>\n"
                   "\t\t\t\t<orientation>0.500000,0.500000,0.500000,0.500000</orientation>\n"
                   "\t\t\t</transform>\n");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int component = 0; component < 10; ++component)
    {
        math::Transform3 broken = whole;
        float* values[10] = {&broken.position.x, &broken.position.y, &broken.position.z, &broken.scale.x,
                             &broken.scale.y,    &broken.scale.z,    &broken.rotation.x, &broken.rotation.y,
                             &broken.rotation.z, &broken.rotation.w};
        *values[component] = nan;
        std::string none;
        exporter.writeXmlTransform(none, broken);
        EXPECT_EQ(none, "") << component;
    }
    EXPECT_EQ(core::SceneExporter::escapeXml("a&b<c>d\"e'f &lt;"), "a&amp;b&lt;c&gt;d&quot;e&apos;f &amp;lt;");
}

// A wall-mounted object past the end of its wall face, or nearer to it than
// 2 cm, is described 2 cm from that end; one farther inside is described
// where it stands. A move above about 3.2 cm also narrows it by the move and
// shifts it by half of it, so that its far side stays; an object no wider
// than the move is only moved. The model is as before afterwards.
TEST(VRSceneExport, WallObjectsKeepTwoCentimetresFromTheWallEnd)
{
    HD_REQUIRE_XMLLINT();
    struct Case
    {
        const char* what;
        const char* model;
        float x;
        float writtenX;
        float writtenScaleX;
        float scaleX = 1.0f;
    };
    const Case cases[] = {
        {"1 cm from the end: moved to 2 cm", kWindowModel, 0.51f, 0.52f, 1.0f},
        {"at 2 cm: at its own place", kWindowModel, 0.52f, 0.52f, 1.0f},
        {"overhanging by 20 cm: narrowed by 22 cm", kWindowModel, 0.30f, 0.30f + 0.11f, 0.78f},
        {"overhanging the far end by 20 cm", kWindowModel, 3.70f, 3.70f - 0.11f, 0.78f},
        // The distance lines run along the wall: set to 2 cm they would
        // carry a window standing well inside its wall to the wall's end.
        {"10 cm from the end: at its own place", kWindowModel, 0.60f, 0.60f, 1.0f},
        {"in the middle of the wall: at its own place", kWindowModel, 2.0f, 2.0f, 1.0f},
        {"no width past the end: moved, not narrowed", kSlitModel, -0.10f, 0.02f, 1.0f},
        {"narrower than the move: moved, not narrowed", kNarrowModel, -0.02f, 0.045f, 1.0f},
        // 1.5 wide: the local box's width times the scale, not the (already
        // scaled) world box's times the scale again.
        {"scaled 1.5 wide, overhanging by 25 cm", kWindowModel, 0.50f, 0.50f + 0.135f, 1.23f, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VRScene scene;
        scene.drawWall({V2(0.0f, 0.0f), V2(4.0f, 0.0f)});
        arch::NodeList* list = scene.lastOpenList();
        ASSERT_NE(list, nullptr);
        arch::Object* object = scene.hang(*list, c.model, c.x, c.scaleX);
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->getAttachedWall(), nullptr);
        ASSERT_NEAR(object->transform().position.x, c.x, 1e-4f);
        ASSERT_NEAR(object->transform().scale.x, c.scaleX, 1e-6f);
        const math::Transform3 before = object->transform();
        const std::string model = scene.architectureMessage();

        testsupport::TemporaryFolder folder;
        core::SceneExporter exporter;
        const Written file = exportVR(exporter, folder);
        ASSERT_TRUE(file.result);
        EXPECT_EQ(file.text.find("nan"), std::string::npos);
        const V3 position = point(xpath(file.path, "/scene/objects/object/transform/position"));
        const V3 scale = point(xpath(file.path, "/scene/objects/object/transform/scale"));
        EXPECT_NEAR(position.x, c.writtenX, 1e-4f);
        EXPECT_NEAR(position.y, before.position.y, 2e-3f);
        EXPECT_NEAR(scale.x, c.writtenScaleX, 1e-4f);
        EXPECT_NEAR(scale.y, 1.0f, 1e-6f);

        EXPECT_TRUE(object->transform() == before);
        EXPECT_TRUE(scene.architectureMessage() == model);
    }
}

// A window whose two wall faces find different numbers of distance lines
// (its side exactly at the end of one face, where that face's line measures
// nothing) is measured along the face that gives a pair: no "Case should not
// happen", and each window described at its own place, or brought 2 cm from
// the end it overhangs. Two rooms side by side, 4 by 4 m, share a wall; the
// window hangs in the left room's outer wall along +x, whose inner face runs
// from x 0.1 and outer face from x -0.1, or in the wall between the rooms,
// whose two faces both run from y 0.1.
TEST(VRSceneExport, WallFacesWithDifferentLineCounts)
{
    HD_REQUIRE_XMLLINT();
    struct Case
    {
        const char* what;
        bool between;
        float along;
        float writtenAlong;
        float writtenScaleX;
    };
    const Case cases[] = {
        {"outer wall, side at the inner face's end", false, 0.60f, 0.60f, 1.0f},
        {"outer wall, side at the outer face's end", false, 0.40f, 0.40f + 0.11f, 0.78f},
        {"between rooms, side at both faces' ends", true, 0.60f, 0.60f, 1.0f},
        {"between rooms, 1 cm from both faces' ends", true, 0.61f, 0.62f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VRScene scene;
        scene.application().beginCommandGroup("VRSceneExport::rooms", false);
        arch_test::PlanBuilder builder(scene.storey());
        builder.shareControlPoints = true;
        arch::NodeList* left = builder.draw({{V2(0, 0), V2(4, 0), V2(4, 4), V2(0, 4)}, true, 2.5f, 0.2f, 0.0f});
        arch::NodeList* right = builder.draw({{V2(4, 0), V2(8, 0), V2(8, 4), V2(4, 4)}, true, 2.5f, 0.2f, 0.0f});
        for (arch::NodeList* contour : {left, right})
        {
            arch::RoomSnapshot room;
            room.contourId = contour->getId();
            scene.storey().createRoom(room);
        }
        scene.application().endCommandGroup();
        scene.engine.frame();
        // The left room's first wall runs along +x from (0, 0), its second
        // along +y from (4, 0).
        std::vector<arch::Node*> nodes;
        left->nodes(nodes);
        scene.application().beginCommandGroup("VRSceneExport::hang", false);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = kWindowModel;
        snapshot.constraintType = arch::ConstraintTypeWall;
        arch::Object* object = scene.storeyNode().createObject(snapshot, true);
        ASSERT_NE(object, nullptr);
        object->setConstraints2WithoutCommand({arch::ObjectConstraint2(
            nodes[c.between ? 1 : 0], "eNodeAnchorSideLeft_center", placed(V3(-c.along, 0.0f, 1.0f)))});
        object->transform();
        scene.application().endCommandGroup();
        scene.engine.frame();
        const V3 at = object->transform().position;
        ASSERT_NEAR(c.between ? at.y : at.x, c.along, 1e-4f);
        scene.engine.environment().platform.console.clear();

        testsupport::TemporaryFolder folder;
        core::SceneExporter exporter;
        const Written file = exportVR(exporter, folder);
        ASSERT_TRUE(file.result);
        EXPECT_EQ(scene.engine.environment().logged(eLogLevelError), std::vector<std::string>());
        const V3 position = point(xpath(file.path, "/scene/objects/object/transform/position"));
        const V3 scale = point(xpath(file.path, "/scene/objects/object/transform/scale"));
        EXPECT_NEAR(c.between ? position.y : position.x, c.writtenAlong, 1e-4f);
        EXPECT_NEAR(c.between ? position.x : position.y, c.between ? at.x : at.y, 2e-3f);
        EXPECT_NEAR(scale.x, c.writtenScaleX, 1e-4f);
    }
}

// The transform a dimension edit would give equals the one it gives, for
// the four distance lines of a wall-mounted and of a free object.
TEST(VRSceneExport, EditedTransformIsTheEditsTransform)
{
    struct Case
    {
        const char* what;
        bool wallMounted;
    };
    for (const Case& c : {Case{"wall-mounted", true}, Case{"free", false}})
        for (int kind : {3, 4, 5, 6})
        {
            SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
            VRScene scene;
            scene.drawWall({V2(0.0f, 0.0f), V2(4.0f, 0.0f)});
            arch::Object* object =
                c.wallMounted ? scene.hang(*scene.lastOpenList(), kWindowModel, 1.5f)
                              : scene.place(exporttest::kBlockModel, arch::ConstraintTypeWallCollision,
                                            placed(V3(1.5f, 1.0f, 0.0f)));
            ASSERT_NE(object, nullptr);
            engine3D::SceneNode node;
            core::ObjectCotationEntity line;
            line.createSubEntities(kind, core::ObjectCotationEntity::eColourSchemeDistance);
            node.attachObject(&line);
            line.addedToScene();
            line.setObjectEntity(ExportScene::entityOf(object));
            line.updateApplicationEditionModeState(core::eEditionModeState2D, 0.0f, 0);

            const math::Transform3 before = object->transform();
            const math::Transform3 expected = line.editedTransform(0.5f);
            EXPECT_TRUE(object->transform() == before);
            line.cotationEdited(0.5f);
            const math::Transform3 after = object->transform();
            EXPECT_FALSE(after == before);
            EXPECT_TRUE(exporttest::near(after.position, expected.position, 1e-6f));
            EXPECT_TRUE(exporttest::near(after.scale, expected.scale, 1e-6f));
            EXPECT_NEAR(after.rotation.dot(expected.rotation), 1.0f, 1e-6f);
            line.removedFromScene();
            node.detachObject(&line);
        }
}

// The export leaves the model and the undo history exactly as it found
// them: the same commands at the same index, also when the history is full
// (where pushing a step drops the oldest) or holds undone steps (where
// pushing a step drops them), which stay redoable.
TEST(VRSceneExport, LeavesNoTrace)
{
    struct Case
    {
        const char* what;
        int steps;
        int undone;
    };
    const Case cases[] = {
        {"empty history", 0, 0},
        {"full history", utilities::UndoStack::kMaxCommands + 10, 0},
        {"two undone steps", 5, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VRScene scene;
        arch::Room* room = scene.drawRoom(0.0f, 2.0f, 4.0f);
        scene.drawWall({V2(0.0f, 0.0f), V2(4.0f, 0.0f)});
        arch::NodeList* list = scene.lastOpenList();
        ASSERT_NE(list, nullptr);
        // One moved, one narrowed.
        ASSERT_NE(scene.hang(*list, kWindowModel, 0.51f), nullptr);
        ASSERT_NE(scene.hang(*list, kWindowModel, 3.7f), nullptr);
        scene.undoStack().clear();
        for (int step = 0; step < c.steps; ++step)
        {
            scene.application().beginCommandGroup("VRSceneExport::rename", false);
            room->setName("name " + std::to_string(step), true);
            scene.application().endCommandGroup();
        }
        for (int step = 0; step < c.undone; ++step)
            scene.application().undo();
        scene.engine.frame();

        utilities::UndoStack& stack = scene.undoStack();
        const auto commands = [&stack] {
            std::vector<const utilities::UndoCommand*> list;
            for (const std::unique_ptr<utilities::UndoCommand>& command : stack.commands())
                list.push_back(command.get());
            return list;
        };
        const std::vector<const utilities::UndoCommand*> history = commands();
        const int index = stack.index();
        const std::string model = scene.architectureMessage();
        ASSERT_EQ(stack.count(), std::min(c.steps, utilities::UndoStack::kMaxCommands));

        testsupport::TemporaryFolder folder;
        core::SceneExporter exporter;
        ASSERT_TRUE(exportVR(exporter, folder).result);
        scene.engine.frame();

        EXPECT_EQ(commands(), history);
        EXPECT_EQ(stack.index(), index);
        EXPECT_TRUE(scene.architectureMessage() == model);
        EXPECT_FALSE(scene.application().hasCommandGroup());
        for (int step = 0; step < c.undone; ++step)
            scene.application().redo();
        if (c.steps > 0)
        {
            EXPECT_EQ(room->name(), "name " + std::to_string(c.steps - 1));
        }
    }
}

// The OBJ export writes the description beside the OBJ file when asked, and
// none when the OBJ file could not be written.
TEST(VRSceneExport, BesideTheObjFile)
{
    VRScene scene;
    scene.drawRoom(0.0f, 0.0f, 4.0f);
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(platform::FileHelper::writeFile(folder / "plain", "not a folder"));
    struct Case
    {
        const char* what;
        std::string folder;
        bool written;
    };
    const Case cases[] = {
        {"written", folder.path(), true},
        {"folder is a file", folder / "plain", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core::SceneExporter exporter;
        exporter.mWriteVrXml = true;
        EXPECT_EQ(exporter.exportObj(c.folder + "/x.obj"), c.written);
        EXPECT_EQ(platform::FileHelper::fileExists(c.folder + "/x.obj.data"), c.written);
        std::string text;
        if (c.written && platform::FileHelper::readFile(c.folder + "/x.obj.data", text))
        {
            EXPECT_EQ(lines(text).at(0), kDeclaration);
            EXPECT_NE(text.find("\t<objects>\n"), std::string::npos);
        }
    }
}

// Without a current site there is nothing to describe and no file.
TEST(VRSceneExport, NoSiteNoFile)
{
    apptest::StartedApplication started;
    testsupport::TemporaryFolder folder;
    core::SceneExporter exporter;
    EXPECT_FALSE(exporter.exportVRScene(folder / "exportVR.xml"));
    EXPECT_FALSE(platform::FileHelper::fileExists(folder / "exportVR.xml"));
}
} // namespace vrsceneexporttest
