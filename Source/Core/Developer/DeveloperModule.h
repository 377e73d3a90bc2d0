#pragma once

#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core
{
// The engine-side half of the developer tools: a few switches other
// subsystems read (the camera lock, the objects' constraints), switches held
// by their owners (post effects, shadows, render flags, capture mode) and
// debugging actions (dropping the whole catalogue into the plan, dumps to the
// log). The application creates it with the engine and deletes it with the
// engine; its switches start off and are never saved. Main thread only.
class DeveloperModule
{
public:
    // Where the module's change notifications go: the QML face installs
    // itself; without one the module notifies nobody.
    class Signals
    {
    public:
        enum class Switch
        {
            CameraUnlocked,
            DebugTouchZone,
            DebugFocus,
            DebugItem,
            LightScattering,
            SSAO,
            Shadow,
            NormalMaps,
            PhongLighting,
        };
        virtual ~Signals() = default;
        virtual void switchChanged(Switch which, bool flag) = 0;
        virtual void capturingModeChanged(int32_t mode) = 0;
    };

    // Render-option bits the module switches.
    static constexpr int32_t kRenderFlagShadows = 1;
    static constexpr int32_t kRenderFlagNormalMaps = 2;
    static constexpr int32_t kRenderFlagPhongLighting = 8;
    // Walls thinner than this are thickened to it by thickenWalls.
    static constexpr float kMinimumWallThickness = 0.09f;
    // The distance between two dropped objects, in metres.
    static constexpr float kDropSpacing = 4.0f;

    DeveloperModule();
    virtual ~DeveloperModule();
    DeveloperModule(const DeveloperModule&) = delete;
    DeveloperModule& operator=(const DeveloperModule&) = delete;

    // The live module; null before the engine set-up and after its tear-down.
    static DeveloperModule* instance();
    static bool exists() { return instance() != nullptr; }
    // Installs the receiver of the change notifications (null removes it).
    static void setSignals(Signals* receiver);

    bool isCameraUnlocked() const { return mCameraUnlocked; }
    void setCameraUnlocked(bool flag);
    bool debugTouchZone() const { return mDebugTouchZone; }
    void setDebugTouchZone(bool flag);
    bool debugFocus() const { return mDebugFocus; }
    void setDebugFocus(bool flag);
    bool debugItem() const { return mDebugItem; }
    void setDebugItem(bool flag);
    // Recorded reads; setting notifies nobody (the QML face does for the
    // browsers' switch).
    bool reorderInBrowsers() const { return mReorderInBrowsers.get(); }
    void setReorderInBrowsers(bool flag) { mReorderInBrowsers.set(flag); }
    bool deactivateObjectsConstraints() const { return mDeactivateObjectsConstraints.get(); }
    void setDeactivateObjectsConstraints(bool flag) { mDeactivateObjectsConstraints.set(flag); }

    // The switches held by their owners; each reads false (or 0) while its
    // owner does not exist, and a setter then only notifies.
    int32_t capturingModeInMainView() const;
    void setCapturingModeInMainView(int32_t mode);
    bool lightScattering() const;
    void setLightScattering(bool flag);
    bool SSAO() const;
    void setSSAO(bool flag);
    bool shadow() const;
    void setShadow(bool flag);
    bool normalMaps() const;
    void setNormalMaps(bool flag);
    bool phongLighting() const;
    void setPhongLighting(bool flag);
    double drawCallsDivisor() const { return 0.0; }
    void setDrawCallsDivisor(double /*divisor*/) {}
    int32_t nbDrawCalls() const { return 0; }
    bool isDeveloperModeActive() const { return false; }

    // The day-time manager's reports of the effects' resulting state.
    void emitSSAOChanged(const void* sender, bool flag);
    void emitLightScatteringChanged(const void* sender, bool flag);

    // Drops every catalogue object into the current storey as one undoable
    // step; nothing without a current site.
    void dropAllObjects();
    // The same with the catalogue ids given, in order: a grid 4 m apart from
    // (-half, -half), rows first. Returns how many objects were created.
    static int32_t dropObjects(const std::vector<std::string>& catalogueIds);
    void dumpArchitecture();
    void dumpGeogebra();
    // Asks for a level index through the text query and dumps that level's
    // node lists and nodes; nothing for an answer that is not the index of
    // an existing level.
    void dumpGeogebraAtStoreyIndex();
    void dumpGeogebraAnimation();
    void dumpMeshManager();
    void dumpBenchmarkRecords() {}
    void dumpBenchmarkRecordsSortByTime();
    // The profiler's periodic report; it records only while a period is set.
    void setBenchmarkAutoDumpTimeInterval(int32_t milliseconds);
    void startProfiling() {}
    void stopProfiling() {}
    // Raises SIGSEGV, so that the crash report can be exercised on demand.
    void goToSegfault();

    // Asks for a text (title, label); false when cancelled. The program
    // installs a dialog; without one every question is cancelled.
    using TextQuery = std::function<bool(const std::string& title, const std::string& label, std::string& answer)>;
    static void setTextQuery(TextQuery query);

    // Thickens every wall of the current storey thinner than 9 cm to 9 cm,
    // each in an undoable step of its own, labelled groupLabel (the caller's
    // name, which the undo history shows). Returns how many were thickened.
    static constexpr const char* kThickenWallsGroup = "DeveloperModuleWrapper::thickenWalls";
    static int32_t thickenWalls(const char* groupLabel = kThickenWallsGroup);

    void emptySlot() {}

private:
    static void notify(Signals::Switch which, bool flag);
    static void setRenderFlag(int32_t flag, bool on);
    static bool renderFlag(int32_t flag);

    bool mCameraUnlocked = false;
    bool mDebugTouchZone = false;
    bool mDebugFocus = false;
    bool mDebugItem = false;
    utilities::BasicProperty<bool, DeveloperModule, &DeveloperModule::emptySlot> mReorderInBrowsers{this, false};
    utilities::BasicProperty<bool, DeveloperModule, &DeveloperModule::emptySlot> mDeactivateObjectsConstraints{this,
                                                                                                              false};
};
} // namespace core
