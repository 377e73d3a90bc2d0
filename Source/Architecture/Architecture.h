#pragma once

#include "Architecture/Id.h"
#include "Math/AABB3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/ListenerList.h"
#include "Utilities/Property.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace utilities
{
class UndoCommand;
class UndoCommandGroup;
} // namespace utilities

namespace proto
{
namespace arch
{
class Architecture;
}
} // namespace proto

namespace arch
{
class ArchitectureListener;
class Catalogue;
class ControlPoint;
class CutVolumeSource;
class RoofClipper;
struct CutVolume;
class Element;
class Environment;
class Identifier;
class MergeService;
class NodeList;
class Object;
class Room;
class SceneQuery;
class Storey;
class StoreyNodeFactory;
class Structure;
class Wall;

// The root of one project's building model: the current storey, the
// environment, the registry that finds every element by its id, the id
// allocator, the model-wide settings and the open undo command group.
class Architecture
{
public:
    // `version` is the message version of this program's model; it is also
    // the loaded version until a load says otherwise.
    explicit Architecture(int32_t version);
    ~Architecture();
    Architecture(const Architecture&) = delete;
    Architecture& operator=(const Architecture&) = delete;

    // Ids. newId hands out the next id after the highest one ever reserved,
    // so released ids are never reused; with none left it logs an ERROR and
    // gives Id::INVALID.
    Id newId();
    // Marks the id used and raises the highest id to it; the invalid id is ignored.
    void reserveId(Id id);
    // Marks the id unused; the highest id stays.
    void releaseId(Id id);
    bool isIdUsed(Id id) const;

    // Registry. Registering an id that is already registered keeps the first
    // holder; unregistering erases an entry only when it is the given holder's.
    void registerElement(Element* element);
    void registerIdentifier(Identifier* identifier);
    void unregisterElement(Element* element);
    void unregisterIdentifier(Identifier* identifier);
    // The registered holder of the id, or null.
    Identifier* element(Id id) const;
    Identifier* findElement(Id id) const { return element(id); }

    // The registered elements of a kind, in id order, appended to the list.
    void getControlPoints(std::vector<ControlPoint*>& out) const;
    void getObjects(std::vector<Object*>& out) const;
    void getRooms(std::vector<Room*>& out) const;
    void getStructures(std::vector<Structure*>& out) const;
    void getWalls(std::vector<Wall*>& out) const;

    Storey* currentStorey() const { return mCurrentStorey.get(); }
    // A new storey, owned by the architecture, made current; the listeners
    // hear of it. A previous storey stays alive.
    Storey* createStorey();
    // Tells the listeners, then deletes the storey (without clearing it). The
    // current storey is unset only when it is the one destroyed.
    void destroyStorey(Storey* storey);
    // Destroys every element of the current storey, without commands.
    void clearCurrentStorey();
    // The current storey's box; the empty box without a storey.
    math::AABB3 currentStoreyAABB() const;

    // Replaces the environment by a new one with id 1, registered, and tells
    // the listeners.
    Environment* createDefaultEnvironment();
    void destroyEnvironment();
    Environment* environment() const { return mEnvironment.get(); }

    void addListener(ArchitectureListener* listener) { mListeners.add(listener); }
    void removeListener(ArchitectureListener* listener) { mListeners.remove(listener); }

    // Model-wide settings; a setter with the stored value notifies nobody.
    float defaultHeight() const { return mDefaultHeight.get(); }
    void setDefaultHeight(float height) { mDefaultHeight.set(height); }
    float defaultWallThickness() const { return mDefaultWallThickness.get(); }
    void setDefaultWallThickness(float thickness) { mDefaultWallThickness.set(thickness); }
    bool inMeters() const { return mInMeters.get(); }
    void setInMeters(bool inMeters) { mInMeters.set(inMeters); }

    int32_t version() const { return mVersion; }
    int32_t loadedVersion() const { return mLoadedVersion; }
    void setLoadedVersion(int32_t version) { mLoadedVersion = version; }
    // The project came from the older project format and awaits completion.
    bool isV2Project() const { return mV2Project; }
    void setV2Project(bool v2Project) { mV2Project = v2Project; }

    // The undo command group that is open, null when none. The application
    // sets it when it opens or closes a group.
    utilities::UndoCommandGroup* currentCommandGroup() const { return mCurrentCommandGroup; }
    void setCurrentCommandGroup(utilities::UndoCommandGroup* group) { mCurrentCommandGroup = group; }
    // Takes the command: pushes it on the open group, which applies it, and
    // answers true. Without an open group the command is logged as an ERROR,
    // deleted unapplied, and the answer is false.
    bool pushCommand(utilities::UndoCommand* command);

    // Where the edit operations report their steps; writes nothing.
    template <typename... Args>
    void trace(const char*, const Args&...) const
    {
    }

    void emptySlot() {}

    // Figures of the current storey (ArchitectureFigures.cpp): they follow a
    // change of storey as well as a change of the storey's own figure; 0
    // without a storey.
    float indoorAreaSize() const { return mIndoorAreaSize.get(); }
    float outdoorAreaSize() const { return mOutdoorAreaSize.get(); }
    float wiresLength() const { return mWiresLength.get(); }
    float indoorAreaSizeBinding();
    float outdoorAreaSizeBinding();
    float wiresLengthBinding();

    // Persistence (ArchitecturePersistence.cpp) -------------------------------

    // Fills the message with the current storey, the settings, the
    // environment and the levels. Needs a current storey.
    void save(proto::arch::Architecture& message) const;
    // Replaces the environment, the storey (the previous one is cleared and
    // destroyed) and the levels with the message's; `version` is the message
    // version of the project being loaded.
    void load(const proto::arch::Architecture& message, int32_t version);
    // Writes a summary of the current storey to the log at INFO.
    void dump() const;
    // Writes the current storey's walls, node lists, nodes, control points and
    // objects to the log at DUMP as commands of the GeoGebra geometry tool
    // (ArchitectureGeoGebraDump.cpp).
    void dumpGeoGebra() const;
    // Installed by the scene: completes and creates what a storey load cannot
    // size itself. Not owned; null when none is installed.
    void setStoreyNodeFactory(StoreyNodeFactory* factory) { mStoreyNodeFactory = factory; }
    StoreyNodeFactory* storeyNodeFactory() const { return mStoreyNodeFactory; }
    // Installed by the application: the attachment rule of each object type
    // a storey load builds. Not owned; null when none is installed.
    void setCatalogue(Catalogue* catalogue) { mCatalogue = catalogue; }
    Catalogue* catalogue() const { return mCatalogue; }

    // Installed by the scene: what the scene and the application know of the
    // model (SceneQuery.h). Not owned; null when none is installed.
    void setSceneQuery(SceneQuery* query) { mSceneQuery = query; }
    SceneQuery* sceneQuery() const { return mSceneQuery; }

    // Services of the layers above (ArchitectureServices.cpp) ------------------

    // Installed by the layer that loads the catalogue models. Not owned; null
    // uninstalls. Readers of cutVolumes follow the installation.
    void setCutVolumeSource(CutVolumeSource* source);
    // The cut volumes of the model of the type name. Without a source: none,
    // and one ERROR for the architecture's whole life.
    std::vector<CutVolume> cutVolumes(const std::string& typeName) const;
    // Installed by the editing layer: the merge solver the model runs when it
    // completes imported projects. Not owned; null uninstalls.
    void setMergeService(MergeService* service) { mMergeService = service; }
    MergeService* mergeService() const { return mMergeService; }
    // Installed by the scene. Not owned; null uninstalls.
    void setRoofClipper(RoofClipper* clipper);
    // Removes from the triangles (three points each) what lies inside the
    // roof cut volumes of the roofs. Without a clipper: nothing removed, and
    // one ERROR for the architecture's whole life.
    void clipRoofTriangles(const std::vector<Object*>& roofs, const math::AABB3& roomBox,
                           std::vector<math::Vector3<float>>& triangles) const;

    // Levels (ArchitectureLevels.cpp) -----------------------------------------

    // One level of the building: an altitude where node lists stand or where
    // the top of a room with a visible ceiling lies, or the ground (StoreyDesc.h).
    struct StoreyDesc;
    // The levels by ascending altitude, derived from the current storey's
    // node lists; never empty (the ground level at 0 is always there). A
    // level that survives a derivation keeps its description, name and status.
    const std::vector<StoreyDesc*>& storeyDescs() const { return mStoreyDescs.get(); }
    std::vector<StoreyDesc*> storeyDescsBinding();
    // Sets the status of the level at the index (0 also clears its name) and
    // derives the levels again at the next read; an index out of range
    // changes nothing.
    void setStoreyDescStatus(int index, int status);
    // Undoable (inside the caller's group): destroys the node lists at the
    // level's altitude and the objects of the level (levelObjects); a level
    // other than the first also loses its status and name. An index out of
    // range changes nothing.
    void deleteStorey(int index);
    // The ids of the objects that belong to the level at the altitude whose
    // node lists are given: held first by one of the lists' nodes or rooms or
    // by such an object, or held by nothing and standing on that level.
    std::vector<Id> levelObjects(const Storey& storey, const std::vector<Id>& lists, float altitude) const;
    // The level something at the altitude stands on: among the levels after
    // the first, the last below altitude + 0.001; else the first level.
    float nearestStoreyAltitude(float altitude) const;
    StoreyDesc* storeyDescAtAltitude(float altitude) const;
    // The first level after the first that is above the altitude; else the
    // first level.
    float storeyAltitudeAbove(float altitude) const;
    StoreyDesc* storeyDescAbove(float altitude) const;

private:
    // Clears and destroys every storey, the current one first.
    void destroyStoreys();
    // Takes the list as the levels, tells their readers, and derives them
    // again at the next read.
    void replaceStoreyDescs(const std::vector<StoreyDesc*>& descs);

    utilities::BasicProperty<Storey*, Architecture, &Architecture::emptySlot> mCurrentStorey;
    std::map<Id, Identifier*> mElements;
    utilities::ListenerList<ArchitectureListener> mListeners;
    utilities::BasicProperty<float, Architecture, &Architecture::emptySlot> mDefaultHeight;
    utilities::BasicProperty<float, Architecture, &Architecture::emptySlot> mDefaultWallThickness;
    std::unique_ptr<Environment> mEnvironment;
    bool mV2Project = false;
    int32_t mLoadedVersion;
    int32_t mVersion;
    utilities::UndoCommandGroup* mCurrentCommandGroup = nullptr;
    StoreyNodeFactory* mStoreyNodeFactory = nullptr;
    Catalogue* mCatalogue = nullptr;
    SceneQuery* mSceneQuery = nullptr;
    utilities::BasicProperty<bool, Architecture, &Architecture::emptySlot> mInMeters;
    Id mLastId{0};
    std::set<uint32_t> mUsedIds;
    // Every storey created and not destroyed yet.
    std::vector<std::unique_ptr<Storey>> mStoreys;
    utilities::Property<std::vector<StoreyDesc*>, Architecture, &Architecture::storeyDescsBinding,
                        &Architecture::emptySlot>
        mStoreyDescs;
    utilities::Property<float, Architecture, &Architecture::indoorAreaSizeBinding, &Architecture::emptySlot>
        mIndoorAreaSize{this};
    utilities::Property<float, Architecture, &Architecture::outdoorAreaSizeBinding, &Architecture::emptySlot>
        mOutdoorAreaSize{this};
    utilities::Property<float, Architecture, &Architecture::wiresLengthBinding, &Architecture::emptySlot>
        mWiresLength{this};
    utilities::BasicProperty<CutVolumeSource*, Architecture, &Architecture::emptySlot> mCutVolumeSource{this, nullptr};
    utilities::BasicProperty<RoofClipper*, Architecture, &Architecture::emptySlot> mRoofClipper{this, nullptr};
    MergeService* mMergeService = nullptr;
    mutable bool mReportedMissingCutVolumeSource = false;
    mutable bool mReportedMissingRoofClipper = false;
};
} // namespace arch
