#pragma once

#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class IDayTimeScene;
class ISkyDome;
class SceneNode;

// The sun of the 3D view. From the time of day, the day of the year, a
// geographic position and the plan's orientation it works out where the sun
// stands, places the scene's sun light on that line, sets the light's
// strength and colour and the scene's ambient colour, and turns and tints the
// sky dome. While it runs, the time advances by the real elapsed time
// multiplied by a speed.
//
// World axes: z is up and the plan lies in the xy plane. Stored angles are in
// degrees; the computations use radians.
class DayTimeSimulation
{
public:
    // The sun's place in the sky, in radians: azimuth from north through
    // east, altitude above the horizon.
    struct SunPosition
    {
        float azimuth;
        float altitude;
    };

    static constexpr float kSecondsPerDay = 86400.0f;
    static constexpr int32_t kLastDayOfYear = 365;
    // The application's edition mode in which the sun stands at noon.
    static constexpr int32_t kEditionModePrint3D = 2;
    static constexpr float kPrintTimeOfDay = 43200.0f;
    // The colour ramps: the first row of each image, left to right from the
    // sun at the zenith to the sun at the nadir.
    static const char* const kSkyColorsImage;
    static const char* const kSunAmbientColorsImage;

    // The application's edition mode, read so that the binding being
    // evaluated depends on it.
    using EditionModeSource = std::function<int32_t()>;
    // Told the new time of day (seconds) after every advance.
    using DayTimeChangedCallback = std::function<void(float seconds)>;

    // Takes ownership of the sky dome (null: no dome to drive) and loads the
    // two colour ramps through the resource locator.
    explicit DayTimeSimulation(std::unique_ptr<ISkyDome> skyDome);
    // Detaches from the scene first, so that the dome node leaves the scene's
    // root node and the sun light leaves the sun node.
    virtual ~DayTimeSimulation();
    DayTimeSimulation(const DayTimeSimulation&) = delete;
    DayTimeSimulation& operator=(const DayTimeSimulation&) = delete;

    // Installed by the application. Without them the stored time is used and
    // nobody is told; the first use of each missing one logs an ERROR line.
    void setEditionModeSource(EditionModeSource source) { mEditionModeSource = std::move(source); }
    void setDayTimeChangedCallback(DayTimeChangedCallback callback) { mDayTimeChanged = std::move(callback); }

    // The stored time, or noon while the application prints in 3D; reading it
    // records a dependency on both.
    float getTimeOfDay();
    float getPlanOrientation() const { return mPlanOrientation.get(); }
    bool isPaused() const { return mPaused.get(); }
    void setPlanOrientation(float degrees);

    // Advances the time by seconds times the speed (either sign), wrapped into
    // [0, 86400); every whole day passed forward is added to the day of the
    // year, which runs from 0 to 365 and then starts again. Then tells the
    // application and updates the sky.
    void addTime(float seconds);
    // addTime unless paused.
    virtual void updateTime(float seconds);

    // Detaches from the current scene, if any, attaches to the new one (null
    // allowed) and hands its drawable scene to the sky dome.
    void setScene(IDayTimeScene* scene);
    IDayTimeScene* getScene() const { return mScene; }
    ISkyDome* getSkyDome() const { return mSkyDome.get(); }
    SceneNode* getSunNode() const { return mSunNode.get(); }
    SceneNode* getDomeNode() const { return mDomeNode.get(); }

    SunPosition computeSunPosition();
    // The same for a day of the fixed year 2012 (0 is 1 January), a time of
    // day in seconds and a place in degrees (north and east positive).
    static SunPosition computeSunPosition(int32_t dayOfYear, float timeOfDay, float latitude, float longitude);
    // Days from the start of 2000 to the day of the year of 2012.
    static int32_t dayNumber(int32_t dayOfYear);

    // Places the sun light and the sky after a change; nothing happens while
    // no scene is attached or while the scene lights itself with its impostor.
    void updateSky();

    void emptySlot() {}

protected:
    virtual void onAttached(IDayTimeScene* scene);
    virtual void onDetached(IDayTimeScene* scene);

private:
    IDayTimeScene* mScene = nullptr;
    std::unique_ptr<ISkyDome> mSkyDome;
    // The dome node owns the sun node only while attached; each is deleted by
    // this class after the other has let it go.
    std::unique_ptr<SceneNode> mSunNode;
    std::unique_ptr<SceneNode> mDomeNode;
    EditionModeSource mEditionModeSource;
    DayTimeChangedCallback mDayTimeChanged;
    bool mReportedNoEditionMode = false;
    bool mReportedNoDayTimeChanged = false;

public:
    // Written directly by the day-time manager, which then calls updateSky.
    math::Vector3<float> mSceneCenter{0.0f, 0.0f, 0.0f};
    float mSunDistance = 1000.0f;
    utilities::BasicProperty<float, DayTimeSimulation, &DayTimeSimulation::emptySlot> mTimeOfDay{this, 43200.0f};
    utilities::BasicProperty<int32_t, DayTimeSimulation, &DayTimeSimulation::emptySlot> mDayOfYear{this, 91};
    float mSpeed = 900.0f;
    float mLatitude = 45.0f;
    float mLongitude = 0.0f;
    utilities::BasicProperty<bool, DayTimeSimulation, &DayTimeSimulation::emptySlot> mPaused{this, false};
    utilities::BasicProperty<float, DayTimeSimulation, &DayTimeSimulation::emptySlot> mPlanOrientation{this, 0.0f};
    // RGB in [0, 1]: the ground colour and the ambient colour by sun height.
    std::vector<math::Vector3<float>> mSkyColors;
    std::vector<math::Vector3<float>> mSunAmbientColors;
};
} // namespace engine3D
