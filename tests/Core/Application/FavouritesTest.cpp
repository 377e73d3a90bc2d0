/*
 * Checks the lists of favourite materials and objects and the last picked material, through the
 * application's own calls. A test adds, removes or looks up entries, then compares the whole list
 * as text made by the two helpers below, so a wrong order or a stray entry shows as well as a
 * missing one. Saving is checked in two ways: by decoding the state file, and by counting the
 * file's name in the environment's trace. Restarts are played by a second Application in the same
 * environment, which must outlive both; the first has to be shut down before the second starts.
 */
#include "ApplicationFixture.h"
#include "FakeProjectPaths.h"
#include "StateFileTools.h"

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using apptest::ApplicationEnvironment;
using apptest::StartedApplication;
using core::Application;

// The favourite materials as "<id> <r>,<g>,<b> <index>,<index>[ imported]".
std::vector<std::string> favouriteMaterialList(const Application& application)
{
    // The colours come out on 0 to 255 although they are added on 0 to 1: an addition with 0.5
    // reads "127.5" here. The indexes are printed as stored, with -1,-1 for an addition that gave
    // -1 for both.
    std::vector<std::string> list;
    for (const core::MaterialInformation& favorite : application.favoriteMaterials())
        list.push_back(utilities::format("%s %g,%g,%g %g,%g%s", favorite.id.c_str(), favorite.overlayColor[0],
                                         favorite.overlayColor[1], favorite.overlayColor[2],
                                         favorite.overlayColorIndexes[0], favorite.overlayColorIndexes[1],
                                         favorite.imported ? " imported" : ""));
    return list;
}

// Follows the application's pointers into the catalogue's objects, so it has to run while that
// catalogue exists: after engineInit and before shutdown.
std::vector<std::string> favouriteObjectIds(const Application& application)
{
    std::vector<std::string> ids;
    for (const core::ObjectInformation* object : application.favoriteObjects())
        ids.push_back(object->id);
    return ids;
}

TEST(Favourites, MaterialsAreOneEntryPerIdAndColour)
{
    // Id and colour together are the key: the second "oak" below has the first one's colour, so it
    // adds nothing and the entry keeps its indexes 1,0 instead of taking 2,0. Another colour of
    // oak, or pine in the same grey, is an entry of its own.
    StartedApplication started;
    Application& application = *started.application;
    const std::string file = started.environment.platform.backupPath() + "/application.data";

    application.addFavoriteMaterial("oak", 0.5f, 0.5f, 0.5f, 1.0f, 0.0f);
    application.addFavoriteMaterial("oak", 0.5f, 0.5f, 0.5f, 2.0f, 0.0f); // the same, other indexes
    application.addFavoriteMaterial("oak", 1.0f, 0.0f, 0.0f, -1.0f, -1.0f);
    application.addFavoriteMaterial("pine", 0.5f, 0.5f, 0.5f, -1.0f, -1.0f);
    EXPECT_EQ(favouriteMaterialList(application),
              (std::vector<std::string>{"oak 127.5,127.5,127.5 1,0", "oak 255,0,0 -1,-1",
                                        "pine 127.5,127.5,127.5 -1,-1"}));

    // Looked up on 0 to 255, each component compared as an integer.
    const struct
    {
        // The look-up takes 0 to 255, unlike additions and removals on 0 to 1. The stored 127.5
        // counts as 127, so 127.9 finds it, while 128 and 126.9 (126) do not; 0.9 matches a stored
        // 0. The result is the position in the list, or -1, and ids are compared with regard to
        // case.
        const char* id;
        float red, green, blue;
        int position;
    } lookups[] = {
        {"oak", 127.9f, 127.0f, 127.5f, 0}, {"oak", 128.0f, 127.0f, 127.0f, -1}, {"oak", 126.9f, 127.0f, 127.0f, -1},
        {"oak", 255.0f, 0.9f, 0.0f, 1},     {"pine", 127.0f, 127.0f, 127.0f, 2}, {"birch", 127.0f, 127.0f, 127.0f, -1},
        {"Oak", 127.0f, 127.0f, 127.0f, -1},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(application.isFavoriteMaterial(l.id, l.red, l.green, l.blue), l.position)
            << l.id << " " << l.red << "," << l.green << "," << l.blue;

    // Every change is saved at once, in list order.
    application.removeFavoriteMaterial("oak", 0.5f, 0.5f, 0.5f);
    application.removeFavoriteMaterial("oak", 0.5f, 0.5f, 0.5f); // nothing left to remove
    EXPECT_EQ(favouriteMaterialList(application),
              (std::vector<std::string>{"oak 255,0,0 -1,-1", "pine 127.5,127.5,127.5 -1,-1"}));
    // The file is decoded while the application still runs, so the entries must have been written
    // by the changes themselves and not by shutdown.
    EXPECT_EQ(statefiles::oneLine(statefiles::decodeFile("proto.core.ApplicationData", file)),
              "favorite_materials { id: \"oak\" overlayColor { x: 255 y: 0 z: 0 } overlayColorIndexes { x: -1 y: -1 } "
              "imported: false filePath: \"\" } favorite_materials { id: \"pine\" overlayColor { x: 127.5 y: 127.5 "
              "z: 127.5 } overlayColorIndexes { x: -1 y: -1 } imported: false filePath: \"\" }");
    const std::vector<std::string>& trace = started.environment.trace;
    // Six calls but four writes: the repeated addition and the repeated removal change nothing and
    // so must not save.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), ">application.data"), 4) << "three additions, one removal";
}

// A favourite's colour is compared as integers of 0 to 255. A stored
// component that is not such a number is refused when the file is read (one
// WARNING, the other favourites stay); a look-up or an addition with one
// finds or adds nothing, converting nothing.
TEST(Favourites, ColoursOutsideTheByteRangeAreRefused)
{
    // In each case a single component is damaged and the other two are valid, so the refusal can
    // be put down to that component. Between them the cases damage red, green and blue.
    const struct
    {
        const char* component;
        const char* color; // protoc's text of the damaged colour
    } cases[] = {
        {"not a number", "x: nan y: 0 z: 16"}, {"infinite", "x: 255 y: inf z: 16"},
        {"minus infinite", "x: 255 y: 0 z: -inf"}, {"too large", "x: 3e9 y: 0 z: 16"},
        {"negative", "x: 255 y: -1 z: 16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.component);
        // A fresh environment per case keeps the warning count at one and the favourites of one
        // case out of the next.
        ApplicationEnvironment environment;
        rendertest::RecordingGL gl;
        const std::string file = environment.platform.backupPath() + "/application.data";
        // The damaged file has to be in place before start, which reads it; its folder is made
        // here because nothing has run yet that could have made it.
        fs::create_directories(fs::path(file).parent_path());
        statefiles::encodeFile("proto.core.ApplicationData",
                               std::string("favorite_materials { id: \"oak\" overlayColor { ") + c.color +
                                   " } overlayColorIndexes { x: 2 y: 0 } imported: false filePath: \"\" }\n"
                                   "favorite_materials { id: \"pine\" overlayColor { x: 255 y: 0 z: 16 } "
                                   "overlayColorIndexes { x: 2 y: 0 } imported: false filePath: \"\" }\n",
                               file);
        Application application;
        application.start();
        // The damaged oak stands before pine in the file, so finding pine shows that reading went
        // on after the refusal.
        EXPECT_EQ(favouriteMaterialList(application), std::vector<std::string>{"pine 255,0,16 2,0"});
        EXPECT_EQ(environment.countLogged(eLogLevelWarning,
                                          "Favourite material \"oak\" with an overlay colour outside 0 to 255: ignored"),
                  1);
        application.shutdown();
    }

    StartedApplication started;
    Application& application = *started.application;
    application.addFavoriteMaterial("pine", 1.0f, 0.0f, 0.0f, -1.0f, -1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // These values go unchanged to the look-ups, but divided by 255 to the addition: 256 becomes
    // about 1.004 and -1 about -0.004, both just outside 0 to 1. NaN and the infinities survive
    // the division.
    for (const float bad : {nan, infinity, -infinity, 3e9f, -1.0f, 256.0f})
    {
        EXPECT_EQ(application.isFavoriteMaterial("pine", bad, 0.0f, 0.0f), -1) << bad;
        EXPECT_EQ(application.isFavoriteMaterial("pine", 255.0f, bad, 0.0f), -1) << bad;
        // Given on 0 to 1.
        application.addFavoriteMaterial("oak", 0.5f, 0.5f, bad / 255.0f, -1.0f, -1.0f);
    }
    // The valid favourite is untouched, and the six bad values give six warnings, one per refused
    // addition.
    EXPECT_EQ(favouriteMaterialList(application), std::vector<std::string>{"pine 255,0,0 -1,-1"});
    EXPECT_EQ(started.environment.countLogged(
                  eLogLevelWarning, "Favourite material \"oak\" with an overlay colour outside 0 to 1: not added"),
              6);
}

TEST(Favourites, AnImportedPictureIsAnImportedFavouriteAcrossARestart)
{
    // Declared ahead of both applications, so the home folder, the saved favourites and the paths
    // last across the restart.
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    rendertest::FakeProjectPaths paths;
    paths.importedTexturesFolder = environment.home() + "/ImportedTextures";
    paths.materialsFolder = paths.importedTexturesFolder + "/Materials";
    // Nothing tells the application that "wood" is imported: it has to find a picture of that name
    // in the folder. The content is never decoded here, so plain text will do.
    testsupport::writeText(paths.importedTexturesFolder + "/wood.webp", "picture");
    {
        Application application;
        application.start();
        application.addFavoriteMaterial("wood", 1.0f, 1.0f, 1.0f, -1.0f, -1.0f);
        // Two distinct indexes: each must come back in its place.
        application.addFavoriteMaterial("oak", 1.0f, 1.0f, 1.0f, 4.0f, 7.0f);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(application.favoriteMaterials().size(), 2u);
        EXPECT_EQ(application.favoriteMaterials()[0].picturePath, paths.importedTexturesFolder + "/wood.webp");
        EXPECT_EQ(favouriteMaterialList(application),
                  (std::vector<std::string>{"wood 255,255,255 -1,-1 imported", "oak 255,255,255 4,7"}));
        application.shutdown();
    }
    Application application;
    application.start();
    EXPECT_EQ(favouriteMaterialList(application),
              (std::vector<std::string>{"wood 255,255,255 -1,-1 imported", "oak 255,255,255 4,7"}));
    // After a restart the path is the bare file name, where the running application had given the
    // full path before. Code that opens the picture can't rely on one form.
    EXPECT_EQ(application.favoriteMaterials()[0].picturePath, "wood.webp");
    application.shutdown();
}

TEST(Favourites, ARemovedObjectStaysRemovedAfterARestart)
{
    ApplicationEnvironment environment;
    rendertest::RecordingGL gl;
    std::vector<std::string> ids;
    {
        Application application;
        application.start();
        // The catalogue's objects are needed from here on, so the engine is initialised before the
        // database manager is asked for them.
        application.engineInit(320, 240);
        const auto& objects = application.databaseManager()->objects();
        ASSERT_GE(objects.size(), 3u);
        // The ids are copied as strings because the objects go with the catalogue at shutdown,
        // while the second application's list is compared with them later.
        ids = {objects[0]->id, objects[1]->id, objects[2]->id};
        for (const std::string& id : ids)
            application.addFavoriteObject(id);
        application.addFavoriteObject(ids[0]); // already there
        application.addFavoriteObject("no_such_object");
        // The newest favourite comes first, so adding 0, 1, 2 gives 2, 1, 0. Adding the first id
        // again neither doubles it nor moves it to the front, and an id without an object is
        // ignored.
        EXPECT_EQ(favouriteObjectIds(application), (std::vector<std::string>{ids[2], ids[1], ids[0]}));

        // Forgets the writes of the additions, so that the trace below holds the one write of the
        // successful removal; removing the unknown id writes nothing.
        environment.trace.clear();
        application.removeFavoriteObject(ids[1]);
        application.removeFavoriteObject("no_such_object");
        EXPECT_EQ(favouriteObjectIds(application), (std::vector<std::string>{ids[2], ids[0]}));
        EXPECT_EQ(environment.trace, std::vector<std::string>{">favorites-objets.data"});
        application.shutdown();
        EXPECT_TRUE(application.favoriteObjects().empty()) << "no pointer into the deleted catalogue";
    }
    Application application;
    application.start();
    application.engineInit(320, 240);
    // The ids left are the same and still newest first, so the order survives the file as well as
    // the removal.
    EXPECT_EQ(favouriteObjectIds(application), (std::vector<std::string>{ids[2], ids[0]}));
    application.shutdown();
}

TEST(Favourites, TheLastPickIsThePipettesWhileItIsTheTool)
{
    apptest::ListenedApplication listened;
    Application& application = *listened.application;
    apptest::FakeToolManager& tools = listened.tools;
    tools.pickedMaterial = "oak_ovcolff0010";
    tools.pickedIndexes = {2.0f, 0.0f};
    // Picks are held ready in the fake throughout; the state alone decides whether they are passed
    // on. 6 and 8 are the neighbours of the accepted 7, and -1 and 0 check that unset-looking
    // values don't count as the pipette.
    for (const int state : {-1, 0, 1, 4, 6, 8})
    {
        tools.state = state;
        EXPECT_EQ(application.lastPickedMaterial(), "") << state;
        EXPECT_EQ(application.lastPickedOverlayColor(), (std::array<float, 2>{-1.0f, -1.0f})) << state;
    }
    tools.state = 7;
    EXPECT_EQ(application.lastPickedMaterial(), "oak_ovcolff0010");
    EXPECT_EQ(application.lastPickedOverlayColor(), (std::array<float, 2>{2.0f, 0.0f}));
    // The state was still 7, so the empty answers below come from the absent manager.
    application.setToolManager(nullptr);
    EXPECT_EQ(application.lastPickedMaterial(), "") << "no tool manager";
    EXPECT_EQ(application.lastPickedOverlayColor(), (std::array<float, 2>{-1.0f, -1.0f}));

    // The pipette's reports reach every listener as they are.
    application.setLastPickedMaterial("");
    // The empty report before this one is not dropped: the expected line starts with "a:picked:"
    // and "b:picked:" without a name. Each report reaches a and then b before the next one is
    // sent, and colour values such as 0.5 and -1 arrive neither rounded nor clamped.
    application.setLastPickedMaterial("oak_ovcolff0010");
    application.setLastPickedOverlayColor(-1, 3);
    application.setLastPickedOverlayColorValue(255.0f, 0.5f, -1.0f);
    EXPECT_EQ(listened.take(),
              "a:picked: b:picked: a:picked:oak_ovcolff0010 b:picked:oak_ovcolff0010 a:pickedIndexes:-1,3 "
              "b:pickedIndexes:-1,3 a:pickedColor:255,0.5,-1 b:pickedColor:255,0.5,-1");
}
} // namespace
