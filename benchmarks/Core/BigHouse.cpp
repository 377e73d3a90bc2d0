// A big house as users draw them: the generated storey of the tests' house
// generator (rooms of 4 m on a grid, a door and a window in each, furniture
// spread over the rooms), saved once per size as the scene message a project
// archive holds and loaded from it, as opening a project does.
//
// FirstFrame3D/<objects>: the load and the first 3D frame (200 rooms, 400
// doors and windows, the rest furniture).
// Frame3D/<objects>: one 3D frame after the first, the camera turning.
// Teardown/<objects>: closing the loaded house.
// PlaceOpening/<rooms>: a door placed on a wall of the middle room and moved
// ten steps along it, a frame after each step, as a drag does.
// SwitchTo3D/200 and SwitchTo2D/200: the mode switch and its first frame.
// Save/200 and Open/200: the project of the house of 200 rooms written to
// its archive and opened from it, with its first plan frame; a save counts
// the archive's opens and the entries it writes.
// OpenOlderWithPictures/100: a project of the older layout, with 100 PNG
// pictures and their materials, opened (and so converted) with its first
// plan frame; counts the archive's opens, those for reading and those for
// writing (as Open/200 does).
//
// The application runs as in the tests: started in an empty temporary home
// on the program's resource package beside the program, its engine built on
// the recording GL table (a frame draws nothing here).

#include "BenchmarkMaterial.h"
#include "BenchmarkSite.h"
#include "GuiBenchmarkMain.h"
#include "HouseGenerator.h"

#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Camera/CameraManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Platform/DesktopSession.h"

#include "Core/core.pb.h"
#include "Platform/FileHelper.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <zip.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float kFrame = 0.016f;

// The archive calls made since the start of the process, counted by
// wrapping libzip's open and entry-adding (or replacing) calls below: every
// archive routine of the program goes through them. Entries copied as they
// are stored are not counted.
std::atomic<long> gArchiveOpens{0};
std::atomic<long> gEntriesAdded{0};

struct ArchiveCalls
{
    long opens = 0;
    long entriesAdded = 0;

    static ArchiveCalls now() { return {gArchiveOpens.load(), gEntriesAdded.load()}; }
    ArchiveCalls operator-(const ArchiveCalls& earlier) const
    {
        return {opens - earlier.opens, entriesAdded - earlier.entriesAdded};
    }
};

// The archive sessions the program's archive routines opened since before.
platform::FileHelper::ArchiveOpens archiveOpensSince(const platform::FileHelper::ArchiveOpens& before)
{
    const platform::FileHelper::ArchiveOpens now = platform::FileHelper::archiveOpens();
    return {now.reads - before.reads, now.writes - before.writes};
}

// A square PNG picture of noise (which deflates badly, as photographs do).
std::string noisePicture(int size, int seed)
{
    QImage image(size, size, QImage::Format_RGB888);
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, random() & 0xffffffu);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class BigHouseSite : public benchsupport::BenchmarkSite
{
public:
    BigHouseSite()
    {
        const core::DatabaseManager& catalogue = *application->databaseManager();
        typeName = catalogue.objects().empty() ? std::string("box") : catalogue.objects().front()->id;
    }
    ~BigHouseSite()
    {
        application->shutdown();
        application.reset();
    }

    arch::Storey& storey() const
    {
        return *manager->architectureSiteManager()->architectureSite()->currentStoreyNode()->storey();
    }

    // The saved scene of the house of that size, generated at the first ask.
    const proto::core::SceneManager& saved(const arch_test::HouseSize& size)
    {
        const auto key = std::make_pair(size.rooms, size.furniture);
        auto found = mSaved.find(key);
        if (found != mSaved.end())
            return found->second;
        manager->architectureSiteManager()->createArchitectureSite();
        application->beginCommandGroup("BigHouse::generate", false);
        arch_test::HouseGenerator::build(storey(), size, typeName);
        application->endCommandGroup();
        proto::core::SceneManager& message = mSaved[key];
        manager->saveProject(&message);
        manager->architectureSiteManager()->clear();
        return message;
    }

    void load(const arch_test::HouseSize& size, core::EEditionModeState mode)
    {
        const proto::core::SceneManager& message = saved(size);
        manager->loadProject(message);
        frame(mode);
    }

    void frame(core::EEditionModeState mode)
    {
        application->setEditionModeState(mode);
        application->update(kFrame);
    }

    void close() { manager->architectureSiteManager()->clear(); }

    std::string typeName;

private:
    std::map<std::pair<int, int>, proto::core::SceneManager> mSaved;
};

std::unique_ptr<BigHouseSite> gSite;

BigHouseSite& site()
{
    if (!gSite)
        gSite = std::make_unique<BigHouseSite>();
    return *gSite;
}

// 200 rooms with their doors and windows, the rest of the objects furniture.
arch_test::HouseSize houseOfObjects(int64_t objects)
{
    arch_test::HouseSize size;
    size.rooms = 200;
    size.openingsPerRoom = 2;
    size.furniture = int(objects) - size.rooms * size.openingsPerRoom;
    return size;
}

// Rooms with a door and a window each and three pieces of furniture.
arch_test::HouseSize houseOfRooms(int64_t rooms)
{
    arch_test::HouseSize size;
    size.rooms = int(rooms);
    size.openingsPerRoom = 2;
    size.furniture = 3 * int(rooms);
    return size;
}

void countObjects(benchmark::State& state, BigHouseSite& house)
{
    state.counters["objects"] = double(house.storey().objects().size());
    state.counters["walls"] = double(house.storey().walls().size());
}

void FirstFrame3D(benchmark::State& state)
{
    BigHouseSite& house = site();
    const arch_test::HouseSize size = houseOfObjects(state.range(0));
    house.saved(size);
    for (auto _ : state)
    {
        house.load(size, core::eEditionModeState3D);
        state.PauseTiming();
        countObjects(state, house);
        house.close();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstFrame3D)
    ->Name("BigHouse/FirstFrame3D")
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Frame3D(benchmark::State& state)
{
    BigHouseSite& house = site();
    house.load(houseOfObjects(state.range(0)), core::eEditionModeState3D);
    for (int warm = 0; warm < 3; ++warm)
        house.frame(core::eEditionModeState3D);
    core::CameraManager& camera = *core::CameraManager::instance();
    for (auto _ : state)
    {
        camera.setPerspectiveYaw(camera.getPerspectiveYaw() + 0.01f);
        house.frame(core::eEditionModeState3D);
    }
    countObjects(state, house);
    house.close();
}
BENCHMARK(Frame3D)
    ->Name("BigHouse/Frame3D")
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void Teardown(benchmark::State& state)
{
    BigHouseSite& house = site();
    const arch_test::HouseSize size = houseOfObjects(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        house.load(size, core::eEditionModeState3D);
        countObjects(state, house);
        state.ResumeTiming();
        house.close();
    }
}
BENCHMARK(Teardown)
    ->Name("BigHouse/Teardown")
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The door goes on the south wall of the middle room, 1 m from its west end,
// and moves 0.2 m east each step, placed against the storey's surfaces as a
// drag places it. Twenty doors per run: with three, the figure swung by a
// third between runs on a shared machine.
void PlaceOpening(benchmark::State& state)
{
    BigHouseSite& house = site();
    const arch_test::HouseSize size = houseOfRooms(state.range(0));
    house.load(size, core::eEditionModeState3D);
    arch::Storey& storey = house.storey();
    const int room = size.rooms / 2;
    arch::ObjectSnapshot snapshot = arch_test::HouseGenerator::openingSnapshot(room, 0, house.typeName);
    snapshot.transform.position.x -= 1.0f;
    const math::Vector3<float> camera(snapshot.transform.position.x, snapshot.transform.position.y + 2.0f, 1.6f);
    size_t contacts = 0;
    for (auto _ : state)
    {
        house.application->beginCommandGroup("BigHouse::place", false);
        arch::Object* door = storey.createObjectWithoutCommand(snapshot);
        house.frame(core::eEditionModeState3D);
        math::Transform3 previous = snapshot.transform;
        for (int step = 0; step < 10; ++step)
        {
            math::Transform3 proposed = previous;
            proposed.position.x += 0.2f;
            math::Transform3 placed;
            std::vector<arch::ConstraintSurface> touched;
            std::vector<arch::ObjectConstraint2> records;
            door->computeConstraints2ForTransform(placed, previous, proposed, arch::ConstraintSurface(), {}, 0.3f,
                                                  false, true, true, false, camera, true, false, true, touched,
                                                  records);
            door->setConstraints2WithoutCommand(records);
            house.frame(core::eEditionModeState3D);
            contacts = touched.size();
            previous = placed;
        }
        house.application->endCommandGroup();
        state.PauseTiming();
        storey.destroyObjectWithoutCommand(door);
        house.frame(core::eEditionModeState3D);
        state.ResumeTiming();
    }
    state.counters["contacts"] = double(contacts);
    countObjects(state, house);
    house.close();
}
BENCHMARK(PlaceOpening)->Name("BigHouse/PlaceOpening")->Arg(50)->Arg(200)->Iterations(20)->Unit(benchmark::kMillisecond);

// The switch from the mode one is in to the other, with its first frame.
void switchBetween(benchmark::State& state, core::EEditionModeState from, core::EEditionModeState to)
{
    BigHouseSite& house = site();
    house.load(houseOfRooms(state.range(0)), from);
    house.frame(to);
    house.frame(from);
    for (auto _ : state)
    {
        house.frame(to);
        state.PauseTiming();
        house.frame(from);
        state.ResumeTiming();
    }
    countObjects(state, house);
    house.close();
}

void SwitchTo3D(benchmark::State& state)
{
    switchBetween(state, core::eEditionModeState2D, core::eEditionModeState3D);
}
BENCHMARK(SwitchTo3D)->Name("BigHouse/SwitchTo3D")->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

void SwitchTo2D(benchmark::State& state)
{
    switchBetween(state, core::eEditionModeState3D, core::eEditionModeState2D);
}
BENCHMARK(SwitchTo2D)->Name("BigHouse/SwitchTo2D")->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);
// The house of the size as a new current project of the name, saved once.
// The project an earlier repetition left under the name goes first, so that
// every repetition makes its own.
core::Project* houseProject(BigHouseSite& house, const arch_test::HouseSize& size, const std::string& name)
{
    core::ProjectManager& projects = *core::ProjectManager::instance();
    if (core::Project* earlier = projects.getProjectByPath(projects.getProjectsPath() + "/" + name + ".cblk"))
        projects.deleteProject(earlier, false);
    const int index = projects.createNewProjectAsCurrent(name, "", false);
    core::Project* project = projects.getProjectAt(index);
    if (!project)
        return nullptr;
    house.application->beginCommandGroup("BigHouse::generate", false);
    arch_test::HouseGenerator::build(house.storey(), size, house.typeName);
    house.application->endCommandGroup();
    house.frame(core::eEditionModeState2D);
    return projects.saveCurrentProject(false) ? project : nullptr;
}

void Save(benchmark::State& state)
{
    BigHouseSite& house = site();
    core::ProjectManager& projects = *core::ProjectManager::instance();
    if (!houseProject(house, houseOfRooms(state.range(0)), "BigHouse saved"))
    {
        state.SkipWithError("the house's project was not made");
        return;
    }
    bool saved = true;
    ArchiveCalls calls;
    platform::FileHelper::ArchiveOpens opens;
    for (auto _ : state)
    {
        const ArchiveCalls before = ArchiveCalls::now();
        const platform::FileHelper::ArchiveOpens opensBefore = platform::FileHelper::archiveOpens();
        saved = projects.saveCurrentProject(false) && saved;
        calls = ArchiveCalls::now() - before;
        opens = archiveOpensSince(opensBefore);
    }
    if (!saved)
        state.SkipWithError("a save failed");
    std::vector<std::string> names;
    platform::FileHelper::listFilesInArchive(projects.getCurrentProject()->getFilePath(), names);
    state.counters["entries"] = double(names.size());
    state.counters["entriesWrittenPerSave"] = double(calls.entriesAdded);
    state.counters["opensPerSave"] = double(calls.opens);
    state.counters["readsPerSave"] = double(opens.reads);
    state.counters["writesPerSave"] = double(opens.writes);
    countObjects(state, house);
    projects.closeCurrentProject();
}
BENCHMARK(Save)->Name("BigHouse/Save")->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

void Open(benchmark::State& state)
{
    BigHouseSite& house = site();
    core::ProjectManager& projects = *core::ProjectManager::instance();
    core::Project* project = houseProject(house, houseOfRooms(state.range(0)), "BigHouse opened");
    if (!project)
    {
        state.SkipWithError("the house's project was not made");
        return;
    }
    platform::FileHelper::ArchiveOpens opens;
    for (auto _ : state)
    {
        state.PauseTiming();
        projects.closeCurrentProject();
        const platform::FileHelper::ArchiveOpens before = platform::FileHelper::archiveOpens();
        state.ResumeTiming();
        projects.setCurrentProject(project);
        house.frame(core::eEditionModeState2D);
        state.PauseTiming();
        opens = archiveOpensSince(before);
        state.ResumeTiming();
    }
    state.counters["readsPerLoad"] = double(opens.reads);
    state.counters["writesPerLoad"] = double(opens.writes);
    countObjects(state, house);
    projects.closeCurrentProject();
}
BENCHMARK(Open)->Name("BigHouse/Open")->Arg(200)->Iterations(3)->Unit(benchmark::kMillisecond);

// The older layout of a project: the house of 50 rooms with 100 PNG
// pictures, each beside a material naming it, as projects were saved before
// their pictures became WebP. Restored before each open, which converts it.
void OpenOlderWithPictures(benchmark::State& state)
{
    BigHouseSite& house = site();
    core::ProjectManager& projects = *core::ProjectManager::instance();
    core::Project* project = houseProject(house, houseOfRooms(50), "BigHouse older");
    if (!project)
    {
        state.SkipWithError("the house's project was not made");
        return;
    }
    const std::string archive = project->getFilePath();
    projects.closeCurrentProject();
    std::vector<platform::FileHelper::ArchiveEntry> entries;
    if (!platform::FileHelper::readArchiveEntries(archive, {}, core::Project::archiveReadLimits(), entries))
    {
        state.SkipWithError("the house's archive does not read");
        return;
    }
    for (platform::FileHelper::ArchiveEntry& entry : entries)
        entry.compress = entry.name != "mimetype";
    for (int64_t index = 0; index < state.range(0); ++index)
    {
        const std::string name = "picture" + std::to_string(index);
        entries.push_back({"Textures/" + name + ".png", noisePicture(256, int(index)), false});
        entries.push_back({"Materials/" + name + ".mat", benchsupport::materialNaming(name + ".png"), true});
    }
    if (!platform::FileHelper::writeNewArchive(archive, entries))
    {
        state.SkipWithError("the older archive was not written");
        return;
    }
    const std::string older = readWhole(archive);
    ArchiveCalls calls;
    platform::FileHelper::ArchiveOpens opens;
    for (auto _ : state)
    {
        state.PauseTiming();
        projects.closeCurrentProject();
        writeWhole(archive, older);
        calls = ArchiveCalls::now();
        const platform::FileHelper::ArchiveOpens before = platform::FileHelper::archiveOpens();
        state.ResumeTiming();
        projects.setCurrentProject(project);
        house.frame(core::eEditionModeState2D);
        state.PauseTiming();
        calls = ArchiveCalls::now() - calls;
        opens = archiveOpensSince(before);
        state.ResumeTiming();
    }
    state.counters["archiveMB"] = double(older.size()) / 1e6;
    state.counters["opensPerLoad"] = double(calls.opens);
    state.counters["readsPerLoad"] = double(opens.reads);
    state.counters["writesPerLoad"] = double(opens.writes);
    countObjects(state, house);
    projects.closeCurrentProject();
}
BENCHMARK(OpenOlderWithPictures)
    ->Name("BigHouse/OpenOlderWithPictures")
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
} // namespace

// The wrappers counting the archive calls: the program's own definitions
// take the place of libzip's, which they call.
namespace
{
// Set while zip_open runs, which may open its file through
// zip_open_from_source: that open is the same one.
thread_local bool tInsideOpen = false;
} // namespace

extern "C" zip_t* zip_open(const char* path, int flags, int* error)
{
    using Open = zip_t* (*)(const char*, int, int*);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zip_open"));
    ++gArchiveOpens;
    tInsideOpen = true;
    zip_t* archive = next(path, flags, error);
    tInsideOpen = false;
    return archive;
}

extern "C" zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error)
{
    using Open = zip_t* (*)(zip_source_t*, int, zip_error_t*);
    static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "zip_open_from_source"));
    if (!tInsideOpen)
        ++gArchiveOpens;
    return next(source, flags, error);
}

extern "C" int zip_file_replace(zip_t* archive, zip_uint64_t index, zip_source_t* source, zip_flags_t flags)
{
    using Replace = int (*)(zip_t*, zip_uint64_t, zip_source_t*, zip_flags_t);
    static const Replace next = reinterpret_cast<Replace>(dlsym(RTLD_NEXT, "zip_file_replace"));
    ++gEntriesAdded;
    return next(archive, index, source, flags);
}

extern "C" zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags)
{
    using Add = zip_int64_t (*)(zip_t*, const char*, zip_source_t*, zip_flags_t);
    static const Add next = reinterpret_cast<Add>(dlsym(RTLD_NEXT, "zip_file_add"));
    ++gEntriesAdded;
    return next(archive, name, source, flags);
}

int main(int argc, char** argv)
{
    return benchsupport::runInGuiApplication(argc, argv, [] { gSite.reset(); });
}
