/*
 * Keeps the trophies' definitions and the user's progress, awards points for unlocked trophies and
 * tells listeners about unlocks and new levels. load() builds the records from a CSV table, then
 * lays the saved progress over them, so it has to come before any count is changed. Progress goes
 * through setTrophyValue(), which raises the count, unlocks at the threshold, has rewardPoints()
 * pay out, saves, and finally refreshes the summary trophies from the share of the others
 * unlocked. mTrophies and mPoints are the state behind all of this, and save() writes both.
 */
#include "Core/Trophies/Trophies.h"

#include "Core/DatabaseManager/CatalogueResources.h"
#include "Core/Trophies/TrophyPoints.h"
#include "Core/core.pb.h"
#include "Platform/CSV.h"
#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace core
{
namespace
{
// Not an owner: the constructor points it at the newest object, and the destructor clears it only
// if it still points at the one being destroyed.
Trophies* gTrophies = nullptr;

// Their count is a percentage from summaryValue(), not a tally of actions. The list has to agree
// with the 3 that summaryValue() subtracts.
const char* const kSummaryTrophies[] = {"grand_aventurier", "pluie_de_medailles", "je_suis_une_legende"};
// recordFromRow() reads 6 leading columns plus a name and a description per language, so 38 has
// room for 16 languages: 6 + 2 * 16. More languages would index past a row padded to this width.
const size_t kColumns = 38;

bool isSummaryTrophy(const std::string& id)
{
    return std::find(std::begin(kSummaryTrophies), std::end(kSummaryTrophies), id) !=
           std::end(kSummaryTrophies);
}

// As atoi reads it (leading blanks, a sign, digits), clamped to 32 bits.
int32_t integerCell(const std::string& cell)
{
    // A cell without leading digits, an empty one included, gives 0. A cell of 3000000000 gives
    // 2147483647.
    const long value = std::strtol(cell.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

TrophyInformation recordFromRow(const utilities::CSVRow& row)
{
    // A short row leaves the missing cells empty.
    utilities::CSVRow cells = row;
    cells.resize(std::max(cells.size(), kColumns));
    TrophyInformation trophy;
    trophy.id = cells[0];
    trophy.reward = integerCell(cells[1]);
    trophy.order = integerCell(cells[2]);
    // Columns 3 and 4 are not read.
    trophy.threshold = integerCell(cells[5]);
    for (size_t l = 0; l < kLanguages.size(); ++l)
    {
        // The names of all languages come first, then all descriptions in the same order. With n
        // languages, language 0 uses columns 6 and 6 + n.
        trophy.names[l] = cells[6 + l];
        trophy.descriptions[l] = cells[6 + kLanguages.size() + l];
    }
    return trophy;
}
} // namespace

template <typename Function>
Trophies::ListenerHandle Trophies::Listeners<Function>::add(Function function)
{
    entries.push_back({nextHandle, std::move(function)});
    // The entry was stored under the value returned here; the increment comes after, so the next
    // listener gets another handle.
    return nextHandle++;
}

template <typename Function>
void Trophies::Listeners<Function>::remove(ListenerHandle handle)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [handle](const Entry& e) { return e.handle == handle; }),
                  entries.end());
}

template <typename Function>
template <typename... Args>
void Trophies::Listeners<Function>::notify(const Args&... args)
{
    // Walk the handles present now; a listener may add or remove listeners,
    // so each one is looked up again and called through a copy.
    std::vector<ListenerHandle> handles;
    for (const Entry& entry : entries)
        handles.push_back(entry.handle);
    // A listener added during the walk is first called at the next notification, and one removed
    // before its turn is skipped.
    for (ListenerHandle handle : handles)
    {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [handle](const Entry& e) { return e.handle == handle; });
        if (found == entries.end())
            continue;
        // The copy keeps the callable alive while it runs, even if the listener removes itself or
        // an addition makes the vector reallocate.
        const Function function = found->function;
        function(args...);
    }
}

Trophies::Trophies(std::function<bool()> isApplicationInitialized,
                   std::unique_ptr<platform::NetworkManager> client)
    : mNetworkManager(client ? std::move(client)
                             : std::unique_ptr<platform::NetworkManager>(platform::NetworkManager::create())),
      mIsApplicationInitialized(std::move(isApplicationInitialized))
{
    gTrophies = this;
}

Trophies::~Trophies()
{
    if (gTrophies == this)
        gTrophies = nullptr;
}

Trophies* Trophies::instance()
{
    return gTrophies;
}

// Returns false only when an existing progress file can't be read or parsed; the definitions from
// the table are in place by then. A missing file is the normal first start and gives true.
bool Trophies::load(const std::string& language)
{
    mLanguage = language;
    if (language.empty())
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Pas de Langage définie a l'initialisation de la BDD des Trophés");
    else
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Langage a l'initialisation de la BDD des Trophés : %s", language.c_str());
    mLanguageIndex = core::languageIndex(language);

    const std::string tablePath = resolveCatalogueResource("Database/trophies.csv");
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Trophies::load : \"%s\"", tablePath.c_str());
    utilities::CSVTable rows;
    utilities::readCSV(tablePath, rows);
    for (const utilities::CSVRow& row : rows)
    {
        if (row[0] == "id")
            continue;
        TrophyInformation trophy = recordFromRow(row);
        // If an id occurs twice in the table, the later row replaces the earlier one.
        mTrophies[trophy.id] = std::move(trophy);
    }

    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    mFilePath = (platform ? platform->backupPath() : std::string()) + "/trophies.proto";
    utilities::log(eLogLevelDebug, __FILE__, __LINE__, "Trophies::load : \"%s\"", mFilePath.c_str());
    if (!platform::FileHelper::fileExists(mFilePath))
        return true;
    std::string bytes;
    if (!platform::FileHelper::readFile(mFilePath, bytes))
    {
        showErrorPopup(__FILE__, __LINE__, "Error", "Can't load trophies.");
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load trophies from : \"%s\"",
                       mFilePath.c_str());
        return false;
    }
    proto::core::Trophies message;
    if (!message.ParseFromString(bytes))
    {
        // Keep the user's progress aside before any save can replace the file.
        const std::string kept = mFilePath + ".bad";
        platform::FileHelper::writeBytes(kept, bytes);
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Can't parse trophies from : \"%s\", kept as \"%s\"", mFilePath.c_str(), kept.c_str());
        return false;
    }
    for (const proto::core::Trophy& stored : message.trophies())
    {
        const auto found = mTrophies.find(stored.id());
        // Progress for an id the table lacks is dropped, and the next save() writes the file
        // without it.
        if (found == mTrophies.end())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Trophy \"%s\" doesn't exists",
                           stored.id().c_str());
            continue;
        }
        TrophyInformation& trophy = found->second;
        trophy.count = stored.count();
        // Fields absent from the file leave the record's own value alone instead of overwriting it
        // with the message's default.
        if (stored.has_rewarded_points())
            trophy.rewardedPoints = stored.rewarded_points();
        if (stored.has_server_rewarded_points())
            trophy.serverRewardedPoints = stored.server_rewarded_points();
        if (stored.has_unlocked())
            trophy.unlocked = stored.unlocked() != 0;
        if (stored.has_server_unlocked())
            trophy.serverUnlocked = stored.server_unlocked() != 0;
    }
    if (message.has_points())
        mPoints = message.points();
    // Pays the difference when the table's reward has grown since the last payout: with 10 points
    // paid and a reward of 15, 5 are added. It has to follow the reading of the stored total,
    // which would otherwise overwrite the addition.
    rewardPoints();
    return true;
}

// True does not prove that a file was written: with no initialisation callback, or one that
// answers no, the save is skipped and still reported as success. False means that serialising or
// writing failed.
bool Trophies::save()
{
    if (!mIsApplicationInitialized)
    {
        // The flag limits this message to one per object, since save() runs at every raised count.
        if (!mReportedNoInitializedQuestion)
        {
            mReportedNoInitializedQuestion = true;
            utilities::log(eLogLevelError, __FILE__, __LINE__,
                           "Trophies::save: nobody tells whether the application is initialised, not saving");
        }
        return true;
    }
    if (!mIsApplicationInitialized())
        return true;
    proto::core::Trophies message;
    for (const auto& [id, trophy] : mTrophies)
    {
        proto::core::Trophy* stored = message.add_trophies();
        stored->set_id(id);
        stored->set_count(trophy.count);
        stored->set_rewarded_points(trophy.rewardedPoints);
        stored->set_server_rewarded_points(trophy.serverRewardedPoints);
        stored->set_unlocked(trophy.unlocked ? 1 : 0);
        stored->set_server_unlocked(trophy.serverUnlocked ? 1 : 0);
    }
    message.set_points(mPoints);
    std::string bytes;
    if (!message.SerializeToString(&bytes) || !platform::FileHelper::writeFile(mFilePath, bytes))
    {
        showErrorPopup(__FILE__, __LINE__, "ERROR", "Can't save trophies, please free disk space on your storage.");
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save trophies in file : \"%s\"",
                       mFilePath.c_str());
        return false;
    }
    return true;
}

void Trophies::incrementTrophy(const std::string& id, int amount)
{
    if (!mEnabled)
        return;
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::incrementTrophy %s %d", id.c_str(), amount);
    const auto found = mTrophies.find(id);
    const int64_t count = found == mTrophies.end() ? 0 : found->second.count;
    // The sum is made in 64 bits and then clamped, so a count of 2147483647 plus 1 stays put
    // instead of turning negative. An unknown id counts from 0 and is reported by
    // setTrophyValue(). A negative amount changes nothing, because that method only raises counts.
    setTrophyValue(id, clampToInt(count + amount));
}

void Trophies::setTrophyValue(const std::string& id, int value)
{
    if (!mEnabled)
        return;
    const auto found = mTrophies.find(id);
    if (found == mTrophies.end())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Trophy \"%s\" doesn't exists", id.c_str());
        return;
    }
    TrophyInformation& trophy = found->second;
    // Counts only go up: an equal or lower value is ignored, without a save.
    if (value > trophy.count)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::setTrophyValue %s %d", id.c_str(), value);
        trophy.count = value;
        if (!trophy.unlocked && value >= trophy.threshold)
        {
            // Set before the listeners run, so a listener that raises this trophy again does not
            // unlock it a second time. Unlock listeners are called before the points are paid, and
            // hence before any level listener.
            trophy.unlocked = true;
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::setTrophyValue unlock %s reward %d",
                           id.c_str(), trophy.reward);
            // A language outside the table gets the English texts.
            const size_t language = mLanguageIndex >= 0 ? static_cast<size_t>(mLanguageIndex) : 0;
            mUnlockListeners.notify(trophy.id, trophy.names[language], trophy.descriptions[language],
                                    static_cast<int>(trophy.reward));
            rewardPoints();
        }
        save();
    }
    // The summary trophies are refreshed even when the value did not rise. Leaving them out of
    // this branch keeps the recursion one level deep; otherwise they would go on refreshing each
    // other without end.
    if (!isSummaryTrophy(id))
    {
        const int summary = summaryValue();
        for (const char* summaryId : kSummaryTrophies)
            setTrophyValue(summaryId, summary);
    }
}

int Trophies::trophyCount(const std::string& id) const
{
    const auto found = mTrophies.find(id);
    return found == mTrophies.end() ? 0 : found->second.count;
}

int Trophies::summaryValue() const
{
    // With three records or fewer there is nothing to share.
    if (mTrophies.size() <= 3)
        return 0;
    size_t unlocked = 0;
    for (const auto& [id, trophy] : mTrophies)
        unlocked += trophy.unlocked && !isSummaryTrophy(id) ? 1 : 0;
    // Whole percent, rounded down. With 23 records, 20 are ordinary; 7 of them unlocked give 700 /
    // 20 = 35. The value reaches 100 only when all the ordinary ones are unlocked.
    return static_cast<int>(unlocked * 100 / (mTrophies.size() - 3));
}

int Trophies::rewardPoints()
{
    const int before = level();
    for (auto& [id, trophy] : mTrophies)
    {
        if (!trophy.unlocked)
            continue;
        // Only the part not yet paid is added, so repeated calls pay nothing twice. If the reward
        // fell from 10 to 5, the difference of -5 is clamped to 0: no points are taken back and
        // rewardedPoints stays 10.
        const int64_t added = std::clamp<int64_t>(int64_t(trophy.reward) - trophy.rewardedPoints, 0, INT32_MAX);
        if (added == 0)
            continue;
        mPoints = clampToInt(int64_t(mPoints) + added);
        trophy.rewardedPoints = trophy.reward;
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::rewardPoints trophy %s add points %d total %d",
                       id.c_str(), static_cast<int>(added), mPoints);
    }
    const int after = level();
    // One notification with the final level, even if several trophies paid out and more than one
    // level was passed.
    if (after > before)
        mLevelListeners.notify(after);
    return after;
}

int Trophies::levelForPoints(int points)
{
    // Levels run from 1 to 5. With P points per level, 0 to P - 1 is level 1, 2P is level 3, and
    // 4P or more stays at 5. The lower clamp covers negative totals.
    return std::clamp(points / pointsPerLevel() + 1, 1, 5);
}

int Trophies::levelProgressForPoints(int points)
{
    // Points into the current level. The remainder keeps cycling past the top level, so a full bar
    // is never returned, and negative totals count as 0.
    return std::max(points, 0) % pointsPerLevel();
}

// Hands out pointers to the records held in mTrophies, not copies, so a change made through them
// is a change to the stored progress. Records with equal order keep the container's order.
std::vector<TrophyInformation*> Trophies::sortedTrophies()
{
    std::vector<TrophyInformation*> result;
    for (auto& entry : mTrophies)
        result.push_back(&entry.second);
    std::stable_sort(result.begin(), result.end(),
                     [](const TrophyInformation* a, const TrophyInformation* b) { return a->order < b->order; });
    return result;
}

int Trophies::unlockedPoints() const
{
    int64_t sum = 0;
    // Adds up the table's current rewards, so the result can differ from mPoints, which keeps
    // points paid under an earlier, higher reward.
    for (const auto& entry : mTrophies)
        sum += entry.second.unlocked ? entry.second.reward : 0;
    return clampToInt(sum);
}

bool Trophies::reset()
{
    for (auto& entry : mTrophies)
    {
        TrophyInformation& trophy = entry.second;
        // Only progress is cleared; the definitions read by load() stay. Listeners are not told.
        trophy.count = trophy.rewardedPoints = trophy.serverRewardedPoints = 0;
        trophy.unlocked = trophy.serverUnlocked = false;
    }
    mPoints = 0;
    return save();
}

bool Trophies::unlockAll()
{
    // Copied first, so the loop does not walk mTrophies while setTrophyValue() and the listeners
    // it calls are working on it.
    std::vector<std::pair<std::string, int>> thresholds;
    for (const auto& entry : mTrophies)
        thresholds.emplace_back(entry.first, entry.second.threshold);
    for (const auto& [id, threshold] : thresholds)
        setTrophyValue(id, threshold);
    // The saves made inside setTrophyValue() drop their result; this last one gives the caller an
    // answer.
    return save();
}

Trophies::ListenerHandle Trophies::addUnlockListener(UnlockListener listener)
{
    return mUnlockListeners.add(std::move(listener));
}

void Trophies::removeUnlockListener(ListenerHandle handle)
{
    mUnlockListeners.remove(handle);
}

Trophies::ListenerHandle Trophies::addLevelListener(LevelListener listener)
{
    return mLevelListeners.add(std::move(listener));
}

void Trophies::removeLevelListener(ListenerHandle handle)
{
    mLevelListeners.remove(handle);
}

void Trophies::showErrorPopup(const char* file, int line, const std::string& title, const std::string& text)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(file, line, title, text);
}
} // namespace core
