/*
 * Turns user controls, project data and settings into the state of one day-time simulation and
 * three post effects. The controls for time, place and pause write a simulation field and then
 * call updateSky, since the sky is recomputed by that call and not by the write. The update call
 * adds real time measured by the manager's own stopwatch. The effects are owned here but handed to
 * the scene as raw pointers, so they must leave it before they are deleted.
 */
#include "Core/Lighting/DayTimeManager.h"

#include "Core/Application/Application.h"
#include "Core/Developer/DeveloperModule.h"
#include "Core/Lighting/LightManager.h"
#include "Core/Settings/Settings.h"
#include "Core/Trophies/Trophies.h"
#include "Core/core.pb.h"
#include "Engine3D/ArchitectureScene.h"
#include "Engine3D/DayTimeSimulation.h"
#include "Engine3D/PostEffectCELShading.h"
#include "Engine3D/PostEffectLightScattering.h"
#include "Engine3D/PostEffectSAO.h"
#include "Engine3D/RenderEngine.h"
#include "Engine3D/ShadowMapPool.h"
#include "Engine3D/SkyDome.h"

#include <cmath>
#include <utility>

namespace core
{
namespace
{
DayTimeManager* gDayTimeManager = nullptr;

// A function-local static exists from its first use, so the callback can be installed before a
// manager is built and stays in place from one manager to the next.
DayTimeManager::SpeedChangedCallback& speedChangedCallback()
{
    static DayTimeManager::SpeedChangedCallback callback;
    return callback;
}

// The render-option bit of the CEL-shading pass.
constexpr int32_t kRenderFlagCELShading = 4;

// Simulated seconds per real second of a speed level; any level outside
// 1..4 runs at the first level's speed.
float speedOfLevel(int32_t level)
{
    // At level 3 a real second is worth 48 simulated minutes, so a whole day of 86400 s passes in
    // 30 real seconds; at the first level it takes 360.
    switch (level)
    {
    case 2:
        return 960.0f;
    case 3:
        return 2880.0f;
    case 4:
        return 5760.0f;
    default:
        return DayTimeManager::kDefaultSpeed;
    }
}

// The simulation of the two slowest levels receives the next float above
// the level's speed.
float simulationSpeedOf(float speed)
{
    // The exact float comparison works because the values come unchanged from the literals in
    // speedOfLevel. The second argument of nextafter only gives the direction: upwards.
    if (speed == 240.0f || speed == 960.0f)
        return std::nextafter(speed, 2.0f * speed);
    return speed;
}

// A saved factor that is absent or not finite reads as the middle of the day
// or of the year: a NaN would otherwise place the sun at NaN.
float savedFactor(bool present, float value)
{
    return present && std::isfinite(value) ? value : 0.5f;
}
} // namespace

DayTimeManager::DayTimeManager(utilities::Stopwatch::TimeSource clock) : mStopwatch(std::move(clock))
{
    // The listener is registered here and withdrawn in the destructor, so settings changes reach
    // the slots for the manager's whole life.
    if (Settings* settings = Settings::instance())
        settings->addListener(this);
    gDayTimeManager = this;

    mSimulation = std::make_unique<engine3D::DayTimeSimulation>(std::make_unique<engine3D::SkyDome>());
    // Both callbacks look the application up at each call and capture nothing, so they work with
    // no application present; the edition mode then reads as -1.
    mSimulation->setEditionModeSource([] {
        const Application* application = Application::instance();
        return application ? int32_t(application->getEditionModeState()) : -1;
    });
    mSimulation->setDayTimeChangedCallback([](float seconds) {
        if (Application* application = Application::instance())
            application->notifyDayTimeChanged(seconds);
    });
    mSimulation->addTime(0.0f);

    mLightScattering = std::make_unique<engine3D::PostEffectLightScattering>();
    mCELShading = std::make_unique<engine3D::PostEffectCELShading>();
    mSAO = std::make_unique<engine3D::PostEffectSAO>();
    // Must follow the creation of the three effects, because the flag setters dereference them.
    setLightingEnabled(false);

    mSimulation->mLatitude = kDefaultLatitude;
    mSimulation->updateSky();
    mSimulation->mLongitude = kDefaultLongitude;
    mSimulation->updateSky();
    if (!mSimulation->isPaused())
    {
        mSimulation->mPaused.set(true);
        mSimulation->updateSky();
    }
    // Reports level 1 to an installed speed callback while construction is still under way, before
    // the day and year times below are set.
    applySpeedLevel(1);
    // Half a day is 43200 s, noon; half a year rounds to day 183.
    setDayTimeFactor(0.5f);
    setYearTimeFactor(0.5f, false);
    mStopwatch.start();
}

DayTimeManager::~DayTimeManager()
{
    // A manager built later has already taken the pointer over, and destroying the older one must
    // not clear it.
    if (gDayTimeManager == this)
        gDayTimeManager = nullptr;
    // Comes before the resets because the scene needs the effects' addresses to drop them. The
    // scene recorded in mEffectScene must therefore still be alive here.
    removeEffectsFromScene();
    mSimulation.reset();
    mLightScattering.reset();
    mCELShading.reset();
    mSAO.reset();
    if (Settings* settings = Settings::instance())
        settings->removeListener(this);
}

DayTimeManager* DayTimeManager::instance()
{
    return gDayTimeManager;
}

void DayTimeManager::setSpeedChangedCallback(SpeedChangedCallback callback)
{
    speedChangedCallback() = std::move(callback);
}

void DayTimeManager::setScene(engine3D::IDayTimeScene* scene)
{
    mSimulation->setScene(scene);
    mLightScattering->mLight = scene ? scene->getSunLight() : nullptr;
    // A scene left behind must not keep running effects this manager deletes.
    removeEffectsFromScene();
    // The cast gives null for a null scene and for other scene types, which then get the
    // simulation but no effects. Since the old effects were removed first, setting the same scene
    // twice leaves one copy of each.
    if (auto* architectureScene = dynamic_cast<engine3D::ArchitectureScene*>(scene))
    {
        architectureScene->addPostEffect(mLightScattering.get());
        architectureScene->addPostEffect(mCELShading.get());
        architectureScene->addPostEffect(mSAO.get());
        mEffectScene = architectureScene;
    }
}

void DayTimeManager::removeEffectsFromScene()
{
    // With nothing attached this does nothing, so setScene and the destructor can both call it
    // unconditionally.
    if (!mEffectScene)
        return;
    mEffectScene->removePostEffect(mLightScattering.get());
    mEffectScene->removePostEffect(mCELShading.get());
    mEffectScene->removePostEffect(mSAO.get());
    mEffectScene = nullptr;
}

void DayTimeManager::setCamera(engine3D::Camera* camera)
{
    mLightScattering->setCamera(camera);
}

engine3D::ISkyDome* DayTimeManager::getSkyDome() const
{
    return mSimulation->getSkyDome();
}

void DayTimeManager::setSceneCenter(const math::Vector3<float>& center)
{
    mSimulation->mSceneCenter = center;
    mSimulation->updateSky();
}

void DayTimeManager::update(float /*seconds*/)
{
    // The frame time passed in is ignored. The lap is taken even while paused; 16 ms becomes 0.016
    // s.
    const float dt = float(mStopwatch.lapMs()) / 1000.0f;
    mSimulation->updateTime(dt);
    if (!mSimulation->isPaused())
        requestRepaint();
}

void DayTimeManager::setLightingEnabled(bool on)
{
    const Settings* settings = Settings::instance();
    // An effect needs both the lighting switch and its own setting; without settings all three go
    // off. Shadows below follow the switch alone.
    setLightScatteringFlag(on && settings && settings->getLightScattering());
    setSSAOFlag(on && settings && settings->getSSAO());
    setCELShadingFlag(on && settings && settings->getCELShading() != 0);
    if (LightManager* lightManager = LightManager::instance())
        lightManager->setShadowsEnabled(on);
    // Clamped before the cast, since -1 would turn into 4294967295 as an unsigned count.
    if (settings)
        engine3D::ShadowMapPool::instance().setShadowMapCount(uint32_t(std::max(0, settings->getMaxShadows())));
    mLightingEnabled = on;
}

void DayTimeManager::setTimeSimulationRunning(bool run)
{
    // Returning early also protects the stopwatch: a restart during a run would lose the time
    // since the last lap.
    if (run == isTimeSimulationRunning())
        return;
    // Discards the time that passed before the start, so the sun doesn't jump at the next update.
    if (run)
        mStopwatch.restart();
    mSimulation->mPaused.set(!run);
    mSimulation->updateSky();
}

bool DayTimeManager::isTimeSimulationRunning() const
{
    return !mSimulation->isPaused();
}

void DayTimeManager::setTimeSimulationSpeed(int32_t level)
{
    if (level == mSpeedLevel)
        return;
    applySpeedLevel(level);
}

void DayTimeManager::applySpeedLevel(int32_t level)
{
    // The level is stored as given, even outside 1..4: level 9 runs at 240 but is reported and
    // saved as 9.
    mSpeedLevel = level;
    mSpeed = speedOfLevel(level);
    mSimulation->mSpeed = simulationSpeedOf(mSpeed);
    mSimulation->updateSky();
    // Told last, so a callback that queries the manager finds the new level and speed.
    if (const SpeedChangedCallback& callback = speedChangedCallback())
        callback(this, level);
}

void DayTimeManager::setDayTimeFactor(float factor, bool /*unused*/)
{
    if (mSimulation->getTimeOfDay() / engine3D::DayTimeSimulation::kSecondsPerDay == factor)
        return;
    // A paused simulation gets no repaint from update, so the change has to ask for its own.
    requestRepaint();
    // A factor of 0.25 gives 21600 s, six in the morning.
    mSimulation->mTimeOfDay.set(factor * 3600.0f * 24.0f);
    mSimulation->updateSky();
}

float DayTimeManager::getDayTimeFactor() const
{
    return mSimulation->getTimeOfDay() / engine3D::DayTimeSimulation::kSecondsPerDay;
}

void DayTimeManager::setYearTimeFactor(float factor, bool reportTrophy)
{
    if (float(mSimulation->mDayOfYear.get()) / kDaysPerYear == factor)
        return;
    // The sun stands elsewhere in another season: the view shows it.
    requestRepaint();
    // Rounds to the nearest whole day: 0.5 gives 182.625, whose rest of 0.625 lifts 182 to 183,
    // while 0.25 gives 91.3125 and stays at 91.
    const float c = factor * kDaysPerYear;
    const float whole = std::trunc(c);
    mSimulation->mDayOfYear.set(int32_t(whole) + (c - whole >= 0.5f ? 1 : 0));
    mSimulation->updateSky();
    // Reached only when the factor differs from the current one; load passes false, so opening a
    // project doesn't count.
    if (reportTrophy)
        if (Trophies* trophies = Trophies::instance())
            trophies->incrementTrophy(kSeasonsTrophy);
}

float DayTimeManager::getYearTimeFactor() const
{
    return float(mSimulation->mDayOfYear.get()) / kDaysPerYear;
}

void DayTimeManager::setPlanOrientation(float degrees)
{
    mSimulation->setPlanOrientation(degrees);
}

float DayTimeManager::getPlanOrientation() const
{
    return mSimulation->getPlanOrientation();
}

void DayTimeManager::setLatitude(float degrees)
{
    mSimulation->mLatitude = degrees;
    mSimulation->updateSky();
}

void DayTimeManager::setLongitude(float degrees)
{
    mSimulation->mLongitude = degrees;
    mSimulation->updateSky();
}

void DayTimeManager::setSpeed(float value)
{
    // Sets a free speed beside the levels: mSpeedLevel stays, the callback is not called, and save
    // still writes the level.
    mSpeed = value;
    mSimulation->mSpeed = value;
}

void DayTimeManager::enableLightScattering(bool enabled)
{
    setLightScatteringFlag(enabled);
}

void DayTimeManager::enableSSAO(bool enabled)
{
    setSSAOFlag(enabled);
}

bool DayTimeManager::isLightScatteringEnabled() const
{
    // The flag alone isn't enough: an effect that was switched on but isn't supported reads as
    // off.
    return mLightScattering->isSupported() && mLightScattering->mEnabled;
}

bool DayTimeManager::isSSAOEnabled() const
{
    return mSAO->isSupported() && mSAO->mEnabled;
}

bool DayTimeManager::isCELShadingEnabled() const
{
    return mCELShading->isSupported() && mCELShading->mEnabled;
}

void DayTimeManager::load(const proto::core::DayTimeManager& message)
{
    setPlanOrientation(message.plan_orientation());
    if (message.has_is_time_simulation_running())
        setTimeSimulationRunning(message.is_time_simulation_running());
    else
    {
        // A project without the running flag opens paused, whatever the state before.
        mSimulation->mPaused.set(true);
        mSimulation->updateSky();
    }
    if (message.has_time_simulation_speed())
        setTimeSimulationSpeed(message.time_simulation_speed());
    else
        setTimeSimulationSpeed(1);
    setDayTimeFactor(savedFactor(message.has_day_time_factor(), message.day_time_factor()));
    setYearTimeFactor(savedFactor(message.has_year_time_factor(), message.year_time_factor()), false);
    // The place is not part of what save writes, so each load returns to the default one.
    setLatitude(kDefaultLatitude);
    setLongitude(kDefaultLongitude);
}

void DayTimeManager::save(proto::core::DayTimeManager& message) const
{
    message.set_plan_orientation(getPlanOrientation());
    message.set_is_time_simulation_running(isTimeSimulationRunning());
    message.set_time_simulation_speed(mSpeedLevel);
    message.set_day_time_factor(getDayTimeFactor());
    // Derived from the whole day, so a factor of 0.5 is saved as 183 / 365.25, about 0.501. The
    // rounding in setYearTimeFactor brings that back to day 183.
    message.set_year_time_factor(getYearTimeFactor());
}

void DayTimeManager::onCELShadingChanged(Settings* /*settings*/, int level)
{
    const Application* application = Application::instance();
    // In 2D the change is not applied at once; setLightingEnabled reads the setting afresh when it
    // next switches lighting on.
    if (application && application->getEditionModeState() == eEditionModeState2D)
        return;
    setCELShadingFlag(level != 0);
}

void DayTimeManager::onLightScatteringChanged(Settings* /*settings*/, bool enabled)
{
    setLightScatteringFlag(enabled);
}

void DayTimeManager::onSSAOChanged(Settings* /*settings*/, bool enabled)
{
    setSSAOFlag(enabled);
}

void DayTimeManager::setLightScatteringFlag(bool enabled)
{
    mLightScattering->mEnabled = enabled;
    // Reports the effective state, not the requested one, so an unsupported effect is announced as
    // off.
    if (DeveloperModule* developer = DeveloperModule::instance())
        developer->emitLightScatteringChanged(this, isLightScatteringEnabled());
}

void DayTimeManager::setSSAOFlag(bool enabled)
{
    mSAO->mEnabled = enabled;
    if (DeveloperModule* developer = DeveloperModule::instance())
        developer->emitSSAOChanged(this, isSSAOEnabled());
}

void DayTimeManager::setCELShadingFlag(bool enabled)
{
    mCELShading->mEnabled = enabled;
    if (engine3D::RenderEngine* engine = engine3D::RenderEngine::instance())
    {
        const int32_t flags = engine->getRenderFlags();
        // Touches just the CEL bit: flags 5 become 1 when it is cleared, which leaves the shadow
        // bit standing.
        engine->setRenderFlags(enabled ? flags | kRenderFlagCELShading : flags & ~kRenderFlagCELShading);
    }
}

void DayTimeManager::requestRepaint()
{
    if (Application* application = Application::instance())
        application->requestRepaint();
}
} // namespace core
