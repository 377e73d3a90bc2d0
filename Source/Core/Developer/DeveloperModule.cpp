/*
 * Backs the developer switches and debugging actions. A switch is either a field of the module or
 * is forwarded to its owner, which is looked up at each call; the switch setters here then report
 * the requested value to one optional receiver. The actions on the plan start from the
 * application's current site and do nothing when a link to it is missing. The module pointer, the
 * receiver and the text query are unlocked globals, so callers have to stay on one thread.
 */
#include "Core/Developer/DeveloperModule.h"

#include "Architecture/Architecture.h"
#include "Architecture/Environment.h"
#include "Architecture/ConstraintSurface.h"
#include "Architecture/Object.h"
#include "Architecture/ObjectConstraint2.h"
#include "Architecture/ObjectSnapshot.h"
#include "Architecture/Storey.h"
#include "Architecture/Wall.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Lighting/DayTimeManager.h"
#include "Core/Lighting/LightManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/MeshManager.h"
#include "Engine3D/RenderEngine.h"
#include "Utilities/Log.h"
#include "Utilities/Profiler.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>

namespace core
{
namespace
{
// Not owning: the constructor registers the module and the destructor clears the pointer.
DeveloperModule* gDeveloperModule = nullptr;
// Kept outside the module, so a receiver can be installed before a module exists and stays
// installed after it is gone. It is not owned; whoever installs it must remove it with null before
// destroying it.
DeveloperModule::Signals* gSignals = nullptr;

DeveloperModule::TextQuery& textQuery()
{
    static DeveloperModule::TextQuery sQuery;
    return sQuery;
}

// Walks from the application to the site anew at each call, so no caller holds on to a site that
// has been replaced.
ArchitectureSite* currentSite()
{
    const Application* application = Application::instance();
    const IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    return sites ? sites->architectureSite() : nullptr;
}

// The current site's model, or null when any link to it is missing.
arch::Architecture* currentArchitecture()
{
    const ArchitectureSite* site = currentSite();
    return site ? site->architecture() : nullptr;
}

DayTimeManager* dayTimeManager()
{
    const Application* application = Application::instance();
    return application ? application->dayTimeManager() : nullptr;
}

IThumbnailManager* thumbnailManager()
{
    const Application* application = Application::instance();
    return application ? application->thumbnailManager() : nullptr;
}

// A whole base-10 integer, or nothing (empty text, other characters, out of
// the int range).
bool parseIndex(const std::string& text, int& index)
{
    if (text.empty())
        return false;
    // strtol sets errno on failure but never clears it, so a stale error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must have moved and reached the terminator: "3" passes, "3a" and "3 " do
    // not, while " 3" does because strtol skips leading blanks. The comparison with the int limits
    // matters where long is wider than int; elsewhere errno already reports the overflow.
    if (errno != 0 || end == text.c_str() || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return false;
    index = int(value);
    return true;
}
} // namespace

DeveloperModule::DeveloperModule()
{
    gDeveloperModule = this;
}

DeveloperModule::~DeveloperModule()
{
    // When a newer module has registered itself in the meantime, destroying the older one must
    // leave the newer pointer in place.
    if (gDeveloperModule == this)
        gDeveloperModule = nullptr;
}

DeveloperModule* DeveloperModule::instance()
{
    return gDeveloperModule;
}

void DeveloperModule::setSignals(Signals* receiver)
{
    gSignals = receiver;
}

void DeveloperModule::setTextQuery(TextQuery query)
{
    textQuery() = std::move(query);
}

void DeveloperModule::notify(Signals::Switch which, bool flag)
{
    if (gSignals)
        gSignals->switchChanged(which, flag);
}

void DeveloperModule::setCameraUnlocked(bool flag)
{
    // Stored before notifying, so a receiver that reads the switch back sees the new value. There
    // is no test for a change: setting the same value notifies again. The three setters below work
    // alike.
    mCameraUnlocked = flag;
    notify(Signals::Switch::CameraUnlocked, flag);
}

void DeveloperModule::setDebugTouchZone(bool flag)
{
    mDebugTouchZone = flag;
    notify(Signals::Switch::DebugTouchZone, flag);
}

void DeveloperModule::setDebugFocus(bool flag)
{
    mDebugFocus = flag;
    notify(Signals::Switch::DebugFocus, flag);
}

void DeveloperModule::setDebugItem(bool flag)
{
    mDebugItem = flag;
    notify(Signals::Switch::DebugItem, flag);
}

int32_t DeveloperModule::capturingModeInMainView() const
{
    const IThumbnailManager* thumbnails = thumbnailManager();
    return thumbnails ? thumbnails->getCapturingMode() : 0;
}

void DeveloperModule::setCapturingModeInMainView(int32_t mode)
{
    if (IThumbnailManager* thumbnails = thumbnailManager())
        thumbnails->setCapturingMode(mode);
    if (gSignals)
        gSignals->capturingModeChanged(mode);
}

bool DeveloperModule::lightScattering() const
{
    const DayTimeManager* manager = dayTimeManager();
    return manager && manager->isLightScatteringEnabled();
}

void DeveloperModule::setLightScattering(bool flag)
{
    // The manager reports the effect's resulting state first.
    if (DayTimeManager* manager = dayTimeManager())
        manager->enableLightScattering(flag);
    // Sent even when no manager exists, and in addition to the manager's own report, so a receiver
    // must cope with hearing of one change twice.
    notify(Signals::Switch::LightScattering, flag);
}

bool DeveloperModule::SSAO() const
{
    const DayTimeManager* manager = dayTimeManager();
    return manager && manager->isSSAOEnabled();
}

void DeveloperModule::setSSAO(bool flag)
{
    if (DayTimeManager* manager = dayTimeManager())
        manager->enableSSAO(flag);
    notify(Signals::Switch::SSAO, flag);
}

bool DeveloperModule::renderFlag(int32_t flag)
{
    const engine3D::RenderEngine* engine = engine3D::RenderEngine::instance();
    // Masks one bit out of the options: with flags 10 (8 + 2), asking for 8 gives true and asking
    // for 1 gives false.
    return engine && (engine->getRenderFlags() & flag) != 0;
}

void DeveloperModule::setRenderFlag(int32_t flag, bool on)
{
    if (engine3D::RenderEngine* engine = engine3D::RenderEngine::instance())
    {
        const int32_t flags = engine->getRenderFlags();
        // Changes just the given bit and keeps the others: 3 with 8 switched on becomes 11, and 11
        // with 2 switched off becomes 9.
        engine->setRenderFlags(on ? flags | flag : flags & ~flag);
    }
}

bool DeveloperModule::shadow() const
{
    return renderFlag(kRenderFlagShadows);
}

void DeveloperModule::setShadow(bool flag)
{
    // Written through the light manager rather than setRenderFlag, although shadow() reads the bit
    // from the engine.
    if (LightManager* lights = LightManager::instance())
        lights->setShadowsEnabled(flag);
    notify(Signals::Switch::Shadow, flag);
}

bool DeveloperModule::normalMaps() const
{
    return renderFlag(kRenderFlagNormalMaps);
}

void DeveloperModule::setNormalMaps(bool flag)
{
    setRenderFlag(kRenderFlagNormalMaps, flag);
    notify(Signals::Switch::NormalMaps, flag);
}

bool DeveloperModule::phongLighting() const
{
    return renderFlag(kRenderFlagPhongLighting);
}

void DeveloperModule::setPhongLighting(bool flag)
{
    setRenderFlag(kRenderFlagPhongLighting, flag);
    notify(Signals::Switch::PhongLighting, flag);
}

void DeveloperModule::emitSSAOChanged(const void* /*sender*/, bool flag)
{
    // Only passes the report on. Calling setSSAO here would go back to the manager that is
    // reporting.
    notify(Signals::Switch::SSAO, flag);
}

void DeveloperModule::emitLightScatteringChanged(const void* /*sender*/, bool flag)
{
    notify(Signals::Switch::LightScattering, flag);
}

void DeveloperModule::dropAllObjects()
{
    if (!currentSite())
        return;
    // The ids are copied out first, so the dropping does not iterate over the catalogue's own
    // list. Without a catalogue the list stays empty and nothing is created.
    std::vector<std::string> ids;
    const Application* application = Application::instance();
    if (const DatabaseManager* catalogue = application ? application->databaseManager() : nullptr)
        for (const std::unique_ptr<ObjectInformation>& object : catalogue->objects())
            ids.push_back(object->id);
    dropObjects(ids);
}

int32_t DeveloperModule::dropObjects(const std::vector<std::string>& catalogueIds)
{
    ArchitectureSite* site = currentSite();
    Application* application = Application::instance();
    // Leaves before the command group is opened, so that each begin below is matched by its end.
    if (!site || !application)
        return 0;
    const int32_t n = int32_t(catalogueIds.size());
    // The square root is rounded down, and objects beyond the full square go into further rows.
    // Ten objects give side 3 and half 4 m: the first stands at (-4, -4), the tenth, i = 9, at (8,
    // -4). For an empty list side is 0, but the loop that divides by it does not run.
    const int32_t side = int32_t(std::sqrt(float(n)));
    const float half = float(side / 2) * kDropSpacing;

    application->beginCommandGroup("DeveloperModule::dropAllObjects", false);
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Start object dropping : ");
    int32_t created = 0;
    // Without a current storey node the loop is skipped, yet the group is still closed and 0 is
    // returned.
    StoreyNode* node = site->currentStoreyNode();
    for (int32_t i = 0; i < n && node; ++i)
    {
        utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Object id %d : name : %s", i, catalogueIds[size_t(i)].c_str());
        math::Transform3 transform;
        transform.position =
            math::Vector3<float>(float(i / side) * kDropSpacing - half, float(i % side) * kDropSpacing - half, 0.0f);
        arch::ObjectSnapshot snapshot;
        snapshot.typeName = catalogueIds[size_t(i)];
        snapshot.transform = transform;
        arch::Object* object = node->createObject(snapshot, true);
        // An id that yields no object leaves its place in the grid empty; the following ones do
        // not move up.
        if (!object)
            continue;
        // Ties the object to the environment's ground surface. The constraint is worked out from
        // the object's local box, so this has to wait until the object has been created.
        arch::ObjectConstraint2 constraint(nullptr, arch::Environment::groundConstraintSurface().id, math::Transform3());
        constraint.setWorldTransform(object->localBox(), transform);
        object->setConstraints2(std::vector<arch::ObjectConstraint2>{constraint});
        ++created;
    }
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "%04d/%04d object droped.", created, n);
    application->endCommandGroup();
    return created;
}

void DeveloperModule::dumpArchitecture()
{
    if (const arch::Architecture* architecture = currentArchitecture())
        architecture->dump();
}

void DeveloperModule::dumpGeogebra()
{
    if (const arch::Architecture* architecture = currentArchitecture())
        architecture->dumpGeoGebra();
}

void DeveloperModule::dumpGeogebraAtStoreyIndex()
{
    const arch::Architecture* architecture = currentArchitecture();
    if (!architecture)
        return;
    std::string answer;
    // The query is tested before it is called, because calling an empty std::function throws.
    if (!textQuery() || !textQuery()("Dump nodes and nodelists", "Plese enter the index of the storey :", answer))
        return;
    int index = 0;
    if (!parseIndex(answer, index))
        return;
    // Only the index of an existing level: the dump reads that level's
    // description.
    if (index < 0 || size_t(index) >= architecture->storeyDescs().size())
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "dumpGeogebraAtStoreyIndex: no storey %d", index);
        return;
    }
    if (const arch::Storey* storey = architecture->currentStorey())
        storey->dumpGeoGebra(index);
}

void DeveloperModule::dumpGeogebraAnimation()
{
    // The animated dump writes nothing; only the checks of the other dumps run.
    (void)currentArchitecture();
}

void DeveloperModule::dumpMeshManager()
{
    if (const engine3D::MeshManager* meshes = engine3D::MeshManager::getInstance())
        meshes->dumpMeshes();
}

void DeveloperModule::dumpBenchmarkRecordsSortByTime()
{
    if (utilities::Profiler* profiler = utilities::Profiler::instance())
        profiler->report();
}

void DeveloperModule::setBenchmarkAutoDumpTimeInterval(int32_t milliseconds)
{
    if (utilities::Profiler* profiler = utilities::Profiler::instance())
    {
        profiler->setPeriod(milliseconds);
        // An interval of 0 stops the recording and any other value starts it, after the new period
        // has been set.
        profiler->setRecording(milliseconds != 0);
    }
}

void DeveloperModule::goToSegfault()
{
    // Logged before the signal, since with the default handling the process ends at raise.
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Developer tools: raising a segmentation fault");
    std::raise(SIGSEGV);
}

// Works in two passes: it first notes the walls of the current storey, then thickens those that
// are still listed and too thin.
int32_t DeveloperModule::thickenWalls(const char* groupLabel)
{
    ArchitectureSite* site = currentSite();
    const StoreyNode* node = site ? site->currentStoreyNode() : nullptr;
    Application* application = Application::instance();
    if (!node || !application)
        return 0;
    // The walls are looked up again before each step: a thickened wall may
    // make the storey rebuild its chunks, and a wall no longer listed is not
    // touched.
    std::vector<const arch::Wall*> chosen;
    arch::Storey* storey = nullptr;
    for (const WallEntity* entity : node->wallEntities())
        if (const arch::Wall* wall = entity ? entity->wall() : nullptr)
        {
            // These pointers serve as identities only. The second pass does not dereference one
            // until it has found it in the storey's list again.
            chosen.push_back(wall);
            // Set along with each noted wall, so the second pass, which runs only when walls were
            // noted, does not meet the initial null.
            storey = wall->storey();
        }
    int32_t thickened = 0;
    for (const arch::Wall* target : chosen)
    {
        arch::Wall* wall = nullptr;
        for (arch::Wall* candidate : storey->walls())
            if (candidate == target)
                wall = candidate;
        // A wall of exactly the minimum is left alone, one of 0.07 is raised to 0.09. Written as a
        // negated comparison, the test also skips a thickness that is not a number.
        if (!wall || !(wall->getThickness() < kMinimumWallThickness))
            continue;
        // Opened for each wall and only after the checks, so skipped walls leave no empty undo
        // step and three thin walls give three steps.
        application->beginCommandGroup(groupLabel, false);
        wall->setWallThickness(kMinimumWallThickness);
        application->endCommandGroup();
        ++thickened;
    }
    return thickened;
}
} // namespace core
