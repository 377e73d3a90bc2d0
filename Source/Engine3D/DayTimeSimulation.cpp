#include "Engine3D/DayTimeSimulation.h"

#include "Engine3D/IDayTimeScene.h"
#include "Engine3D/ISkyDome.h"
#include "Engine3D/Light.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Math/Quaternion.h"
#include "Math/Transform3.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <cmath>

namespace engine3D
{
const char* const DayTimeSimulation::kSkyColorsImage = "3D/clear_sky_base.webp";
const char* const DayTimeSimulation::kSunAmbientColorsImage = "3D/sun_ambient_colors.webp";

namespace
{
using Vector3f = math::Vector3<float>;

// The single-precision degree factors, widened: the sun model is evaluated in
// double precision but with these values of pi/180 and 180/pi.
constexpr double kDegToRad = double(0.017453292f);
constexpr double kRadToDeg = double(57.29578f);
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

const int32_t kMonthLengths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Into [0, 360]. A non-finite angle is returned as it is instead of looping
// for ever.
double normalizeDegrees(double x)
{
    if (!std::isfinite(x))
        return x;
    while (x > 360.0)
        x -= 360.0;
    while (x < 0.0)
        x += 360.0;
    return x;
}

// The first row of the image (its top row; loadImage hands the rows out
// bottom first), one entry per pixel. Empty when the image cannot be read,
// which loadImage has already logged with the image's path.
std::vector<Vector3f> loadRamp(const char* image)
{
    std::vector<Vector3f> ramp;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::unique_ptr<unsigned char[]> rows(
        platform::FileHelper::loadImage(image, std::string(), width, height, hasAlpha));
    if (!rows || width <= 0 || height <= 0)
        return ramp;
    const size_t pixelBytes = hasAlpha ? 4 : 3;
    const size_t rowBytes = (size_t(width) * pixelBytes + 3) / 4 * 4;
    const unsigned char* top = rows.get() + rowBytes * size_t(height - 1);
    ramp.reserve(size_t(width));
    for (size_t x = 0; x < size_t(width); ++x)
    {
        const unsigned char* pixel = top + x * pixelBytes;
        ramp.emplace_back(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f);
    }
    return ramp;
}

// Where a sun height u in [0, 1] falls on a ramp of n entries: between
// entries i0 and i1 with weights w0 and w1, or on entry i0 alone.
struct RampPosition
{
    size_t i0 = 0;
    size_t i1 = 1;
    float w0 = 1.0f;
    float w1 = 0.0f;
    bool single = true;
};

RampPosition rampPosition(size_t n, float u)
{
    RampPosition position;
    const float last = n > 1 ? float(n - 1) : 0.0f;
    float h = last * u;
    // A sun height outside [0, 1] (or NaN) would index outside the ramp.
    if (!(h >= 0.0f))
        h = 0.0f;
    h = std::min(h, last);
    position.i0 = size_t(h);
    position.i1 = position.i0 + 1;
    position.w0 = float(position.i1) - h;
    position.w1 = h - float(position.i0);
    position.single = h == float(position.i0);
    return position;
}

// Entries past the end of a ramp (a missing or too narrow image) read as
// black rather than outside the ramp.
Vector3f rampColor(const std::vector<Vector3f>& ramp, const RampPosition& position)
{
    const auto entry = [&ramp](size_t i) { return i < ramp.size() ? ramp[i] : Vector3f(0.0f); };
    if (position.single)
        return entry(position.i0);
    return entry(position.i0) * position.w0 + entry(position.i1) * position.w1;
}

Material* materialOf(const Renderable* renderable)
{
    return renderable ? renderable->getMaterial().get() : nullptr;
}

math::Transform3 rotationOnly(const math::Quaternion& rotation)
{
    return math::Transform3(Vector3f(0.0f), rotation, Vector3f(1.0f));
}
} // namespace

DayTimeSimulation::DayTimeSimulation(std::unique_ptr<ISkyDome> skyDome)
    : mSkyDome(std::move(skyDome)), mSunNode(std::make_unique<SceneNode>()), mDomeNode(std::make_unique<SceneNode>())
{
    mSkyColors = loadRamp(kSkyColorsImage);
    mSunAmbientColors = loadRamp(kSunAmbientColorsImage);
    // Both ramps are read at the same position: a narrower sky ramp leaves
    // the lower sun heights without a ground colour.
    if (!mSkyColors.empty() && mSkyColors.size() < mSunAmbientColors.size())
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Colour ramp \"%s\" has %zu entries, fewer than the sun's ambient ramp (%zu): the ground "
                       "is black where it has none",
                       kSkyColorsImage, mSkyColors.size(), mSunAmbientColors.size());
}

DayTimeSimulation::~DayTimeSimulation()
{
    // Left attached, the scene's root node would keep the dome node (and
    // through it the sun node) after they are deleted below.
    setScene(nullptr);
    mSkyDome.reset();
    mDomeNode.reset();
    mSunNode.reset();
}

float DayTimeSimulation::getTimeOfDay()
{
    int32_t editionMode = -1;
    if (mEditionModeSource)
        editionMode = mEditionModeSource();
    else if (!mReportedNoEditionMode)
    {
        mReportedNoEditionMode = true;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "DayTimeSimulation: no edition-mode source is installed; the stored time of day is used");
    }
    const float stored = mTimeOfDay.get();
    return editionMode == kEditionModePrint3D ? kPrintTimeOfDay : stored;
}

void DayTimeSimulation::setPlanOrientation(float degrees)
{
    mPlanOrientation.set(degrees);
    updateSky();
}

void DayTimeSimulation::addTime(float seconds)
{
    const double t = double(mTimeOfDay.get()) + double(seconds) * double(mSpeed);
    if (!std::isfinite(t))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "DayTimeSimulation: a time step of %g s at speed %g is not a number of seconds; ignored",
                       double(seconds), double(mSpeed));
        return;
    }
    // Any step, however long (a stalled frame at a high speed), lands inside
    // the day; every whole day passed forward counts. Going back never
    // changes the day.
    double days = std::floor(t / double(kSecondsPerDay));
    float wrapped = float(t - days * double(kSecondsPerDay));
    if (wrapped >= kSecondsPerDay)
    {
        // Rounded up to the next midnight.
        wrapped = 0.0f;
        days += 1.0;
    }
    wrapped = std::max(wrapped, 0.0f);
    mTimeOfDay.set(wrapped);

    if (days > 0.0)
    {
        constexpr int64_t kDaysInCycle = kLastDayOfYear + 1;
        int64_t day = int64_t(mDayOfYear.get()) + int64_t(std::fmod(days, double(kDaysInCycle)));
        if (day > kLastDayOfYear)
            day %= kDaysInCycle;
        mDayOfYear.set(int32_t(day));
    }

    if (mDayTimeChanged)
        mDayTimeChanged(mTimeOfDay.get());
    else if (!mReportedNoDayTimeChanged)
    {
        mReportedNoDayTimeChanged = true;
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "DayTimeSimulation: no day-time listener is installed; time changes are not reported");
    }
    updateSky();
}

void DayTimeSimulation::updateTime(float seconds)
{
    if (!mPaused.get())
        addTime(seconds);
}

void DayTimeSimulation::setScene(IDayTimeScene* scene)
{
    if (mScene)
        onDetached(mScene);
    mScene = scene;
    if (scene)
        onAttached(scene);
    if (mSkyDome)
        mSkyDome->setScene(scene ? scene->getScene() : nullptr);
}

void DayTimeSimulation::onAttached(IDayTimeScene* scene)
{
    if (mSkyDome)
        mDomeNode->attachObject(mSkyDome.get());
    mDomeNode->addChild(mSunNode.get());
    if (SceneNode* root = scene->getRootNode())
        root->addChild(mDomeNode.get());
    if (Light* sun = scene->getSunLight())
        mSunNode->attachObject(sun);
    updateSky();
}

void DayTimeSimulation::onDetached(IDayTimeScene* scene)
{
    if (Light* sun = scene->getSunLight())
        mSunNode->detachObject(sun);
    // Out of whichever node holds it, should the scene have changed its root
    // since: a parent keeping it would delete it a second time.
    if (SceneNode* parent = mDomeNode->parent.value())
        parent->removeChild(mDomeNode.get());
    mDomeNode->removeChild(mSunNode.get());
    if (mSkyDome)
        mDomeNode->detachObject(mSkyDome.get());
}

int32_t DayTimeSimulation::dayNumber(int32_t dayOfYear)
{
    // The month holding the day: the last one starting at or before it.
    int32_t month = 0;
    int32_t sum = 0;
    for (; month < 12; ++month)
    {
        sum += kMonthLengths[month];
        if (dayOfYear < sum || month == 11)
            break;
    }
    const int32_t length = kMonthLengths[month];
    return (month + 1) * 275 / 9 - 7 * ((month + 10) / 12 + 2012) / 4 + length - sum + dayOfYear + 7875;
}

DayTimeSimulation::SunPosition DayTimeSimulation::computeSunPosition()
{
    return computeSunPosition(mDayOfYear.get(), getTimeOfDay(), mLatitude, mLongitude);
}

DayTimeSimulation::SunPosition DayTimeSimulation::computeSunPosition(int32_t dayOfYear, float timeOfDay,
                                                                     float latitude, float longitude)
{
    const double d = double(dayNumber(dayOfYear));

    // Orbital elements of the sun (degrees).
    const double e = 0.016709 - 1.151e-9 * d;
    const double w = 282.9404 + 4.70935e-5 * d;
    const double M = normalizeDegrees(356.047 + 0.9856002585 * d);
    const double obliquity = 23.4393 - 3.563e-7 * d;
    const double L = normalizeDegrees(M + w);

    // Eccentric anomaly, then the true anomaly and distance.
    const double E = M + e * kRadToDeg * std::sin(M * kDegToRad) * (1.0 + e * std::cos(M * kDegToRad));
    const double xv = std::cos(E * kDegToRad) - e;
    const double yv = std::sqrt(1.0 - e * e) * std::sin(E * kDegToRad);
    const double r = std::sqrt(xv * xv + yv * yv);
    const double v = std::atan2(yv, xv);

    // Ecliptic, then equatorial position.
    const double lon = normalizeDegrees(v * kRadToDeg + w);
    const double x = r * std::cos(lon * kDegToRad);
    const double y = r * std::sin(lon * kDegToRad);
    const double xe = x;
    const double ye = y * std::cos(obliquity * kDegToRad);
    const double ze = y * std::sin(obliquity * kDegToRad);
    const double rightAscension = std::atan2(ye, xe) * kRadToDeg / 15.0;
    const double declination = std::asin(ze / std::sqrt(xe * xe + ye * ye + ze * ze)) * kRadToDeg * kDegToRad;

    // Hour angle at the place, then the horizontal frame.
    const double ut = double(timeOfDay) / 3600.0;
    const double gmst0 = normalizeDegrees((L + 180.0) / 15.0);
    const double hourAngle = normalizeDegrees((gmst0 + ut + double(longitude) / 15.0 - rightAscension) * 15.0);
    const double hx = std::cos(hourAngle * kDegToRad) * std::cos(declination);
    const double hy = std::sin(hourAngle * kDegToRad) * std::cos(declination);
    const double hz = std::sin(declination);
    const double lat = double(latitude) * kDegToRad;
    const double xh = hx * std::sin(lat) - hz * std::cos(lat);
    const double zh = hx * std::cos(lat) + hz * std::sin(lat);

    SunPosition position;
    position.azimuth = float(std::atan2(hy, xh) + 3.141592653589793);
    position.altitude = float(std::asin(zh));
    return position;
}

void DayTimeSimulation::updateSky()
{
    if (!mScene || mScene->getUseImpostorSun())
        return;

    const math::Quaternion planRotation =
        math::Quaternion::fromAxisAngle(Vector3f(0.0f, 0.0f, 1.0f), -mPlanOrientation.get() * 0.017453292f);
    const SunPosition sun = computeSunPosition();
    // 0 with the sun at the zenith, 0.5 on the horizon, 1 at the nadir.
    const float u = 1.0f - (sun.altitude + kHalfPi) / kPi;
    const int32_t day = mDayOfYear.get();
    const float skyHourAngle =
        (mLongitude / 180.0f + getTimeOfDay() / kSecondsPerDay + float(day) / 365.25f) * kPi * 2.0f;

    Renderable* sky = mSkyDome ? mSkyDome->getSky() : nullptr;
    Renderable* ground = mSkyDome ? mSkyDome->getGround() : nullptr;
    Renderable* stars = mSkyDome ? mSkyDome->getStars() : nullptr;
    Renderable* sunDome = mSkyDome ? mSkyDome->getSunDome() : nullptr;
    Renderable* sunDisk = mSkyDome ? mSkyDome->getSunDisk() : nullptr;

    // The sky shaders pick their texture column by the sun's height.
    for (Renderable* renderable : {sky, sunDome, sunDisk, stars})
    {
        if (Material* material = materialOf(renderable))
            material->setCustomValue(0, u);
    }

    const RampPosition position = rampPosition(mSunAmbientColors.size(), u);
    if (Material* material = materialOf(ground))
    {
        const Vector3f groundColor = rampColor(mSkyColors, position);
        material->setDiffuseColorRGB(groundColor.x, groundColor.y, groundColor.z);
    }

    const float season = (std::sin(float(day) / 365.25f * kPi) * 0.2f + 0.8f) * 0.9f;
    Vector3f ambient = rampColor(mSunAmbientColors, position) * season * 1.5f;
    const float mean = (ambient.x + ambient.y + ambient.z) / 3.0f;
    if (mean < 0.1f)
        ambient += Vector3f(0.1f - mean);
    const float ambientLength = ambient.length();
    if (ambientLength < 1e-5f)
        ambient = Vector3f(0.4f);
    else if (ambientLength < 0.4f)
        ambient *= 0.4f / ambientLength;
    mScene->setAmbientColor(ambient);

    if (stars)
    {
        const math::Quaternion latitudeRotation = math::Quaternion::fromAxisAngle(
            Vector3f(0.0f, -1.0f, 0.0f), kHalfPi - mLatitude * kPi / 180.0f);
        const math::Quaternion hourRotation =
            math::Quaternion::fromAxisAngle(Vector3f(0.0f, 0.0f, 1.0f), kHalfPi - skyHourAngle);
        stars->setMatrix(rotationOnly(planRotation * latitudeRotation * hourRotation).toMatrix());
    }

    const math::Quaternion azimuthRotation =
        math::Quaternion::fromAxisAngle(Vector3f(0.0f, 0.0f, 1.0f), kHalfPi - sun.azimuth);
    const math::Quaternion altitudeRotation =
        math::Quaternion::fromAxisAngle(Vector3f(0.0f, 1.0f, 0.0f), kHalfPi - sun.altitude);
    const math::Transform3 sunRotation = rotationOnly(planRotation * azimuthRotation * altitudeRotation);
    if (sunDome)
        sunDome->setMatrix(sunRotation.toMatrix());

    // The disk 10 units out along the turned z axis, larger as the sun sinks.
    const float diskScale = 1.0f + 2.0f * u * u;
    const math::Transform3 disk =
        sunRotation * math::Transform3(Vector3f(0.0f, 0.0f, 10.0f), math::Quaternion::IDENTITY, Vector3f(1.0f)) *
        math::Transform3(Vector3f(0.0f), math::Quaternion::IDENTITY, Vector3f(diskScale));
    if (sunDisk)
        sunDisk->setMatrix(disk.toMatrix());

    // The sun light stands on the same line, looking at the scene centre.
    const float diskDistance = disk.position.length();
    const Vector3f direction = diskDistance > math::LENGTH_THRESHOLD ? disk.position / diskDistance : Vector3f(0.0f);
    mSunNode->lookAt(mSceneCenter + direction * mSunDistance, mSceneCenter, Vector3f(0.0f, 1.0f, 0.0f));

    Light* light = mScene->getSunLight();
    if (!light)
        return;
    // The up component of the sun node's z axis: the sine of the elevation.
    const math::Quaternion worldRotation = mSunNode->worldTransform.get().rotation;
    const float elevation = 1.0f - 2.0f * (worldRotation.x * worldRotation.x + worldRotation.y * worldRotation.y);
    light->mIntensity = std::clamp(elevation, 0.0f, 1.0f);
    const float grey = std::max(std::max(elevation, 0.0f) * season, 0.15f);
    light->mColor = Vector3f(grey);
    light->setShadowIntensity(0.15f * std::clamp((elevation - 0.1f) * 10.0f, 0.0f, 1.0f));
}
} // namespace engine3D
