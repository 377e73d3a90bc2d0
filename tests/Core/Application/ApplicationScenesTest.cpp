/*
 * Checks how an application passes its settings on to its registered scenes, and how it reacts to
 * news from the online database. The scenes write each value they receive into one shared journal,
 * so a single comparison covers both the values and the order of delivery. Catalogue rebuilds are
 * read from the environment's trace instead, where a manager leaves a "-" entry when it goes and a
 * "+" entry when it comes.
 */
#include "ApplicationFixture.h"
#include "FakeManagers.h"

#include "Core/Application/OnlineDatabase.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/Settings/Settings.h"
#include "Engine3D/ShadowMapPool.h"

#include <gtest/gtest.h>

#include <algorithm>

using apptest::ApplicationEnvironment;
using apptest::RecordingScene;
using apptest::StartedApplication;
using core::Application;

TEST(ApplicationScenes, SceneAddedBeforeTheSettingsGetsNothing)
{
    ApplicationEnvironment environment;
    Application application;
    std::vector<std::string> journal;
    RecordingScene scene("s", journal);
    // Registration works without settings: the scene is listed at once, but there is no value to
    // hand over, so its journal stays empty.
    application.addScene(&scene);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(application.scenes(), std::vector<engine3D::Scene*>{&scene});
    application.removeScene(&scene);
    EXPECT_TRUE(application.scenes().empty());
}

TEST(ApplicationScenes, SettingsReachEveryScene)
{
    StartedApplication started;
    Application& application = *started.application;
    core::Settings& settings = *application.settings();
    std::vector<std::string> journal;
    RecordingScene first("1", journal);
    RecordingScene second("2", journal);
    RecordingScene third("3", journal);

    // The expected texts come from the current settings, so the test does not depend on particular
    // defaults. Flags go through int because the journal shows them as 0 or 1.
    const std::string scattering = std::to_string(int(settings.getLightScattering()));
    const std::string sao = std::to_string(int(settings.getSSAO()));
    const std::string msaa = std::to_string(settings.getNbMSAASamples());
    application.addScene(&first);
    EXPECT_EQ(journal, (std::vector<std::string>{"1 scattering " + scattering, "1 sao " + sao, "1 msaa " + msaa}));
    EXPECT_EQ(engine3D::ShadowMapPool::instance().getShadowMapCount(), settings.getMaxShadows());

    // A second scene takes the settings, and the first gets them again.
    journal.clear();
    // Delivery runs setting by setting, not scene by scene: both scenes get scattering before
    // either gets sao.
    application.addScene(&second);
    EXPECT_EQ(journal, (std::vector<std::string>{"1 scattering " + scattering, "2 scattering " + scattering,
                                                 "1 sao " + sao, "2 sao " + sao, "1 msaa " + msaa,
                                                 "2 msaa " + msaa}));
    application.addScene(&third);

    // Each forwarder reaches every scene in registration order.
    const struct
    {
        // The expected texts are computed while the table is built, before any change runs. They
        // stay right because each row alters a different setting: if scattering is 1 now, its row
        // expects 0, and no other row flips it first.
        std::function<void()> change;
        std::vector<std::string> received;
    } cases[] = {
        {[&] { settings.setLightScattering(!settings.getLightScattering()); },
         {"1 scattering " + std::to_string(int(!settings.getLightScattering())),
          "2 scattering " + std::to_string(int(!settings.getLightScattering())),
          "3 scattering " + std::to_string(int(!settings.getLightScattering()))}},
        {[&] { settings.setSSAO(!settings.getSSAO()); },
         {"1 sao " + std::to_string(int(!settings.getSSAO())), "2 sao " + std::to_string(int(!settings.getSSAO())),
          "3 sao " + std::to_string(int(!settings.getSSAO()))}},
        {[&] { settings.setNbMSAASamples(4); }, {"1 msaa 4", "2 msaa 4", "3 msaa 4"}},
    };
    for (const auto& c : cases)
    {
        journal.clear();
        c.change();
        EXPECT_EQ(journal, c.received) << (c.received.empty() ? "" : c.received.front());
    }
    // The shadow limit goes to the shared pool, not to the scenes.
    settings.setMaxShadows(3);
    EXPECT_EQ(engine3D::ShadowMapPool::instance().getShadowMapCount(), 3);

    // Removing the middle one keeps the others in order.
    application.removeScene(&second);
    EXPECT_EQ(application.scenes(), (std::vector<engine3D::Scene*>{&first, &third}));
    journal.clear();
    settings.setNbMSAASamples(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"1 msaa 2", "3 msaa 2"}));
    // The scenes are declared after the application and so destroyed before it; removing them
    // keeps it from holding dead pointers.
    application.removeScene(&first);
    application.removeScene(&third);
}

TEST(ApplicationScenes, OnlineDatabaseRebuildsTheCatalogueOnlyWhenItChanged)
{
    StartedApplication started;
    started.buildEngine();
    Application& application = *started.application;
    core::OnlineDatabase& online = *application.onlineDatabase();
    EXPECT_TRUE(online.hasListener(&application));
    EXPECT_FALSE(online.isAvailable());

    std::vector<std::string>& trace = started.environment.trace;
    // Drops the entries left by building the engine, so that only the two calls below can add any.
    trace.clear();
    application.onlineDatabaseChanged(true);
    EXPECT_TRUE(trace.empty());
    // False replaces the catalogue, true leaves it alone. The old manager goes before the new one
    // arrives.
    application.onlineDatabaseChanged(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"-DatabaseManager", "+DatabaseManager"}));
    // Both ways of reaching the manager must lead to the new one, which must already be filled.
    EXPECT_EQ(core::DatabaseManager::instance(), application.databaseManager());
    EXPECT_FALSE(application.databaseManager()->objects().empty());

    online.deleteLocalDatabase();
    EXPECT_EQ(started.environment.countLogged(
                  eLogLevelInfo, "OnlineDatabase::deleteLocalDatabase() -> define ONLINE_DATABASE is not defined"),
              1);
}
