// Older-format project files mutated at random, byte by byte and element by
// element, through the reader and the converter. Seeded, so that a failure
// repeats; the sanitizers turn any wrong memory access into a failure.
#include "ProjectFixture.h"

#include "Architecture/architecture.pb.h"
#include "Core/Projects/V2ProjectImporter.h"
#include "Core/V2ProjectFile.h"
#include "Core/core.pb.h"
#include "Core/projectV2.pb.h"
#include "OlderProjectFile.h"
#include "ThreadCpuTime.h"

#include <google/protobuf/stubs/logging.h>

#include <limits>
#include <map>
#include <random>

namespace
{
// Takes three small buildings written as protobuf text, damages each over and over, and checks
// what the importer makes of those the reader accepts. The test encodes each seed once and keeps
// its bytes, so every run starts from an unspoiled copy. Runs alternate between mutateProject,
// which edits the parsed building, and mutateBytes, which edits the raw file. An accepted file
// goes through buildScene and expectConsistent, and a sample of them also through the full
// conversion. One random generator is handed to every helper, so an added or removed draw changes
// all the mutations after it.
const char* const kSeeds[] = {
    R"(ctrl_points { id: 1 point { x: 3 y: 4 } } ctrl_points { id: 2 point { x: 7 y: 4 } }
       ctrl_points { id: 3 point { x: 7 y: 8 } } owned_ctrl_points { id: 4 point { x: 10 y: 0 } }
       owned_ctrl_points { id: 5 point { x: 12 y: 0 } }
       walls { id: 1 start_point: 1 end_point: 2 } walls { id: 2 start_point: 2 end_point: 3 }
       walls { id: 3 start_point: 3 end_point: 1 } walls { id: 4 start_point: 4 end_point: 5 }
       rooms { id: 1 walls: 1 walls: 2 walls: 3 caption: "Kitchen" })",
    R"(ctrl_points { id: 1 point { x: 0 y: 0 } } ctrl_points { id: 2 point { x: 4 y: 0 } }
       ctrl_points { id: 3 point { x: 0 y: 4 } } ctrl_points { id: 4 point { x: 4 y: 4 } }
       walls { id: 1 start_point: 1 end_point: 2 height: 2.1 materials { key: "sa" diffuse_map: "brick.jpg" } }
       walls { id: 3 start_point: 3 end_point: 1 thickness: 0.3 visibility: false }
       walls { id: 2 start_point: 3 end_point: 2 joinery_works { position { x: 2 y: 2 } database_id: "door"
               scale { x: 1 y: 2 z: 3 } is_orientation_changed: true } }
       walls { id: 5 start_point: 4 end_point: 2 } walls { id: 6 start_point: 4 end_point: 3 }
       rooms { id: 1 walls: 1 walls: 3 walls: 2 materials { key: "ceiling_bottom" diffuse_map: "plaster.jpg" } }
       rooms { id: 2 walls: 2 walls: 5 walls: 6 }
       furnitures { id: 1 position { x: 1 y: 1 } rotation: 0.5 database_id: "sofa" is_mirrored: true }
       ground_material { key: "ground" diffuse_map: "grass.jpg" } thumbnail: "\211PNG\r\n")",
    "",
};

// Appended to each seed before it is encoded; for the empty seed this is the whole content, a
// building without walls, rooms or points.
constexpr const char* kSeedCameras = " camera_2d { position { x: 0 y: 0 } zoom: 1 } camera_3d { }";

// Gives an index from 0 to n - 1. For n == 0 it returns 0, because n - 1 would wrap round to the
// largest size_t; that 0 is no valid index, so callers check for an empty container first.
size_t pick(std::mt19937& random, size_t n)
{
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random);
}

// One random edit of the file's bytes: overwrite, insert, erase, duplicate a
// range, truncate, or write a new length.
void mutateBytes(std::string& bytes, std::mt19937& random)
{
    // Drawn before the switch, so it uses up a number even for the edits that ignore it.
    const char c = static_cast<char>(random() & 0xff);
    switch (pick(random, 6))
    {
    case 0:
        if (!bytes.empty())
            bytes[pick(random, bytes.size())] = c;
        break;
    case 1:
        // The + 1 lets the byte land behind the last one, and makes the insertion valid for an
        // empty string too.
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(random, bytes.size() + 1)), c);
        break;
    case 2:
        if (!bytes.empty())
        {
            const size_t at = pick(random, bytes.size());
            // Near the end fewer bytes may remain than were asked for; erase stops at the end of
            // the string, as substr does below.
            bytes.erase(at, 1 + pick(random, 8));
        }
        break;
    case 3:
        if (!bytes.empty())
        {
            const size_t at = pick(random, bytes.size());
            bytes.insert(pick(random, bytes.size() + 1), bytes.substr(at, 1 + pick(random, 16)));
        }
        break;
    case 4:
        // The new size runs from 0 to the present one, so this may empty the file or leave it as
        // it was.
        bytes.resize(pick(random, bytes.size() + 1));
        break;
    default:
        // The first four bytes are the length prefix. They are replaced by a random 32-bit value,
        // which may be negative or far larger than the data, while the content behind them stays.
        if (bytes.size() >= 4)
            bytes = testsupport::lengthPrefixed(static_cast<int32_t>(random()), bytes.substr(4));
        break;
    }
}

// An id near the ones the seeds use, so that edits meet existing elements.
int32_t nearId(std::mt19937& random)
{
    // Gives -1 to 7. The seeds number their points and walls from 1 to 6 at most, so -1, 0 and 7
    // name nothing in an unedited seed, while the others often hit an element.
    return static_cast<int32_t>(pick(random, 9)) - 1;
}

// Values that upset geometry: both zeros, a huge number, NaN and infinity. The plain 4 can drop
// one point on another: in the second seed, point 3 at (0, 4) moves onto point 4 at (4, 4).
float oddNumber(std::mt19937& random)
{
    const float values[] = {0.0f, -0.0f, 4.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()};
    return values[pick(random, sizeof(values) / sizeof(values[0]))];
}

// One random edit of the building: ends and ids moved, walls named, dropped
// or repeated, points renumbered, odd coordinates.
void mutateProject(archi_pb::Project& project, std::mt19937& random)
{
    const auto any = [&random](int size) { return static_cast<int>(pick(random, static_cast<size_t>(size))); };
    // Kinds 0 to 4 edit walls, 5 and 6 rooms, 7 points. A kind whose list is empty falls through
    // to the points, and without points nothing changes, so the seed with only cameras passes
    // through unedited.
    const int kind = any(8);
    if (kind < 5 && project.walls_size())
    {
        archi_pb::Wall* wall = project.mutable_walls(any(project.walls_size()));
        if (kind == 0)
            wall->set_start_point(nearId(random));
        else if (kind == 1)
            wall->set_end_point(nearId(random));
        else if (kind == 2)
            wall->set_id(nearId(random));
        else
            *project.add_walls() = *wall;
    }
    else if (kind == 5 && project.rooms_size())
        project.mutable_rooms(any(project.rooms_size()))->add_walls(nearId(random));
    else if (kind == 6 && project.rooms_size())
    {
        archi_pb::Room* room = project.mutable_rooms(any(project.rooms_size()));
        if (room->walls_size())
            room->mutable_walls()->RemoveLast();
    }
    else if (project.ctrl_points_size())
    {
        archi_pb::CtrlPoint* point = project.mutable_ctrl_points(any(project.ctrl_points_size()));
        if (random() & 1)
            point->set_id(nearId(random));
        else
            point->mutable_point()->set_x(oddNumber(random));
    }
}

// The scene's elements refer only to elements it holds: numbered 2, 3, ...
// without a gap, each node in one node list and on one control point, each
// room's contour a closed node list of its own.
void expectConsistent(const proto::core::SceneManager& scene, const std::string& what)
{
    // A failed ASSERT leaves only this function, so the caller has to look for the failure itself.
    ASSERT_TRUE(scene.IsInitialized()) << what;
    const proto::arch::Storey& storey =
        scene.architecture_site_manager().architecture_sites(0).architecture().storeys(0);
    // Element ids of all four kinds share one number range. The map is sorted, so its first and
    // last keys are the lowest and highest id.
    std::map<uint32_t, char> kinds;
    const auto add = [&](const proto::arch::Element& element, char kind) {
        EXPECT_TRUE(kinds.emplace(element.super().id().value(), kind).second) << what;
    };
    for (const proto::arch::ControlPoint& point : storey.control_points())
        add(point.super(), 'c');
    for (const proto::arch::Room& room : storey.rooms())
        add(room.super().super(), 'r');
    for (const proto::arch::NodeList& list : storey.node_lists())
        add(list.super(), 'l');
    for (const proto::arch::Node& node : storey.nodes())
        add(node.super(), 'n');
    if (!kinds.empty())
    {
        EXPECT_EQ(kinds.begin()->first, 2u) << what;
        // With unique ids starting at 2, a highest id of size + 1 leaves no room for a gap: five
        // elements must be 2 to 6.
        EXPECT_EQ(kinds.rbegin()->first, kinds.size() + 1) << what;
    }
    std::map<uint32_t, int> inLists;
    std::map<uint32_t, int> onPoints;
    for (const proto::arch::NodeList& list : storey.node_lists())
        for (const proto::arch::Id& id : list.node_ids())
            ++inLists[id.value()];
    for (const proto::arch::ControlPoint& point : storey.control_points())
        for (const proto::arch::Id& id : point.node_ids())
            ++onPoints[id.value()];
    for (const proto::arch::Node& node : storey.nodes())
    {
        EXPECT_EQ(inLists[node.super().super().id().value()], 1) << what;
        EXPECT_EQ(onPoints[node.super().super().id().value()], 1) << what;
    }
    // The loop above has given each node an entry, with 0 if it was missing. A larger map
    // therefore means that a list names an id that is no node.
    EXPECT_EQ(inLists.size(), size_t(storey.nodes_size())) << what;
    EXPECT_EQ(onPoints.size(), size_t(storey.nodes_size())) << what;
    for (const proto::arch::Room& room : storey.rooms())
    {
        const auto kind = kinds.find(room.contour_id().value());
        ASSERT_NE(kind, kinds.end()) << what;
        EXPECT_EQ(kind->second, 'l') << what;
    }
}
} // namespace

TEST(V2ProjectFuzz, ReaderAndConverterSurviveMutatedFiles)
{
    projecttest::ProjectHarness harness;
    core::ProjectManager& manager = harness.manager();
    const int index = manager.createNewProject("Fuzz", "", false);
    ASSERT_GE(index, 0);
    core::Project& target = *manager.getProjectAt(index);
    const std::string path = harness.environment().home() + "/fuzz.cblk";
    std::vector<std::string> seeds;
    for (const char* seed : kSeeds)
    {
        std::string error;
        ASSERT_TRUE(testsupport::writeOlderProjectFile(HD_PROTOC, HD_SCHEMA_ROOT, std::string(seed) + kSeedCameras, path,
                                                       &error))
            << error;
        seeds.push_back(testsupport::readText(path));
    }

    // Mutated strings are no UTF-8: protobuf's complaint about each would
    // drown the output.
    google::protobuf::LogSilencer silence;
    std::mt19937 random(20261214);
    const double start = testsupport::threadCpuSeconds();
    // Bounded by the count and, on a slow machine, by the CPU time.
    constexpr int kRuns = 3000;
    constexpr double kBudgetSeconds = 30.0;
    int runs = 0;
    int parsed = 0;
    int converted = 0;
    for (; runs < kRuns && testsupport::threadCpuSeconds() - start < kBudgetSeconds; ++runs)
    {
        // Three seeds against two kinds of edit: over six runs each seed gets both.
        std::string bytes = seeds[size_t(runs) % seeds.size()];
        // Every other run edits the building and keeps the file readable;
        // the others edit the bytes, which the reader mostly refuses.
        if (runs % 2 == 0)
        {
            archi_pb::Project project;
            ASSERT_TRUE(project.ParseFromString(bytes.substr(4)));
            // One to five edits, for example five in run 4.
            for (int edits = 1 + runs % 5; edits > 0; --edits)
                mutateProject(project, random);
            bytes = testsupport::olderProjectFile(project.SerializeAsString());
        }
        else
        {
            // Only odd runs come here, so runs % 4 is 1 or 3 and the file gets two or four edits.
            for (int edits = 1 + runs % 4; edits > 0; --edits)
                mutateBytes(bytes, random);
        }
        testsupport::writeText(path, bytes);

        archi_pb::Project older;
        if (!core::readV2ProjectFile(path, older))
            continue;
        ++parsed;
        proto::core::SceneManager scene;
        core::V2ProjectImporter::buildScene(older, scene);
        expectConsistent(scene, "run " + std::to_string(runs));
        // Stops at the first bad scene, so that the output names one run instead of repeating the
        // fault.
        if (::testing::Test::HasFailure())
            break;
        // Writing the archive is the slow part: every twentieth readable file.
        if (parsed % 20 == 1)
        {
            ASSERT_TRUE(core::V2ProjectImporter::convert(older, target)) << "run " << runs;
            ++converted;
        }
    }
    std::printf("V2ProjectFuzz: %d runs, %d files read, %d converted into the archive, %.1f s CPU\n", runs, parsed,
                converted, testsupport::threadCpuSeconds() - start);
    RecordProperty("runs", runs);
    // Half of the runs edit the building and should stay readable, so a third leaves a margin:
    // above 1000 for the full 3000 runs.
    EXPECT_GT(parsed, runs / 3) << "the mutations left too few readable files";
    EXPECT_GT(converted, 0);
    std::remove(path.c_str());
}
