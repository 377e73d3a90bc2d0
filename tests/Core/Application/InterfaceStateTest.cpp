/*
 * Drives an application through its public calls and checks the interface state it reports back.
 * The first test follows that state to disk: one application changes it and shuts down, the file
 * is decoded, and later applications start from the same file. The other two stay in memory,
 * reading results from return values, from a log of listener calls and from the environment's
 * message log. Expected values depend on the calls before them, so the steps inside a test can't
 * be reordered.
 */
#include "ApplicationFixture.h"
#include "StateFileTools.h"

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using apptest::ApplicationEnvironment;
using apptest::StartedApplication;
using core::Application;

TEST(InterfaceState, DismissedChipsAreKeptWithTheFavourites)
{
    // Declared ahead of every Application here, so it is destroyed last; the three runs share its
    // backup folder and its trace.
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    const std::string file = environment.platform.backupPath() + "/application.data";
    // Counts over the whole trace, which is not cleared between steps, so the result is a running
    // total.
    const auto writes = [&environment] {
        return std::count(environment.trace.begin(), environment.trace.end(), ">application.data");
    };
    {
        Application application;
        application.start();
        const struct
        {
            const char* name;
            bool display;
            std::vector<std::string> chips;
            // Total after the step, not writes by the step: a repeated number means nothing was
            // written. Hiding "tutorial" twice stays at 1, as does showing "storeys" while it
            // isn't hidden. An empty name counts as a chip like the others.
            int writes;
        } steps[] = {
            {"tutorial", false, {"tutorial"}, 1},
            {"tutorial", false, {"tutorial"}, 1},
            {"storeys", true, {"tutorial"}, 1},
            {"storeys", false, {"tutorial", "storeys"}, 2},
            {"", false, {"tutorial", "storeys", ""}, 3},
            {"", true, {"tutorial", "storeys"}, 4},
            {"tutorial", true, {"storeys"}, 5},
            {"tutorial", true, {"storeys"}, 5},
        };
        for (const auto& step : steps)
        {
            application.displayChip(step.name, step.display);
            EXPECT_EQ(application.chipsToHide(), step.chips) << step.name << " " << step.display;
            EXPECT_EQ(writes(), step.writes) << step.name << " " << step.display;
        }
        application.addFavoriteMaterial("oak", 1.0f, 0.0f, 0.0f, -1.0f, -1.0f);
        application.shutdown();
    }
    // Both lists sit in one message, so saving one must carry the other. The red given as 1.0 is
    // stored as 255.
    EXPECT_EQ(statefiles::oneLine(statefiles::decodeFile("proto.core.ApplicationData", file)),
              "favorite_materials { id: \"oak\" overlayColor { x: 255 y: 0 z: 0 } overlayColorIndexes { x: -1 y: -1 } "
              "imported: false filePath: \"\" } chips_to_hide: \"storeys\"");
    {
        Application application;
        application.start();
        EXPECT_EQ(application.chipsToHide(), std::vector<std::string>{"storeys"});
        EXPECT_EQ(application.favoriteMaterials().size(), 1u);
        application.shutdown();
    }

    // A file from before the chips were kept: its favourites still load.
    statefiles::encodeFile("proto.core.ApplicationData",
                           "favorite_materials { id: \"pine\" overlayColor { x: 1 y: 2 z: 3 } "
                           "overlayColorIndexes { x: -1 y: -1 } imported: false filePath: \"\" }",
                           file);
    Application application;
    application.start();
    EXPECT_TRUE(application.chipsToHide().empty());
    // Stops the test on a wrong size, since the next check indexes the first element.
    ASSERT_EQ(application.favoriteMaterials().size(), 1u);
    EXPECT_EQ(application.favoriteMaterials()[0].id, "pine");
    EXPECT_TRUE(environment.platform.popups.empty());
    application.shutdown();
}

TEST(InterfaceState, ToolsBrowsersAndThePause)
{
    apptest::ListenedApplication listened;
    Application& application = *listened.application;
    application.setSelectedTool(4);
    application.setSelectedBrowser(3);
    // take() also empties the log; the later check for "" relies on it.
    EXPECT_EQ(listened.take(), "tool:4 3d:0 3d:3");

    // The pipette's colour only while it is the tool.
    listened.tools.pickedColor = {255.0f, 128.0f, 0.0f};
    EXPECT_EQ(application.lastPickedOverlayColorValue(), (std::array<float, 3>{-1.0f, -1.0f, -1.0f}));
    // The colour was set before the first check, so this state alone turns the -1 triple into the
    // picked colour.
    listened.tools.state = 7;
    EXPECT_EQ(application.lastPickedOverlayColorValue(), (std::array<float, 3>{255.0f, 128.0f, 0.0f}));

    // A paused frame update calls no listener.
    EXPECT_TRUE(application.switchPause());
    application.update(0.016f);
    EXPECT_EQ(listened.take(), "");
    // switchPause() returns the new state: true once paused, false once running again.
    EXPECT_FALSE(application.switchPause());
    application.update(0.016f);
    EXPECT_EQ(listened.take(), "a:update b:update");

    application.onFilePicked("/home/user/My plan.png");
    // An empty path is still passed to both listeners and logged.
    application.onFilePicked("");
    EXPECT_EQ(listened.take(), "a:pickFile:/home/user/My plan.png b:pickFile:/home/user/My plan.png a:pickFile: "
                               "b:pickFile:");
    EXPECT_EQ(listened.environment.countLogged(eLogLevelInfo, "picked file: /home/user/My plan.png"), 1);
    // Gives 1 although the longer message starts with the same text, so whole messages are
    // compared.
    EXPECT_EQ(listened.environment.countLogged(eLogLevelInfo, "picked file: "), 1);
}

TEST(InterfaceState, CentimetresOnTheScreenAndFavouriteObjectPositions)
{
    StartedApplication started;
    Application& application = *started.application;
    // The test platform's screen has 96 dots per inch.
    for (const double ratio : {1.0, 2.0})
    {
        // Changed after start-up, so the ratio has to be read at each conversion.
        started.environment.platform.pixelRatio = ratio;
        // 2.54 cm is one inch: 96 pixels at ratio 1, 192 at ratio 2.
        EXPECT_NEAR(Application::centimetersToPixels(2.54f), 96.0 * ratio, 1e-3) << ratio;
        EXPECT_NEAR(Application::centimetersToPixels(0.5f), 18.897637 * ratio, 1e-3) << ratio;
        EXPECT_EQ(Application::centimetersToPixels(0.0f), 0.0f);
    }

    started.buildEngine();
    const auto& objects = application.databaseManager()->objects();
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(application.isFavoriteObject(objects[0]->id), -1);
    application.addFavoriteObject(objects[0]->id);
    application.addFavoriteObject(objects[1]->id);
    // The newest favourite comes first: adding the second object moves the first from 0 to 1.
    // Position 0 is a valid answer, and -1 means not a favourite.
    EXPECT_EQ(application.isFavoriteObject(objects[1]->id), 0);
    EXPECT_EQ(application.isFavoriteObject(objects[0]->id), 1);
    EXPECT_EQ(application.isFavoriteObject(objects[2]->id), -1);
    EXPECT_EQ(application.isFavoriteObject(""), -1);
}
} // namespace
