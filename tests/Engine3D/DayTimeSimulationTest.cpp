/*
 * Runs a day-time simulation against a fake scene and a fake sky dome and checks where the sun
 * light, the dome pieces and the colours end up for given times, days and places. The colour ramps
 * go into a temporary resource folder first, because the simulation loads them in its constructor;
 * attaching a scene then updates the sky at once. Expected directions start from the simulation's
 * own computeSunPosition, so what is checked is the use made of a sun position. The scene's
 * ambientColorCount serves as the count of sky updates. Simulation names the tested class, since
 * the fixture bears the same name.
 */
#include "Engine3D/DayTimeSimulation.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Expectations.h"
#include "FakeDayTimeScene.h"
#include "FakeSkyDome.h"
#include "LogCapture.h"
#include "Math/Matrix4.h"
#include "Platform/ResourceLocator.h"
#include "PlatformTestSupport.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Simulation = engine3D::DayTimeSimulation;
using testing_support::LogCapture;
using Vector3f = math::Vector3<float>;

namespace
{
// A ramp image: its rows from the top, each a list of 8-bit colours.
using RampRows = std::vector<std::vector<QColor>>;

// Three entries put the middle one exactly at the horizon: highest sun at the left, lowest at the
// right.
const RampRows kDefaultRamp = {{QColor(250, 250, 255), QColor(200, 150, 100), QColor(20, 20, 40)}};

// The world direction of a sun at (azimuth from north through east,
// altitude), with x east, y north and z up, turned with the plan.
Vector3f sunDirection(const Simulation::SunPosition& sun, float planDegrees)
{
    const double x = std::cos(double(sun.altitude)) * std::sin(double(sun.azimuth));
    const double y = std::cos(double(sun.altitude)) * std::cos(double(sun.azimuth));
    // The minus sign makes a positive plan angle turn the sun clockwise seen from above: a sun due
    // east, (1, 0), with a plan of 90 degrees comes out at (0, -1).
    const double turn = -double(planDegrees) * M_PI / 180.0;
    return Vector3f(float(x * std::cos(turn) - y * std::sin(turn)), float(x * std::sin(turn) + y * std::cos(turn)),
                    std::sin(sun.altitude));
}

// Maps the altitude to the value the sky materials receive: 0 with the sun at the zenith, 0.5 at
// the horizon and 1 straight below.
float sunHeightFactor(const Simulation::SunPosition& sun)
{
    return float(1.0 - (double(sun.altitude) + M_PI / 2.0) / M_PI);
}

// Columns 0 to 2 are the matrix's axes, scale included, and column 3 is its translation; the
// bottom row is left out.
Vector3f column(const math::Matrix4& m, size_t c)
{
    return Vector3f(m.at(0, c), m.at(1, c), m.at(2, c));
}

// Scales 8-bit channels to the range 0 to 1, so 153 becomes 0.6. Some tests compare the result
// exactly, so the division has to stay the same as the one behind the loaded ramps.
Vector3f colorOf(const QColor& color)
{
    return Vector3f(color.red() / 255.0f, color.green() / 255.0f, color.blue() / 255.0f);
}

Vector3f diffuseOf(const engine3D::Material* material)
{
    return Vector3f(material->getDiffuseColor());
}

// The time of the morning at which the sun crosses the horizon.
float sunriseTime(int32_t day, float latitude, float longitude)
{
    // Bisection between midnight and noon. It needs the sun below the horizon at the first and
    // above it at the second, which rules out polar day and polar night.
    float below = 0.0f;
    float above = 43200.0f;
    // Sixty halvings of 43200 s go far beyond float precision. Once the two ends are neighbouring
    // floats, the middle rounds to one of them and the remaining rounds change nothing.
    for (int step = 0; step < 60; ++step)
    {
        const float middle = (below + above) / 2.0f;
        if (Simulation::computeSunPosition(day, middle, latitude, longitude).altitude < 0.0f)
            below = middle;
        else
            above = middle;
    }
    // The upper end is returned, so the sun is at or just above the horizon, not below it.
    return above;
}
} // namespace

// A simulation over ramps written under the test's resource root, driving a
// fake sky dome in a fake scene; the application's edition mode and listener
// are the fixture's.
class DayTimeSimulation : public ::testing::Test
{
protected:
    // The locator takes its paths from the folder, so the folder has to stay declared ahead of it:
    // members are constructed in the order of their declaration.
    DayTimeSimulation() : locator(folder.path(), folder / "user", folder / "backup") {}

    // Saved as PNG data under the ramp's name (the loader goes by content).
    void writeRamp(const char* name, const RampRows& rows, bool alpha = false)
    {
        const std::string path = folder / name;
        // The ramp names contain a subfolder, and saving an image does not create one.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The first row sets the width. Every row has to be as long, since a new QImage holds
        // uninitialised pixels and only the listed ones are set.
        QImage image(int(rows.front().size()), int(rows.size()),
                     alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        for (size_t y = 0; y < rows.size(); ++y)
        {
            for (size_t x = 0; x < rows[y].size(); ++x)
                image.setPixelColor(int(x), int(y), rows[y][x]);
        }
        // A failed save ends this helper only; the calling test goes on and then fails on the
        // missing ramp as well.
        ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    }
    void writeRamps(const RampRows& sky = kDefaultRamp, const RampRows& sun = kDefaultRamp)
    {
        writeRamp(Simulation::kSkyColorsImage, sky);
        writeRamp(Simulation::kSunAmbientColorsImage, sun);
    }

    // Builds the simulation from the ramps that are on disk at this moment, so they have to be
    // written, or deliberately left out, before the call. A second call replaces the simulation
    // and the dome pointer; references from the first call are then dangling.
    Simulation& make(bool withCallbacks = true)
    {
        auto skyDome = std::make_unique<FakeSkyDome>();
        // Kept as a plain pointer before ownership moves into the simulation. It is valid only as
        // long as that simulation lives.
        dome = skyDome.get();
        simulation = std::make_unique<Simulation>(std::move(skyDome));
        if (withCallbacks)
        {
            // Goes through the observable property, so that a binding which reads the time of day
            // also records the edition mode as a source.
            simulation->setEditionModeSource([this] { return editionMode.get(); });
            simulation->setDayTimeChangedCallback([this](float seconds) { notified.push_back(seconds); });
        }
        return *simulation;
    }
    // The callbacks are installed before the scene is set, because attaching already updates the
    // sky and so needs the time of day.
    Simulation& attached()
    {
        Simulation& made = make();
        made.setScene(&scene);
        return made;
    }

    // The sun light's world z axis, which points from the scene to the sun.
    Vector3f lightAxis()
    {
        // Rotates the unit z axis by the light's world rotation; the light's distance and the
        // scene's centre play no part in it.
        return scene.sun.worldTransform.get().rotation.rotate(Vector3f(0.0f, 0.0f, 1.0f));
    }

    testsupport::TemporaryFolder folder;
    platform::ResourceLocator locator;
    FakeDayTimeScene scene;
    // Does nothing, but the property type below wants a slot to call, and it has to be declared
    // before it is named there.
    void emptySlot() {}
    // Observable, as the application's is.
    utilities::BasicProperty<int32_t, DayTimeSimulation, &DayTimeSimulation::emptySlot> editionMode{this, 1};
    // Every time reported to the day-time listener, in order; tests clear it or count its entries.
    std::vector<float> notified;
    FakeSkyDome* dome = nullptr;
    // Last, so that it goes before the scene it is attached to.
    std::unique_ptr<Simulation> simulation;
};

TEST_F(DayTimeSimulation, AddTimeWrapsTheDayAndCountsWholeDays)
{
    writeRamps();
    // The time advances by seconds times speed. From 86000 s, 900 s more make 86900, which is 500
    // s into the next day. The day runs from 0 to 365, so day 365 is followed by day 0.
    const struct
    {
        float time;
        int32_t day;
        float seconds;
        float speed;
        float expectedTime;
        int32_t expectedDay;
    } cases[] = {
        {86000.0f, 10, 1.0f, 900.0f, 500.0f, 11},
        {86000.0f, 365, 1.0f, 900.0f, 500.0f, 0},
        {50.0f, 10, -100.0f, 1.0f, 86350.0f, 10},
        {43200.0f, 10, 5.0f, 0.0f, 43200.0f, 10},
        // A 100 s frame stall at speed 5,760: 576,000 s, six days and more.
        {43200.0f, 10, 100.0f, 5760.0f, 14400.0f, 17},
        {43200.0f, 362, 100.0f, 5760.0f, 14400.0f, 3},
        // Far back: the time lands inside the day, the day stays.
        {50.0f, 10, -100000.0f, 1.0f, 72850.0f, 10},
    };
    // One simulation serves all the cases, so each of them sets time, day and speed anew.
    Simulation& simulation = attached();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.time << " s on day " << c.day << " + " << c.seconds << " s x "
                                        << c.speed);
        simulation.mTimeOfDay.set(c.time);
        simulation.mDayOfYear.set(c.day);
        simulation.mSpeed = c.speed;
        // Cleared for each case, so that the comparison below proves exactly one notification per
        // call, even when the speed is 0 or several midnights are crossed. For the long stall,
        // 43200 + 576000 = 619200 s, which is seven whole days and 14400 s.
        notified.clear();
        const int skyUpdates = scene.ambientColorCount;

        simulation.addTime(c.seconds);

        EXPECT_FLOAT_EQ(simulation.mTimeOfDay.get(), c.expectedTime);
        EXPECT_EQ(simulation.mDayOfYear.get(), c.expectedDay);
        EXPECT_EQ(notified, std::vector<float>{c.expectedTime});
        EXPECT_EQ(scene.ambientColorCount, skyUpdates + 1);
    }
}

TEST_F(DayTimeSimulation, PausedTimeStandsStill)
{
    // The values expected below are the defaults of a new simulation: noon on day 91, at a speed
    // of 900.
    writeRamps();
    Simulation& simulation = attached();
    const math::Transform3 before = scene.sun.worldTransform.get();
    simulation.mPaused.set(true);
    const int skyUpdates = scene.ambientColorCount;

    // The pause is tested through updateTime, the call made for elapsed time. While paused it
    // leaves time, day, listener and sky alone.
    simulation.updateTime(10.0f);
    EXPECT_FLOAT_EQ(simulation.getTimeOfDay(), 43200.0f);
    EXPECT_EQ(simulation.mDayOfYear.get(), 91);
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(scene.ambientColorCount, skyUpdates);
    EXPECT_EQ(scene.sun.worldTransform.get(), before);

    simulation.mPaused.set(false);
    // Ten seconds at speed 900 are 9000 s. The 10 s spent in the pause are not made up for.
    simulation.updateTime(10.0f);
    EXPECT_FLOAT_EQ(simulation.getTimeOfDay(), 43200.0f + 9000.0f);
    EXPECT_EQ(notified.size(), 1u);
}

TEST_F(DayTimeSimulation, SunLightStandsWhereTheSunIs)
{
    writeRamps();
    // Both hemispheres, longitudes either side of zero and plan angles that are negative or beyond
    // 180 degrees, so that a wrong sign or a missing turn shows.
    const struct
    {
        float time;
        int32_t day;
        float latitude;
        float longitude;
        float planDegrees;
    } cases[] = {
        {43200.0f, 91, 45.0f, 0.0f, 0.0f},
        {30000.0f, 172, 48.85197f, 2.425938f, 30.0f},
        {61000.0f, 300, -33.9f, 18.4f, -90.0f},
        {20000.0f, 10, 60.0f, -120.0f, 200.0f},
    };
    Simulation& simulation = attached();
    // Off the origin, so that the light's position shows whether the centre is added. The dome
    // pieces are expected around their own origin instead.
    simulation.mSceneCenter = Vector3f(5.0f, -3.0f, 2.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " at " << c.time << " s, plan " << c.planDegrees);
        simulation.mTimeOfDay.set(c.time);
        simulation.mDayOfYear.set(c.day);
        simulation.mLatitude = c.latitude;
        simulation.mLongitude = c.longitude;
        // Comes last, because it is the call that brings the sky up to date with the time, day and
        // coordinates set above.
        simulation.setPlanOrientation(c.planDegrees);

        const Simulation::SunPosition sun =
            Simulation::computeSunPosition(c.day, c.time, c.latitude, c.longitude);
        const Vector3f direction = sunDirection(sun, c.planDegrees);
        expectNear(lightAxis(), direction, 1e-5f);
        // The light stands 1000 units out, which magnifies an error in the direction a
        // thousandfold; hence the tolerance of 1e-2 against 1e-5 for the axis.
        expectNear(scene.sun.worldTransform.get().position, simulation.mSceneCenter + direction * 1000.0f, 1e-2f);

        // The disk 10 units out on the same line, larger as the sun sinks.
        const math::Matrix4& disk = dome->getSunDisk()->getMatrix();
        const float u = sunHeightFactor(sun);
        expectNear(column(disk, 3), direction * 10.0f, 1e-4f);
        // All three axes have the same length, so the disk is scaled evenly: 1 at the zenith, 1.5
        // at the horizon where u is 0.5, and 3 straight below.
        for (size_t axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(column(disk, axis).length(), 1.0f + 2.0f * u * u, 1e-5f);
        // The sun dome turns the same way, unscaled.
        expectNear(column(dome->getSunDome()->getMatrix(), 2), direction, 1e-5f);
        // The star sphere's pole stands at the latitude's height.
        EXPECT_NEAR(column(dome->getStars()->getMatrix(), 2).z, std::sin(c.latitude * float(M_PI) / 180.0f), 1e-5f);

        // Four materials receive the height factor in custom value 0. The ground's stays at 0, as
        // it takes its shade through the diffuse colour.
        for (FakeSkyDome::EPiece piece : {FakeSkyDome::eSky, FakeSkyDome::eSunDome, FakeSkyDome::eSunDisk,
                                          FakeSkyDome::eStars})
            EXPECT_NEAR(dome->material(piece)->getCustomValue(0), u, 1e-6f) << "piece " << piece;
        EXPECT_EQ(dome->material(FakeSkyDome::eGround)->getCustomValue(0), 0.0f);
        // Sky and ground are not turned by the sun or the plan, so their matrices stay the
        // identity bit for bit.
        EXPECT_TRUE(sameBits(dome->getSky()->getMatrix(), math::Matrix4::IDENTITY));
        EXPECT_TRUE(sameBits(dome->getGround()->getMatrix(), math::Matrix4::IDENTITY));
    }
}

TEST_F(DayTimeSimulation, SunLightStrengthFollowsItsHeight)
{
    writeRamps();
    Simulation& simulation = attached();

    // Midnight at 45 degrees north in April: below the horizon.
    simulation.mTimeOfDay.set(0.0f);
    // Setting the time alone is not relied upon to move the sun; updateSky applies it.
    simulation.updateSky();
    EXPECT_EQ(scene.sun.mIntensity, 0.0f);
    EXPECT_EQ(scene.sun.getShadowIntensity(), 0.0f);
    // The light's colour keeps a floor of 0.15 at night, though its intensity is 0. The tolerance
    // of 0 asks for exactly that value.
    expectNear(scene.sun.mColor, Vector3f(0.15f), 0.0f);

    // Noon: the intensity is the sine of the sun's height, shadows at full strength.
    simulation.mTimeOfDay.set(43200.0f);
    simulation.updateSky();
    const Simulation::SunPosition noon = Simulation::computeSunPosition(91, 43200.0f, 45.0f, 0.0f);
    EXPECT_NEAR(scene.sun.mIntensity, std::sin(noon.altitude), 1e-5f);
    EXPECT_NEAR(scene.sun.getShadowIntensity(), 0.15f, 1e-6f);
    EXPECT_GT(scene.sun.mColor.x, 0.15f);
}

TEST_F(DayTimeSimulation, PrintingIn3DShowsTheNoonSun)
{
    writeRamps();
    Simulation& simulation = attached();
    simulation.mTimeOfDay.set(10000.0f);

    editionMode.set(Simulation::kEditionModePrint3D);
    // The noon of 43200 s is put in place of the time when it is read; the stored 10000 s are
    // untouched, as checked below, and return with the edition mode.
    EXPECT_EQ(simulation.getTimeOfDay(), 43200.0f);
    simulation.updateSky();
    const Simulation::SunPosition noon = Simulation::computeSunPosition(91, 43200.0f, 45.0f, 0.0f);
    expectNear(lightAxis(), sunDirection(noon, 0.0f), 1e-5f);
    EXPECT_EQ(simulation.mTimeOfDay.get(), 10000.0f);

    editionMode.set(1);
    EXPECT_EQ(simulation.getTimeOfDay(), 10000.0f);
}

// A binding that reads the time of day follows both the edition mode and the
// stored time.
struct TimeOfDayReader
{
    void emptySlot() {}
    float binding() { return simulation->getTimeOfDay(); }

    // Declared before the property, so that aggregate initialisation sets the pointer before the
    // property whose binding reads through it.
    Simulation* simulation;
    utilities::Property<float, TimeOfDayReader, &TimeOfDayReader::binding, &TimeOfDayReader::emptySlot> timeOfDay{
        this};
};

TEST_F(DayTimeSimulation, ReadingTheTimeOfDayRecordsBothSources)
{
    writeRamps();
    Simulation& simulation = make();
    simulation.mTimeOfDay.set(10000.0f);
    TimeOfDayReader reader{&simulation};

    // The first read happens in the printing mode, where the stored time does not affect the
    // result. A reader that missed a source would keep an old value in one of the two reads after
    // it, 43200 or 10000.
    editionMode.set(Simulation::kEditionModePrint3D);
    EXPECT_EQ(reader.timeOfDay.get(), 43200.0f);
    editionMode.set(1);
    EXPECT_EQ(reader.timeOfDay.get(), 10000.0f);
    simulation.mTimeOfDay.set(20000.0f);
    EXPECT_EQ(reader.timeOfDay.get(), 20000.0f);
}

TEST_F(DayTimeSimulation, HorizonReadsTheMiddleOfTheRamps)
{
    // Neighbouring entries differ strongly, so that reading beside the middle one is noticed, and
    // the two ramps differ so that a mix-up is too.
    const RampRows sky = {{QColor(255, 0, 0), QColor(0, 128, 255), QColor(0, 0, 0)}};
    const RampRows sun = {{QColor(255, 255, 255), QColor(153, 102, 51), QColor(0, 0, 0)}};
    writeRamps(sky, sun);
    Simulation& simulation = attached();
    simulation.mTimeOfDay.set(sunriseTime(91, 45.0f, 0.0f));
    simulation.updateSky();

    EXPECT_NEAR(dome->material(FakeSkyDome::eSky)->getCustomValue(0), 0.5f, 1e-4f);
    expectNear(diffuseOf(dome->material(FakeSkyDome::eGround)), colorOf(sky[0][1]), 1e-3f);
    // The factor depends on the day: for day 91 the sine is about 0.705, which gives 0.941 and,
    // times 0.9, about 0.847. With the further 1.5, the red of 0.6 becomes about 0.762. The
    // smallest channel, 0.2, ends at about 0.254 and so stays above the ambient floor of 0.2309.
    const float season = (std::sin(91.0f / 365.25f * float(M_PI)) * 0.2f + 0.8f) * 0.9f;
    expectNear(scene.ambientColor, colorOf(sun[0][1]) * season * 1.5f, 1e-3f);
}

TEST_F(DayTimeSimulation, AmbientLightNeverFallsBelowAFloor)
{
    const RampRows black = {{QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)}};
    writeRamps(black, black);
    Simulation& simulation = attached();
    // Midnight, early morning, noon and evening, so the floor is met with the sun low, high and
    // below the horizon.
    for (float time : {0.0f, 21000.0f, 43200.0f, 64000.0f})
    {
        SCOPED_TRACE(time);
        simulation.mTimeOfDay.set(time);
        simulation.updateSky();
        expectNear(scene.ambientColor, Vector3f(0.2309f), 1e-4f);
        // The floor holds for the ambient light alone; the ground keeps the ramp's pure black.
        expectNear(diffuseOf(dome->material(FakeSkyDome::eGround)), Vector3f(0.0f), 0.0f);
    }
}

TEST_F(DayTimeSimulation, RampsAreTheImagesTopRows)
{
    // Five distinct colours, so a shifted, swapped or reversed entry shows. The lower rows hold
    // other colours and would lengthen the ramp if they were read.
    const QColor a(10, 20, 30), b(40, 50, 60), c(70, 80, 90), d(100, 110, 120), e(1, 2, 3);
    // An alpha channel makes four bytes a pixel instead of three, and the colours have to come out
    // the same.
    for (bool alpha : {false, true})
    {
        SCOPED_TRACE(alpha);
        writeRamp(Simulation::kSkyColorsImage, {{a, b, c, d, e}, {e, e, e, e, e}}, alpha);
        writeRamp(Simulation::kSunAmbientColorsImage, {{e, d, c}, {a, a, a}, {b, b, b}}, alpha);
        Simulation& simulation = make();
        const std::vector<Vector3f> sky = {colorOf(a), colorOf(b), colorOf(c), colorOf(d), colorOf(e)};
        const std::vector<Vector3f> sun = {colorOf(e), colorOf(d), colorOf(c)};
        EXPECT_EQ(simulation.mSkyColors, sky);
        EXPECT_EQ(simulation.mSunAmbientColors, sun);
    }
}

// Ramps that are missing, one entry wide or narrower than the other are read
// without going past their ends: what is missing reads as black, each faulty
// image is named once at load, and the sky still follows the sun.
TEST_F(DayTimeSimulation, FaultyRampsReadAsBlackAndAreNamedOnce)
{
    const QColor grey(128, 128, 128);
    const RampRows wide = {{grey, grey, grey, grey, grey}};
    const RampRows narrow = {{grey, grey}};
    const RampRows single = {{grey}};
    // A null ramp means that no file is written. Two ramps of one entry each count as sound, since
    // neither is narrower than the other.
    const struct
    {
        const char* name;
        const RampRows* sky;
        const RampRows* sun;
        int skyErrors;
        int sunErrors;
        bool blackGround;
        bool blackAmbient;
    } cases[] = {
        {"both missing", nullptr, nullptr, 1, 1, true, true},
        {"sky missing", nullptr, &wide, 1, 0, true, false},
        {"sun missing", &wide, nullptr, 0, 1, false, true},
        {"sky narrower", &narrow, &wide, 1, 0, true, false},
        {"one entry each", &single, &single, 0, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the files of the case before, which would otherwise stand in for a missing ramp.
        std::filesystem::remove_all(folder / "3D");
        if (c.sky)
            writeRamp(Simulation::kSkyColorsImage, *c.sky);
        if (c.sun)
            writeRamp(Simulation::kSunAmbientColorsImage, *c.sun);
        // Capturing starts before the simulation is built, because the faults are reported while
        // it loads the ramps.
        LogCapture capture;
        Simulation& simulation = make();
        EXPECT_EQ(capture.count(eLogLevelError, "clear_sky_base.webp"), c.skyErrors);
        EXPECT_EQ(capture.count(eLogLevelError, "sun_ambient_colors.webp"), c.sunErrors);
        // The total equals the two counts, so loading reports nothing else.
        EXPECT_EQ(capture.problems(), c.skyErrors + c.sunErrors);

        simulation.setScene(&scene);
        // Evening and night: the far end of a narrow sky ramp is read.
        for (float time : {64000.0f, 0.0f})
        {
            simulation.mTimeOfDay.set(time);
            const int skyUpdates = scene.ambientColorCount;
            simulation.updateSky();
            EXPECT_EQ(scene.ambientColorCount, skyUpdates + 1);
            EXPECT_NE(dome->material(FakeSkyDome::eSky)->getCustomValue(0), 0.0f);
        }
        // The last time was midnight, with u above 0.5. Over the five entries of the wide ramp
        // that is beyond entry 2, while the narrow sky ramp ends at entry 1; so its ground is
        // black though both of its entries are grey.
        const Vector3f ground = diffuseOf(dome->material(FakeSkyDome::eGround));
        if (c.blackGround)
            expectNear(ground, Vector3f(0.0f), 0.0f);
        else
            expectNear(ground, colorOf(grey), 1e-6f);
        if (c.blackAmbient)
            expectNear(scene.ambientColor, Vector3f(0.2309f), 1e-4f);
        // Detached before the next case builds a new simulation for the same scene.
        simulation.setScene(nullptr);
    }
}

TEST_F(DayTimeSimulation, AttachingHangsDomeSunAndLightUnderTheScene)
{
    writeRamps();
    Simulation& simulation = make();
    engine3D::SceneNode* domeNode = simulation.getDomeNode();
    engine3D::SceneNode* sunNode = simulation.getSunNode();

    simulation.setScene(&scene);
    // Only the dome's node hangs directly under the root; the sun's node is a child of it, and the
    // light is attached to the latter.
    EXPECT_EQ(scene.root.children.get(), std::vector<engine3D::SceneNode*>{domeNode});
    EXPECT_EQ(domeNode->children.get(), std::vector<engine3D::SceneNode*>{sunNode});
    EXPECT_EQ(scene.sun.sceneNode.get(), sunNode);
    EXPECT_EQ(dome->sceneNode.get(), domeNode);
    EXPECT_EQ(dome->lastScene, &scene.scene);
    // The pieces share layer 0, and their order there is part of what is expected, from the sky
    // first to the sun disk last.
    EXPECT_EQ(rendertest::describe(scene.scene.layers),
              "0:SkyDome::Sky,SkyDome::Ground,SkyDome::Stars,SkyDome::SunDome,SkyDome::SunDisk");
    EXPECT_GT(scene.ambientColorCount, 0);

    simulation.setScene(nullptr);
    EXPECT_TRUE(scene.root.children.get().empty());
    // The nodes can still be read here: detaching unlinks them but does not destroy them.
    EXPECT_TRUE(domeNode->children.get().empty());
    EXPECT_EQ(domeNode->parent.get(), nullptr);
    EXPECT_EQ(scene.sun.sceneNode.get(), nullptr);
    EXPECT_EQ(dome->sceneNode.get(), nullptr);
    EXPECT_EQ(dome->lastScene, nullptr);
    EXPECT_EQ(rendertest::describe(scene.scene.layers), "");

    // Detached, changes place nothing.
    const int skyUpdates = scene.ambientColorCount;
    simulation.addTime(100.0f);
    EXPECT_EQ(scene.ambientColorCount, skyUpdates);
}

TEST_F(DayTimeSimulation, MovingToAnotherSceneLeavesTheFirst)
{
    writeRamps();
    // A local, so it is destroyed before the fixture's members, the simulation among them.
    FakeDayTimeScene other;
    Simulation& simulation = attached();
    simulation.setScene(&other);
    EXPECT_TRUE(scene.root.children.get().empty());
    EXPECT_EQ(scene.sun.sceneNode.get(), nullptr);
    EXPECT_EQ(other.root.children.get(), std::vector<engine3D::SceneNode*>{simulation.getDomeNode()});
    EXPECT_EQ(other.sun.sceneNode.get(), simulation.getSunNode());
    EXPECT_EQ(rendertest::describe(scene.scene.layers), "");
    EXPECT_EQ(dome->lastScene, &other.scene);
    // Needed because the other scene goes at the end of this test, while the simulation lives on
    // until the fixture is destroyed.
    simulation.setScene(nullptr);
}

// Destroyed while attached, the simulation takes its nodes out of the scene
// first: the root node would otherwise keep (and later delete again) a node
// that is already gone.
TEST_F(DayTimeSimulation, DestroyedWhileAttachedLeavesTheSceneWhole)
{
    writeRamps();
    attached();
    // Used before the reset only, like the dome pointer, because the simulation owns the dome.
    engine3D::Renderable* sky = dome->getSky();
    EXPECT_EQ(sky->getScene(), &scene.scene);

    simulation.reset();
    EXPECT_TRUE(scene.root.children.get().empty());
    EXPECT_EQ(scene.sun.sceneNode.get(), nullptr);
    EXPECT_EQ(rendertest::describe(scene.scene.layers), "");
}

TEST_F(DayTimeSimulation, NothingChangesWhileTheSceneUsesItsImpostorSun)
{
    writeRamps();
    Simulation& simulation = attached();
    // Set after attaching, so the sky has been placed once and there are real values to hold on
    // to.
    scene.useImpostorSun = true;
    const int skyUpdates = scene.ambientColorCount;
    const math::Transform3 light = scene.sun.worldTransform.get();
    const float intensity = scene.sun.mIntensity;
    const float u = dome->material(FakeSkyDome::eSky)->getCustomValue(0);
    // A copy, not a reference, or the comparison below would compare the matrix with itself.
    const math::Matrix4 disk = dome->getSunDisk()->getMatrix();

    simulation.addTime(10.0f);
    simulation.setPlanOrientation(45.0f);

    // The time itself still advances and is reported; only the sky and the light are left as they
    // were.
    EXPECT_EQ(notified.size(), 1u);
    EXPECT_EQ(scene.ambientColorCount, skyUpdates);
    EXPECT_EQ(scene.sun.worldTransform.get(), light);
    EXPECT_EQ(scene.sun.mIntensity, intensity);
    EXPECT_EQ(dome->material(FakeSkyDome::eSky)->getCustomValue(0), u);
    EXPECT_TRUE(sameBits(dome->getSunDisk()->getMatrix(), disk));

    // The first change once the real sun is back brings the sky up to date.
    scene.useImpostorSun = false;
    simulation.updateSky();
    EXPECT_EQ(scene.ambientColorCount, skyUpdates + 1);
    // The light moves now because the time has advanced by 9000 s and the plan has been turned by
    // 45 degrees in the meantime.
    EXPECT_NE(scene.sun.worldTransform.get(), light);
}

// A dome that could not be built whole (a piece or a material missing) is
// driven as far as it goes.
TEST_F(DayTimeSimulation, PartialSkyDomeIsDrivenAsFarAsItGoes)
{
    writeRamps();
    Simulation& simulation = make();
    // The pieces are taken away before the scene is set, so attaching and the first sky update
    // both meet the gaps.
    dome->pieces[FakeSkyDome::eSunDisk].reset();
    dome->pieces[FakeSkyDome::eGround]->setMaterial(nullptr);
    simulation.setScene(&scene);

    EXPECT_GT(dome->material(FakeSkyDome::eSky)->getCustomValue(0), 0.0f);
    EXPECT_GT(scene.ambientColorCount, 0);
    EXPECT_NEAR(scene.sun.mIntensity,
                std::sin(Simulation::computeSunPosition(91, 43200.0f, 45.0f, 0.0f).altitude), 1e-5f);
    simulation.setScene(nullptr);
}

TEST_F(DayTimeSimulation, WithoutTheApplicationsCallbacksTheStoredTimeServes)
{
    writeRamps();
    // Started before construction, so the total at the end covers the whole life of the
    // simulation.
    LogCapture capture;
    Simulation& simulation = make(false);
    simulation.setScene(&scene);
    simulation.mTimeOfDay.set(10000.0f);
    simulation.addTime(1.0f);
    // The second call shows that each missing callback is reported once, not at every use, and
    // that the time goes on: twice 900 s.
    simulation.addTime(1.0f);

    EXPECT_FLOAT_EQ(simulation.getTimeOfDay(), 10000.0f + 1800.0f);
    EXPECT_EQ(capture.count(eLogLevelError, "edition-mode"), 1);
    EXPECT_EQ(capture.count(eLogLevelError, "listener"), 1);
    EXPECT_EQ(capture.problems(), 2);
    simulation.setScene(nullptr);
}
