#pragma once

#include "Core/Settings/SettingsListener.h"
#include "Math/Vector3.h"
#include "Utilities/Stopwatch.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine3D
{
class ArchitectureScene;
class Camera;
class DayTimeSimulation;
class IDayTimeScene;
class ISkyDome;
class PostEffect;
class PostEffectCELShading;
class PostEffectLightScattering;
class PostEffectSAO;
} // namespace engine3D

namespace proto
{
namespace core
{
class DayTimeManager;
}
} // namespace proto

namespace core
{
// The application-side owner of the sun: it owns the day-time simulation and
// the three post effects of the 3D view, switches lighting, effects and
// shadows with the edition mode and the settings, turns real time into
// simulated time every frame, and saves the user's sun controls with the
// project. One instance at a time; main thread only.
class DayTimeManager : public SettingsListener
{
public:
    // Simulated seconds per real second of the first speed level, also used
    // for any level outside 1..4.
    static constexpr float kDefaultSpeed = 240.0f;
    static constexpr float kDefaultLatitude = 48.85197f;
    static constexpr float kDefaultLongitude = 2.425938f;
    static constexpr float kDaysPerYear = 365.25f;
    static constexpr const char* kSeasonsTrophy = "quatre_saisons";

    // Told the new speed level; installed by the QML application wrapper.
    using SpeedChangedCallback = std::function<void(DayTimeManager*, int32_t level)>;

    // The stopwatch's clock may be replaced (tests); an empty one is the
    // steady clock.
    explicit DayTimeManager(utilities::Stopwatch::TimeSource clock = {});
    virtual ~DayTimeManager();
    DayTimeManager(const DayTimeManager&) = delete;
    DayTimeManager& operator=(const DayTimeManager&) = delete;

    // The live manager, or null.
    static DayTimeManager* instance();
    // Null-safe: without a callback nobody is told.
    static void setSpeedChangedCallback(SpeedChangedCallback callback);

    // Attaches the simulation to the scene (null detaches) and appends the
    // three effects to a scene that accepts them; they leave the previous
    // scene, and leave the scene again when the manager goes.
    void setScene(engine3D::IDayTimeScene* scene);
    // The camera the light-scattering effect projects the sun with; without
    // it the effect stays off.
    void setCamera(engine3D::Camera* camera);
    engine3D::ISkyDome* getSkyDome() const;
    void setSceneCenter(const math::Vector3<float>& center);

    // Every frame: advances the simulated time by the real time since the
    // last call and asks for a repaint while the simulation runs.
    void update(float seconds);
    void setLightingEnabled(bool on);
    bool isLightingEnabled() const { return mLightingEnabled; }

    void setTimeSimulationRunning(bool run);
    bool isTimeSimulationRunning() const;
    void setTimeSimulationSpeed(int32_t level);
    int32_t getTimeSimulationSpeed() const { return mSpeedLevel; }
    float getSpeed() const { return mSpeed; }
    void setDayTimeFactor(float factor, bool unused = false);
    float getDayTimeFactor() const;
    void setYearTimeFactor(float factor, bool reportTrophy);
    float getYearTimeFactor() const;
    void setPlanOrientation(float degrees);
    float getPlanOrientation() const;
    void setLatitude(float degrees);
    void setLongitude(float degrees);
    void setSpeed(float value);

    // Developer switches; each change is reported to the developer module.
    void enableLightScattering(bool enabled);
    void enableSSAO(bool enabled);
    bool isLightScatteringEnabled() const;
    bool isSSAOEnabled() const;
    bool isCELShadingEnabled() const;

    void load(const proto::core::DayTimeManager& message);
    void save(proto::core::DayTimeManager& message) const;

    engine3D::DayTimeSimulation* simulation() const { return mSimulation.get(); }
    engine3D::PostEffectLightScattering* lightScattering() const { return mLightScattering.get(); }
    engine3D::PostEffectSAO* sao() const { return mSAO.get(); }
    engine3D::PostEffectCELShading* celShading() const { return mCELShading.get(); }

    // Settings slots.
    void onCELShadingChanged(Settings* settings, int level) override;
    void onLightScatteringChanged(Settings* settings, bool enabled) override;
    void onSSAOChanged(Settings* settings, bool enabled) override;

private:
    void setLightScatteringFlag(bool enabled);
    void setSSAOFlag(bool enabled);
    void setCELShadingFlag(bool enabled);
    void applySpeedLevel(int32_t level);
    void removeEffectsFromScene();
    static void requestRepaint();

    std::unique_ptr<engine3D::DayTimeSimulation> mSimulation;
    std::unique_ptr<engine3D::PostEffectLightScattering> mLightScattering;
    std::unique_ptr<engine3D::PostEffectSAO> mSAO;
    std::unique_ptr<engine3D::PostEffectCELShading> mCELShading;
    float mSpeed = kDefaultSpeed;
    bool mLightingEnabled = false;
    utilities::Stopwatch mStopwatch;
    int32_t mSpeedLevel = 0;
    // The scene the three effects were appended to, or null.
    engine3D::ArchitectureScene* mEffectScene = nullptr;
};
} // namespace core
