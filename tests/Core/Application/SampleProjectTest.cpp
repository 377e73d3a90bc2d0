// The sample house of the program's package: what a first launch copies
// into the projects folder opens as the house it was drawn as, its door and
// window open the walls they stand in, and its generator gives the same
// bytes on every run, with the picture its tile shows.
#include "ProjectEngine.h"

#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Projects/Project.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/VertexData.h"
#include "Platform/FileHelper.h"

#include <QImage>
#include <QSet>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const char* const kSampleFile = "The Modern Farmhouse.cblk";

int runSampleGenerator(const std::string& archive)
{
    const std::string command = std::string("'") + HD_MAKE_SAMPLE_PROJECT + "' '" + archive + "' 2> /dev/null";
    return std::system(command.c_str());
}

// Opens the sample house as a first launch does, the projects folder made
// from the package, and brings the view to rest.
void openSampleHouse(projectloading::ProjectEngine& engine)
{
    core::ProjectManager& manager = engine.manager();
    manager.restoreDefaultProjects();
    const std::string path = manager.getProjectsPath() + "/" + kSampleFile;
    ASSERT_TRUE(platform::FileHelper::fileExists(path));

    auto* project = new core::Project;
    ASSERT_TRUE(project->loadMetaData(path));
    manager.setProjectPath(project, path);
    EXPECT_EQ(project->getName(), "The Modern Farmhouse");
    engine.makeCurrent(project);
    engine.environment().platform.console.clear();
    ASSERT_TRUE(engine.app().loadProject(project));
    engine.settle();
}

const arch::Object* objectOfType(const arch::Storey& storey, const std::string& type)
{
    for (const arch::Object* object : storey.objects())
        if (object->typeName() == type)
            return object;
    return nullptr;
}

// How many of the wall's two long faces cover the point (along the wall's
// x axis, at height z): the faces' triangles that lie in the wall's faces
// (facing +y or -y), seen along y; the reveals are left out.
int longFacesCovering(const core::WallEntity& entity, float x, float z)
{
    int covering = 0;
    for (const arch::EWallSide side : {arch::eWallSideLeft, arch::eWallSideRight})
    {
        std::vector<math::Vector3<float>> points;
        if (const engine3D::VertexData* data = entity.face(int(side))->vertexData(0))
            data->appendTriangles(points);
        bool covered = false;
        for (size_t t = 0; t + 2 < points.size() && !covered; t += 3)
        {
            const math::Vector3<float>& a = points[t];
            const math::Vector3<float>& b = points[t + 1];
            const math::Vector3<float>& c = points[t + 2];
            // Triangles of no area, which the faces keep along their edges,
            // cover nothing.
            const math::Vector3<float> normal = (b - a).cross(c - a);
            if (normal.length() <= 1e-6f || std::fabs(normal.y) < 0.99f * normal.length())
                continue;
            // The signs of the three edges' turns to the point, in (x, z).
            const auto turn = [x, z](const math::Vector3<float>& p, const math::Vector3<float>& q) {
                return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x);
            };
            const float ab = turn(a, b), bc = turn(b, c), ca = turn(c, a);
            covered = (ab >= 0.0f && bc >= 0.0f && ca >= 0.0f) || (ab <= 0.0f && bc <= 0.0f && ca <= 0.0f);
        }
        covering += covered ? 1 : 0;
    }
    return covering;
}
} // namespace

TEST(SampleProject, OpensFromThePackageAsTheHouseItWasDrawnAs)
{
    projectloading::ProjectEngine engine;
    ASSERT_NO_FATAL_FAILURE(openSampleHouse(engine));
    EXPECT_EQ(engine.environment().logged(eLogLevelError), std::vector<std::string>());

    const core::ArchitectureSite& site = engine.engine.site();
    EXPECT_EQ(site.storeyNodes().size(), 1u);
    const arch::Storey& storey = engine.engine.storey();
    std::vector<std::string> rooms;
    for (const arch::Room* room : storey.rooms())
        rooms.push_back(room->name());
    std::sort(rooms.begin(), rooms.end());
    EXPECT_EQ(rooms, (std::vector<std::string>{"Bathroom", "Bedroom", "Kitchen", "Living room"}));
    std::vector<std::string> objects;
    for (const arch::Object* object : storey.objects())
        objects.push_back(object->typeName());
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects,
              (std::vector<std::string>{
        "armchair_01", "bathtub_01", "bed_double_01", "bedside_01", "bedside_01", "bookcase_01",
        "ceiling_lamp_01", "cooker_01", "dining_chair_01", "dining_chair_01", "dining_chair_01",
        "dining_chair_01", "dining_table_01", "door_01", "door_interior_01", "door_interior_01",
        "drawers_01", "floor_lamp_01", "fridge_01", "kitchen_base_01", "kitchen_sink_01", "plant_01",
        "rug_01", "sofa_01", "table_01", "toilet_01", "towel_rail_01", "tv_unit_01", "wall_cupboard_01",
        "wall_cupboard_01", "wardrobe_01", "washbasin_01", "window_01", "window_01", "window_small_01"}));
}

// The door and the window are openings of their walls: in the plan their
// symbols show and the bay view blanks the wall under them; in 3D their
// walls have a hole where they stand, and none beside them.
TEST(SampleProject, DoorAndWindowOpenTheWallsTheyStandIn)
{
    projectloading::ProjectEngine engine;
    ASSERT_NO_FATAL_FAILURE(openSampleHouse(engine));
    ASSERT_EQ(engine.app().getEditionModeState(), core::eEditionModeState2D);
    const core::ArchitectureSite& site = engine.engine.site();
    const arch::Storey& storey = engine.engine.storey();
    struct Opening
    {
        const char* type;
        float x, width, bottom, height; // in the plan along the wall, and up from the floor
    };
    const Opening openings[] = {{"door_01", -2.0f, 0.9f, 0.0f, 2.1f}, {"window_01", 2.25f, 1.2f, 0.9f, 1.35f}};
    for (const Opening& opening : openings)
    {
        SCOPED_TRACE(opening.type);
        const arch::Object* object = objectOfType(storey, opening.type);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->constraintType(), arch::ConstraintTypeWall);
        const arch::Wall* wall = object->getAttachedWall();
        ASSERT_NE(wall, nullptr);
        EXPECT_THAT(wall->getBooleanObjects(), ::testing::Contains(object));
        const core::ObjectEntity* entity = site.getObjectEntity(object);
        ASSERT_NE(entity, nullptr);
        EXPECT_FALSE(entity->getModelBooleans().empty());
        ASSERT_FALSE(entity->topViewSubEntities().empty());
        for (const core::SubEntity* part : entity->topViewSubEntities())
            EXPECT_TRUE(part->isVisible()) << part->name();
        ASSERT_NE(entity->bayViewSubEntity(), nullptr);
        EXPECT_TRUE(entity->bayViewSubEntity()->isVisible());
    }

    engine.app().switchTo3D(false);
    ASSERT_EQ(engine.settle(), core::eEditionModeState3D);
    for (const Opening& opening : openings)
    {
        SCOPED_TRACE(opening.type);
        const arch::Object* object = objectOfType(storey, opening.type);
        ASSERT_NE(object, nullptr);
        const core::ObjectEntity* entity = site.getObjectEntity(object);
        ASSERT_NE(entity, nullptr);
        for (const core::SubEntity* part : entity->topViewSubEntities())
            EXPECT_FALSE(part->isVisible()) << part->name();
        const core::WallEntity* wallEntity = site.getWallEntity(object->getAttachedWall());
        ASSERT_NE(wallEntity, nullptr);
        const float middle = opening.bottom + 0.5f * opening.height;
        EXPECT_EQ(longFacesCovering(*wallEntity, opening.x, middle), 0) << "the wall is not cut";
        EXPECT_EQ(longFacesCovering(*wallEntity, opening.x - 0.5f * opening.width - 0.2f, middle), 2)
            << "the wall is cut beside the opening";
    }
}

TEST(SampleProject, GeneratorGivesTheSameBytesOnEveryRun)
{
    testsupport::TemporaryFolder folder;
    const std::string first = folder.path() + "/first/" + kSampleFile;
    const std::string second = folder.path() + "/second/" + kSampleFile;
    ASSERT_EQ(runSampleGenerator(first), 0);
    ASSERT_EQ(runSampleGenerator(second), 0);
    const std::string bytes = testsupport::readText(first);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == testsupport::readText(second));
    // Written whole: nothing is left beside the archive.
    EXPECT_FALSE(platform::FileHelper::fileExists(first + ".partial"));
}

TEST(SampleProject, ShipsWithThePictureItsTileShows)
{
    testsupport::TemporaryFolder folder;
    const std::string archive = folder.path() + "/" + kSampleFile;
    ASSERT_EQ(runSampleGenerator(archive), 0);
    std::string bytes;
    ASSERT_TRUE(platform::FileHelper::readFileFromArchive(archive, core::Project::kThumbnailEntry, bytes, true));
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG");
    ASSERT_FALSE(picture.isNull());
    // The size of the pictures the program makes, 4:3.
    EXPECT_EQ(picture.height(), core::Project::kThumbnailHeight);
    EXPECT_EQ(picture.width(), core::Project::kThumbnailHeight * 4 / 3);
    // The house stands in the middle of a plain ground: the corner shows
    // the ground, the middle something of the house, and the picture holds
    // more than the two.
    EXPECT_NE(picture.pixel(picture.width() / 2, picture.height() / 2), picture.pixel(1, 1));
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}
