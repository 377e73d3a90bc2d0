/*
 * Checks which callbacks and file writes follow from changes to the settings, and how the renderer
 * string picks a quality preset. Journals are compared as a whole, so a missing, extra or
 * misplaced entry fails the test. Further tests cover trophies, listeners that go away while being
 * notified, and a low renderer that has to win over stored values.
 */
#include "CountingTrophies.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <functional>

using core::Settings;
using settingstest::RecordingListener;
using settingstest::SettingsFixture;
using Strings = std::vector<std::string>;

namespace
{
// Settings loaded from a missing file, so that saves write, with a recording
// listener registered and the journal emptied.
struct NotifiedSettings : SettingsFixture
{
    // Loading comes before addListener and the clear, so a test's journal holds nothing from the
    // start-up.
    NotifiedSettings()
    {
        settings->loadFile(path());
        settings->addListener(&listener);
        journal.clear();
    }
    // The listener member dies before settings does, so it is unregistered first; otherwise the
    // settings would keep a pointer to a dead object.
    ~NotifiedSettings() { settings->removeListener(&listener); }

    // The base is complete when make() runs, and it is destroyed after settings, so the captured
    // fixture is valid throughout.
    std::unique_ptr<Settings> settings = make();
    RecordingListener listener{journal};
};
} // namespace

TEST(SettingsNotifications, OneCallbackThenOneWritePerChange)
{
    struct Case
    {
        const char* name;
        std::function<void(Settings&)> set;
        Strings expected;
    };
    // The starting values are snap on, SSAO on and 8 samples, hence the silence of the first case.
    // "Foo" and "Bar" both end as AlderThemeMilli, so the second call changes nothing. Switching
    // off light scattering, SSAO and shadows reports graphicalQuality:0 after the third alone. The
    // low preset reports it twice: when its last source goes off and again at its end. Preset 1
    // reports its quality even when no value changes, without a write.
    const std::vector<Case> cases = {
        {"unchanged values", [](Settings& s) { s.setSnap(true); s.setSSAO(true); s.setNbMSAASamples(8); }, {}},
        {"a change", [](Settings& s) { s.setSnap(false); s.setSnap(false); }, {"snap:0", "write"}},
        {"fov", [](Settings& s) { s.setFov(72.9f); }, {"fov:72.9", "write"}},
        {"a skin without the family name", [](Settings& s) { s.setSkin("Foo"); s.setSkin("Bar"); },
         {"skin:AlderThemeMilli", "write"}},
        {"a skin of the family", [](Settings& s) { s.setSkin("AlderNight"); s.setSkin("AlderNight"); },
         {"skin:AlderNight", "write"}},
        {"the camera control is not written", [](Settings& s) { s.setCameraControl("Arrow"); },
         {"cameraControl:Arrow"}},
        {"maps, window and first launch are not written",
         [](Settings& s) {
             // RecordingListener has no line for these four setters, so the empty journal shows
             // that they cause no write.
             s.setObjectsNewStatus({{"sofa", true}});
             s.setCategoriesNewStatus({{"Portes", true}});
             s.setWindowX(5);
             s.setFirstLaunch(true);
         },
         {}},
        {"multi-selection goes to the tool, unwritten", [](Settings& s) { s.setMultiSelection(true); },
         {"multiSelection:1"}},
        {"gallery login as 0 or 1", [](Settings& s) { s.setGalleryUserLogged(true); s.setGalleryUserLogged(true); },
         {"galleryUserLogged:1", "write"}},
        {"the quality goes off with its last source",
         [](Settings& s) { s.setLightScattering(false); s.setSSAO(false); s.setMaxShadows(0); },
         {"lightScattering:0", "write", "ssao:0", "write", "maxShadows:0", "write", "graphicalQuality:0"}},
        {"the project to reopen is written",
         [](Settings& s) {
             s.setProjectIndexToLoadAtStart(2);
             s.setProjectPathToLoadAtStart("/p/a.cblk");
         },
         {"write", "write"}},
        {"the low preset",
         [](Settings& s) { s.applyQualityPreset(2, false); },
         {"lightScattering:0", "write", "ssao:0", "write", "maxShadows:0", "write", "graphicalQuality:0",
          "nbMSAASamples:2", "write", "graphicalQuality:0"}},
        {"the high preset with nothing to change", [](Settings& s) { s.applyQualityPreset(1, false); },
         {"graphicalQuality:1"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        NotifiedSettings fixture;
        test.set(*fixture.settings);
        EXPECT_EQ(fixture.journal, test.expected);
    }
    NotifiedSettings fixture;
    fixture.settings->setMultiSelection(true);
    EXPECT_TRUE(fixture.settings->getMultiSelection());
}

TEST(SettingsNotifications, MSAAUnavailableStoresZero)
{
    NotifiedSettings fixture;
    // make() has already run, but the service reads this flag when asked. The requested 8 equals
    // the starting value, yet 0 is stored, so a callback and a write are due.
    fixture.msaaAvailable = false;
    fixture.settings->setNbMSAASamples(8);
    EXPECT_EQ(fixture.settings->getNbMSAASamples(), 0);
    EXPECT_EQ(fixture.journal, (Strings{"nbMSAASamples:0", "write"}));
}

TEST(SettingsNotifications, TrophiesOfTheUsersChoices)
{
    NotifiedSettings fixture;
    settingstest::CountingTrophies counting;
    // Preset 1 matches the starting values, so the quality callback stands alone, while the true
    // argument marks a user's choice and earns the trophy.
    fixture.settings->applyQualityPreset(1, true);
    EXPECT_EQ(fixture.journal, (Strings{"graphicalQuality:1"}));
    EXPECT_EQ(counting.trophies.trophyCount("perfectionniste"), 1);

    fixture.journal.clear();
    fixture.settings->setCELShading(1, true);
    // The repeat changes nothing, so it must add no callback, write or trophy.
    fixture.settings->setCELShading(1, true);
    EXPECT_EQ(fixture.journal, (Strings{"CELShading:1", "write"}));
    EXPECT_EQ(counting.trophies.trophyCount("innovateur"), 1);

    fixture.settings->setCELShading(0, false);
    fixture.settings->applyQualityPreset(2, false);
    EXPECT_EQ(counting.trophies.trophyCount("innovateur"), 1) << "loading and the automatic preset count nothing";
    EXPECT_EQ(counting.trophies.trophyCount("perfectionniste"), 1);
}

// Listeners that remove themselves or others (and destroy them) while the
// settings notify.
TEST(SettingsNotifications, ListenersRemovedDuringANotification)
{
    // Records first and acts afterwards, so the entry is kept even when the action unregisters the
    // listener. With an empty action it just records.
    struct Remover : RecordingListener
    {
        using RecordingListener::RecordingListener;
        void onSnapChanged(Settings* settings, bool value) override
        {
            RecordingListener::onSnapChanged(settings, value);
            if (action)
                action(*settings);
        }
        std::function<void(Settings&)> action;
    };
    SettingsFixture fixture;
    std::unique_ptr<Settings> settings = fixture.make();
    Strings first;
    Strings second;
    Strings third;
    Remover one(first);
    auto two = std::make_unique<RecordingListener>(second);
    RecordingListener three(third);
    settings->addListener(&one);
    settings->addListener(two.get());
    // This gives the listener a second entry, and one removeListener call must drop both.
    settings->addListener(two.get());
    settings->addListener(&three);
    // Runs inside the first listener's callback, before the second has its turn. An entry left
    // behind after two.reset() would make the settings call a destroyed object.
    one.action = [&](Settings& s) {
        s.removeListener(two.get());
        two.reset();
        s.removeListener(&one);
    };
    settings->setSnap(false);
    settings->setSnap(true);
    EXPECT_EQ(first, (Strings{"snap:0"}));
    EXPECT_TRUE(second.empty()) << "both entries of the destroyed listener are gone";
    EXPECT_EQ(third, (Strings{"snap:0", "snap:1"}));
    settings->removeListener(&three);
    // The second removal finds nothing to remove and has to be harmless.
    settings->removeListener(&three);
}

TEST(SettingsGraphicsClass, RendererStrings)
{
    struct Case
    {
        const char* renderer;
        core::DevicePerformanceType type;
        bool lowPreset;
    };
    // Matching depends on case, as the first two strings show. LLVM named inside a Radeon string
    // is not enough for Low, whereas llvmpipe and softpipe are.
    const Case cases[] = {
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", core::DevicePerformanceType::Low, true},
        {"mesa intel(r) uhd graphics 620 (kbl gt2)", core::DevicePerformanceType::Medium, false},
        {"", core::DevicePerformanceType::Medium, false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", core::DevicePerformanceType::Medium, false},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", core::DevicePerformanceType::Low, true},
        {"softpipe", core::DevicePerformanceType::Low, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.renderer);
        NotifiedSettings fixture;
        fixture.settings->setRendererString(test.renderer);
        EXPECT_EQ(fixture.settings->computeGraphicsClass(), test.type);
        EXPECT_EQ(fixture.settings->getSSAO(), !test.lowPreset);
        EXPECT_EQ(fixture.settings->getLightScattering(), !test.lowPreset);
        // 8 is the pool maximum that make() takes from maxShadowMaps.
        EXPECT_EQ(fixture.settings->getMaxShadows(), test.lowPreset ? 0 : 8);
        EXPECT_EQ(fixture.settings->getNbMSAASamples(), test.lowPreset ? 2 : 8);
        EXPECT_EQ(fixture.settings->getGraphicalQuality(), test.lowPreset ? 0 : 1);
    }
    EXPECT_STREQ(Settings::devicePerformanceTypeName(core::DevicePerformanceType::Low), "Low");
    EXPECT_STREQ(Settings::devicePerformanceTypeName(core::DevicePerformanceType::Medium), "Medium");
}

// A low renderer keeps the low preset over the stored quality at every start.
TEST(SettingsGraphicsClass, LowRendererOverridesTheFile)
{
    SettingsFixture fixture;
    // The file asks for the high values, so the checks below hold only if the low preset replaces
    // them.
    fixture.writeFile(settingstest::requiredFields() + "ssao: true max_shadows: 8 nb_msaa_samples: 8");
    std::unique_ptr<Settings> settings = fixture.make();
    settings->setRendererString("llvmpipe (LLVM 15.0.6, 256 bits)");
    ASSERT_TRUE(settings->loadFile(fixture.path()));
    EXPECT_FALSE(settings->getSSAO());
    EXPECT_EQ(settings->getMaxShadows(), 0);
    EXPECT_EQ(settings->getNbMSAASamples(), 2);
}
