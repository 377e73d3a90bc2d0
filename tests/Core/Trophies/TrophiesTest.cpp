#include "TrophiesFixture.h"

#include "Platform/NetworkManagerQt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace trophiestest;

TEST(TrophiesLoad, Languages)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        {"fr", 1, "Langage a l'initialisation de la BDD des Trophés : fr"},
        {"pl", -1, "Langage a l'initialisation de la BDD des Trophés : pl"},
        {"", -1, "Pas de Langage définie a l'initialisation de la BDD des Trophés"},
    };
    for (const auto& [language, index, line] : cases)
    {
        SCOPED_TRACE(language);
        Fixture fixture;
        LogCapture capture;
        auto trophies = fixture.make();
        EXPECT_TRUE(trophies->load(language));
        EXPECT_EQ(trophies->languageIndex(), index);
        EXPECT_TRUE(logged(eLogLevelInfo, line));
    }
}

TEST(TrophiesLoad, TableRows)
{
    Fixture fixture(kHeader + row("a", 1, 1, 1, "First") + "id;not;a;trophy\n" + row("a", 2, 2, 2, "Second") +
                    row("chef_dœuvre", 25, 3, 1) + "short;7\n");
    auto trophies = fixture.make();
    EXPECT_TRUE(trophies->load("en"));
    const std::vector<core::TrophyInformation*> sorted = trophies->sortedTrophies();
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]->id, "short");
    EXPECT_EQ(sorted[0]->reward, 7);
    EXPECT_EQ(sorted[0]->threshold, 0);
    EXPECT_EQ(sorted[1]->id, "a");
    EXPECT_EQ(sorted[1]->names[0], "Second");
    EXPECT_EQ(sorted[2]->id, "chef_d\xC5\x93uvre");
    EXPECT_EQ(trophies->points(), 0);
    EXPECT_EQ(trophies->trophyCount("a"), 0);
}

TEST(TrophiesLoad, StateFile)
{
    Fixture fixture;
    fixture.writeState(stored("importateur", 2, 0, 0) + stored("vanished", 9, 0, 1) +
                       stored("chef_dœuvre", 1, 10, 1) + "points: 100\n");
    LogCapture capture;
    auto trophies = fixture.make();
    EXPECT_TRUE(trophies->load("en"));
    EXPECT_TRUE(logged(eLogLevelError, "Trophy \"vanished\" doesn't exists"));
    EXPECT_EQ(trophies->trophyCount("importateur"), 2);
    EXPECT_EQ(trophies->trophyCount("chef_dœuvre"), 1);
    EXPECT_EQ(trophies->points(), 115) << "the reward rose from 10 to 25";
    EXPECT_EQ(fixture.saves, 0) << "loading never saves";
}

TEST(TrophiesLoad, UnreadableAndDamagedStateFiles)
{
    {
        Fixture fixture;
        std::filesystem::create_directory(fixture.statePath());
        LogCapture capture;
        auto trophies = fixture.make();
        EXPECT_FALSE(trophies->load("en"));
        EXPECT_EQ(fixture.platform.popups, (std::vector<std::string>{"Error|Can't load trophies."}));
        EXPECT_TRUE(logged(eLogLevelError, "Can't load trophies from : \"" + fixture.statePath() + "\""));
    }
    Fixture fixture;
    const std::string damaged("\x0a\x05garbage\xff\x01", 11);
    writeText(fixture.statePath(), damaged);
    LogCapture capture;
    auto trophies = fixture.make();
    EXPECT_FALSE(trophies->load("en"));
    EXPECT_EQ(readText(fixture.statePath() + ".bad"), damaged);
    EXPECT_EQ(trophies->points(), 0);
    int errors = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        errors += line.level == eLogLevelError && line.text.find(fixture.statePath()) != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST(TrophiesCounting, NothingCountsBeforeCountingIsEnabled)
{
    Fixture fixture;
    fixture.writeState(stored("importateur", 2, 0, 0) + "points: 0\n");
    auto trophies = fixture.make();
    ASSERT_TRUE(trophies->load("en"));
    trophies->incrementTrophy("importateur");
    trophies->setTrophyValue("importateur", 5);
    EXPECT_EQ(trophies->trophyCount("importateur"), 2);
    EXPECT_EQ(fixture.saves, 0);
}

TEST(TrophiesCounting, ThresholdUnlocksOnce)
{
    for (const char* language : {"fr", "pl"})
    {
        SCOPED_TRACE(language);
        Fixture fixture;
        auto trophies = fixture.make();
        ASSERT_TRUE(trophies->load(language));
        TrophiesTestPeer::enable(*trophies);
        std::vector<std::string> unlocks;
        trophies->addUnlockListener([&unlocks](const std::string& id, const std::string& name,
                                               const std::string& description, int reward) {
            unlocks.push_back(id + "|" + name + "|" + description + "|" + std::to_string(reward));
        });
        trophies->incrementTrophy("importateur");
        trophies->incrementTrophy("importateur");
        EXPECT_EQ(fixture.saves, 2) << "each rise saves";
        EXPECT_TRUE(unlocks.empty());
        trophies->incrementTrophy("importateur");
        const std::string expected = std::string(language) == "fr"
                                         ? "importateur|Importateur|Sur Importateur|50"
                                         : "importateur|Importer|About Importer|50";
        // The summary trophies rise to 10 % (one of ten others unlocked), and
        // "grand_aventurier" unlocks at 10.
        EXPECT_EQ(unlocks, (std::vector<std::string>{expected, "grand_aventurier|||5"}));
        EXPECT_EQ(trophies->points(), 55);
        // Its own save, then one for each summary trophy.
        EXPECT_EQ(fixture.saves, 2 + 1 + 3);
        EXPECT_EQ(trophies->trophyCount("grand_aventurier"), 10);
        trophies->incrementTrophy("importateur", 4);
        EXPECT_EQ(unlocks.size(), 2u) << "an unlocked trophy unlocks once";
    }
}

TEST(TrophiesCounting, ValuesAndSummaries)
{
    Fixture fixture;
    auto trophies = fixture.make();
    ASSERT_TRUE(trophies->load("en"));
    TrophiesTestPeer::enable(*trophies);
    trophies->setTrophyValue("importateur", 2);
    fixture.saves = 0;
    // Unlock two others behind the table's back: a value not above the count
    // saves nothing for the trophy but brings the summaries up to date.
    TrophiesTestPeer::record(*trophies, "other0").unlocked = true;
    TrophiesTestPeer::record(*trophies, "other1").unlocked = true;
    trophies->setTrophyValue("importateur", 1);
    EXPECT_EQ(trophies->trophyCount("importateur"), 2);
    EXPECT_EQ(trophies->trophyCount("pluie_de_medailles"), 20);
    EXPECT_EQ(fixture.saves, 3) << "the three summary trophies rose";

    LogCapture capture;
    fixture.saves = 0;
    trophies->incrementTrophy("unknown");
    EXPECT_TRUE(logged(eLogLevelError, "Trophy \"unknown\" doesn't exists"));
    EXPECT_EQ(fixture.saves, 0);
    EXPECT_EQ(trophies->trophyCount("unknown"), 0);

    // 43 records, 10 others unlocked: 25 %.
    std::string big = kHeader + row("grand_aventurier", 0, 0, 100) + row("pluie_de_medailles", 0, 0, 100) +
                      row("je_suis_une_legende", 0, 0, 100);
    std::string state;
    for (int i = 0; i < 40; ++i)
    {
        big += row("t" + std::to_string(i), 0, 0, 1);
        state += stored("t" + std::to_string(i), i < 10 ? 1 : 0, 0, i < 10 ? 1 : 0);
    }
    Fixture large(big);
    large.writeState(state + "points: 0\n");
    auto many = large.make();
    ASSERT_TRUE(many->load("en"));
    EXPECT_EQ(TrophiesTestPeer::summaryValue(*many), 25);

    Fixture small(kHeader + row("grand_aventurier", 0, 0, 1) + row("a", 0, 0, 1) + row("b", 0, 0, 1));
    auto few = small.make();
    ASSERT_TRUE(few->load("en"));
    TrophiesTestPeer::enable(*few);
    few->incrementTrophy("a");
    EXPECT_EQ(TrophiesTestPeer::summaryValue(*few), 0);
    EXPECT_EQ(few->trophyCount("grand_aventurier"), 0);
}

TEST(TrophiesLevels, PointsAndListeners)
{
    const std::pair<int, int> levels[] = {{499, 1}, {500, 2}, {1999, 4}, {2000, 5}, {10000, 5}, {-5, 1}};
    for (const auto& [points, level] : levels)
        EXPECT_EQ(Trophies::levelForPoints(points), level) << points;
    EXPECT_EQ(Trophies::levelProgressForPoints(1234), 234);
    EXPECT_EQ(Trophies::levelProgressForPoints(-5), 0);

    // 480 points and an unlocked trophy worth 540 not yet added: one call with level 3.
    Fixture fixture(kHeader + row("big", 540, 1, 1) + row("lowered", 20, 2, 1) + row("gone", 5, 3, 1));
    fixture.writeState(stored("big", 1, 0, 1) + stored("lowered", 1, 50, 1) + "points: 480\n");
    auto trophies = fixture.make();
    std::vector<int> calls;
    std::vector<int> removedCalls;
    trophies->addLevelListener([&calls](int level) { calls.push_back(level); });
    const Trophies::ListenerHandle removed =
        trophies->addLevelListener([&removedCalls](int level) { removedCalls.push_back(level); });
    trophies->removeLevelListener(removed);
    ASSERT_TRUE(trophies->load("en"));
    EXPECT_EQ(trophies->points(), 1020) << "the lowered reward gives nothing back";
    EXPECT_EQ(calls, (std::vector<int>{3}));
    EXPECT_TRUE(removedCalls.empty());
    EXPECT_EQ(trophies->level(), 3);
    EXPECT_EQ(trophies->levelProgress(), 20);
    EXPECT_EQ(trophies->unlockedPoints(), 560);
}

TEST(TrophiesLevels, ListenerRemovedDuringANotification)
{
    Fixture fixture;
    auto trophies = fixture.make();
    ASSERT_TRUE(trophies->load("en"));
    TrophiesTestPeer::enable(*trophies);
    std::vector<std::string> calls;
    Trophies::ListenerHandle second = 0;
    Trophies::ListenerHandle first = trophies->addUnlockListener(
        [&](const std::string& id, const std::string&, const std::string&, int) {
            calls.push_back("first " + id);
            trophies->removeUnlockListener(first);
            trophies->removeUnlockListener(second);
        });
    second = trophies->addUnlockListener(
        [&](const std::string& id, const std::string&, const std::string&, int) { calls.push_back("second " + id); });
    trophies->incrementTrophy("chef_dœuvre");
    EXPECT_EQ(calls, (std::vector<std::string>{"first chef_dœuvre"}));
}

TEST(TrophiesState, SavedFileAndItsFailures)
{
    Fixture fixture(kHeader + row("b", 10, 1, 1) + row("a", 5, 2, 2));
    auto trophies = fixture.make();
    ASSERT_TRUE(trophies->load("en"));
    TrophiesTestPeer::enable(*trophies);

    fixture.initialized = false;
    trophies->incrementTrophy("b");
    EXPECT_FALSE(std::filesystem::exists(fixture.statePath())) << "not before the application is initialised";
    fixture.initialized = true;
    trophies->incrementTrophy("a");
    EXPECT_EQ(fixture.decodedState(), "trophies {\n  id: \"a\"\n  count: 1\n  rewarded_points: 0\n"
                                      "  server_rewarded_points: 0\n  unlocked: 0\n  server_unlocked: 0\n}\n"
                                      "trophies {\n  id: \"b\"\n  count: 1\n  rewarded_points: 10\n"
                                      "  server_rewarded_points: 0\n  unlocked: 1\n  server_unlocked: 0\n}\n"
                                      "points: 10\n");

    const std::string previous = readText(fixture.statePath());
    LogCapture capture;
    bool saved = true;
    {
        FileSizeLimit limit(4);
        saved = trophies->save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fixture.platform.popups,
              (std::vector<std::string>{"ERROR|Can't save trophies, please free disk space on your storage."}));
    EXPECT_TRUE(logged(eLogLevelError, "Can't save trophies in file : \"" + fixture.statePath() + "\""));
    EXPECT_EQ(readText(fixture.statePath()), previous);

    int unlocks = 0;
    trophies->addUnlockListener([&unlocks](const std::string&, const std::string&, const std::string&, int) { ++unlocks; });
    fixture.saves = 0;
    EXPECT_TRUE(trophies->reset());
    EXPECT_EQ(fixture.saves, 1);
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(trophies->points(), 0);
    EXPECT_EQ(trophies->trophyCount("b"), 0);
    EXPECT_NE(fixture.decodedState().find("points: 0"), std::string::npos);

    EXPECT_TRUE(trophies->unlockAll());
    EXPECT_EQ(unlocks, 2);
    EXPECT_EQ(trophies->points(), 15);
}

TEST(TrophiesState, WithoutTheInitialisedQuestionNothingIsWritten)
{
    Fixture fixture;
    LogCapture capture;
    Trophies trophies(nullptr, std::make_unique<testsupport::SilentNetworkClient>());
    ASSERT_TRUE(trophies.load("en"));
    EXPECT_TRUE(trophies.save());
    EXPECT_TRUE(trophies.save());
    EXPECT_FALSE(std::filesystem::exists(fixture.statePath()));
    int errors = 0;
    for (const LogCapture::Line& line : LogCapture::lines())
        errors += line.level == eLogLevelError;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Trophies::instance(), &trophies);
}

// Without a client it makes the Qt one; a client it is given is the one it
// uses, and it deletes that client when it goes.
TEST(TrophiesState, OwnsAQtClientByDefault)
{
    {
        Trophies trophies([] { return false; });
        EXPECT_NE(dynamic_cast<platform::NetworkManagerQt*>(&trophies.networkManager()), nullptr);
    }
    struct CountedClient : testsupport::SilentNetworkClient
    {
        explicit CountedClient(int& counter) : deletions(counter) {}
        ~CountedClient() override { ++deletions; }
        int& deletions;
    };
    int deletions = 0;
    auto client = std::make_unique<CountedClient>(deletions);
    const platform::NetworkManager* given = client.get();
    {
        Trophies trophies([] { return false; }, std::move(client));
        EXPECT_EQ(&trophies.networkManager(), given);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}
