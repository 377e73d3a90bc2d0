#pragma once

#include "Core/Trophies/TrophyInformation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class NetworkManager;
} // namespace platform

namespace core
{
// The user's achievements: counters with thresholds, defined by the trophy
// table of the resources, kept in "trophies.proto" of the backup folder. An
// unlocked trophy adds its reward to the points, which give a level from 1 to
// 5. Reports count only once counting is enabled (by the account
// synchronisation). One instance per process; main thread only.
class Trophies
{
public:
    using UnlockListener = std::function<void(const std::string& id, const std::string& name,
                                              const std::string& description, int reward)>;
    using LevelListener = std::function<void(int level)>;
    // Returned by the add operations; the matching remove operation takes it.
    using ListenerHandle = int;

    // isApplicationInitialized tells save whether it may write yet; client is
    // the HTTP client of the account synchronisation (null: a new Qt client).
    explicit Trophies(std::function<bool()> isApplicationInitialized,
                      std::unique_ptr<platform::NetworkManager> client = nullptr);
    ~Trophies();
    Trophies(const Trophies&) = delete;
    Trophies& operator=(const Trophies&) = delete;

    static Trophies* instance();

    // Reads the table and the state file. False when the state file exists
    // but cannot be read or parsed (a file that does not parse is kept as
    // "trophies.proto.bad").
    bool load(const std::string& language);
    bool save();
    void incrementTrophy(const std::string& id, int amount = 1);
    // Raises the trophy's count to value; never lowers it.
    void setTrophyValue(const std::string& id, int value);
    int trophyCount(const std::string& id) const;
    // Adds the not yet added rewards of unlocked trophies; returns the level.
    int rewardPoints();
    int points() const { return mPoints; }
    int level() const { return levelForPoints(mPoints); }
    static int levelForPoints(int points);
    static int pointsPerLevel() { return 500; }
    int levelProgress() const { return levelProgressForPoints(mPoints); }
    static int levelProgressForPoints(int points);
    int languageIndex() const { return mLanguageIndex; }
    std::vector<TrophyInformation*> sortedTrophies();
    int unlockedPoints() const;
    bool reset();
    bool unlockAll();

    ListenerHandle addUnlockListener(UnlockListener listener);
    void removeUnlockListener(ListenerHandle handle);
    ListenerHandle addLevelListener(LevelListener listener);
    void removeLevelListener(ListenerHandle handle);

    platform::NetworkManager& networkManager() { return *mNetworkManager; }

private:
    friend class TrophiesTestPeer;

    // Listeners by handle. A listener removed during a notification is not
    // called; one added during it waits for the next.
    template <typename Function>
    struct Listeners
    {
        struct Entry
        {
            ListenerHandle handle;
            Function function;
        };
        ListenerHandle add(Function function);
        void remove(ListenerHandle handle);
        template <typename... Args>
        void notify(const Args&... args);
        std::vector<Entry> entries;
        ListenerHandle nextHandle = 1;
    };

    // The share of the other trophies that are unlocked, in whole percent.
    int summaryValue() const;
    void showErrorPopup(const char* file, int line, const std::string& title, const std::string& text);

    std::string mFilePath;
    std::map<std::string, TrophyInformation> mTrophies;
    Listeners<UnlockListener> mUnlockListeners;
    Listeners<LevelListener> mLevelListeners;
    int32_t mPoints = 0;
    std::string mLanguage;
    int32_t mLanguageIndex = -1;
    bool mEnabled = false;
    std::unique_ptr<platform::NetworkManager> mNetworkManager;
    std::function<bool()> mIsApplicationInitialized;
    bool mReportedNoInitializedQuestion = false;
};
} // namespace core
