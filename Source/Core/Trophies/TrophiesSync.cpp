// The exchange of core::Trophies with the account service: the service's list
// of unlocked trophies, point credits, unlock reports and the reconciliation
// of the two point totals. Every step is one HTTP request whose reply starts
// the next step; a failure is logged and ends the synchronisation.
#include "Core/Trophies/Trophies.h"

#include "Core/Trophies/TrophyPoints.h"
#include "Platform/NetworkManager.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

// The JSON reader includes Boost's old bind header, which would print a
// deprecation note on every build; its placeholders are not used here.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <climits>
#include <sstream>
#include <stdexcept>

namespace core
{
namespace
{
using platform::NetworkStatusCode;
namespace pt = boost::property_tree;

// Both conditions are needed: a request can finish at network level and still carry an HTTP error
// status. The caller names the one status it accepts, 200 for the GETs and 201 for the POSTs here,
// so a POST answered with 200 counts as failed.
bool succeeded(NetworkStatusCode status, int httpStatus, int expected)
{
    return status == NetworkStatusCode::Finished && httpStatus == expected;
}

std::map<std::string, std::string> authorizedJsonHeaders(const std::string& token)
{
    return {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token}};
}

// The error text of a failed GET.
std::string getFailure(const std::string& url, const std::string& statusName, const std::string& reason)
{
    return utilities::format("Failed: %s %s %s\n", platform::addressForLog(url).c_str(), statusName.c_str(),
                             reason.c_str());
}

// The error text of a failed POST.
std::string postFailure(const std::string& url, const std::string& requestBody, const std::string& statusName,
                        const std::string& reason, const std::string& body)
{
    return utilities::format("Failed: url: %s\n requestBody: %s\n networkStatus: %s replyStatus: %s\n"
                             " responseBody: %s\n",
                             platform::addressForLog(url).c_str(), requestBody.c_str(), statusName.c_str(),
                             reason.c_str(), body.c_str());
}

// Reads the JSON body of a GET that succeeds with HTTP 200. A failed request
// is logged after errorPrefix, a body that is not JSON on its own.
bool readJsonReply(NetworkStatusCode status, const std::string& statusName, int httpStatus,
                   const std::string& reason, const std::string& body, const std::string& url,
                   const char* errorPrefix, pt::ptree& tree)
{
    // The status is tested before the body is parsed, so an error page is reported as a failed
    // request and not as bad JSON.
    if (!succeeded(status, httpStatus, 200))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s%s", errorPrefix,
                       getFailure(url, statusName, reason).c_str());
        return false;
    }
    try
    {
        std::istringstream in(body);
        // read_json reports malformed input by throwing a type derived from std::runtime_error,
        // which the handler below turns into a false return. An empty body takes the same path,
        // since it is not valid JSON.
        pt::read_json(in, tree);
        return true;
    }
    catch (const std::runtime_error& error)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "json error %s\n%s", error.what(), body.c_str());
        return false;
    }
}

} // namespace

// Starts the chain: list, credit, unlock reports, own total, and a second credit if the totals
// differ. Each step hands its continuation to the next request, so this returns before the
// exchange is over. baseUrl must end with a slash because the paths are appended to it directly.
void Trophies::sync(const std::string& baseUrl, int userId, const std::string& token)
{
    // Without a valid user or token counting is switched off. An exchange already under way is not
    // stopped by this, and mSyncing stays as it is until that exchange ends.
    if (userId < 1 || token.empty())
    {
        mEnabled = false;
        return;
    }
    // Set before the check for a running exchange, so a repeated call still enables counting even
    // though it starts no second exchange.
    mEnabled = true;
    if (mSyncing)
    {
        // A second exchange beside the first would credit the same points twice.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "Trophies::sync already running, user %d not synchronised again", userId);
        return;
    }
    // From here on every path that ends the chain has to reach endSync, otherwise the flag stays
    // set and later calls to sync are turned away.
    mSyncing = true;
    requestTrophiesList(baseUrl, token, userId, [this, baseUrl, token](const std::vector<std::string>& ids) {
        onTrophiesList(baseUrl, token, ids);
    });
}

// Called on a failed list, credit or total request, when the totals already agree, and after the
// last credit. Unlock reports do not call it, because the chain does not wait for them.
void Trophies::endSync()
{
    mSyncing = false;
}

void Trophies::onNotSent(const std::string& url, bool endsSync)
{
    // No reply will ever come for it, so the synchronisation would wait forever.
    utilities::log(eLogLevelError, __FILE__, __LINE__, "Trophies::sync request not sent : %s",
                   platform::addressForLog(url).c_str());
    // False is passed only for unlock reports: the chain goes on without them, so clearing the
    // flag there would let a second exchange start beside the running one.
    if (endsSync)
        endSync();
}

void Trophies::requestTrophiesList(const std::string& baseUrl, const std::string&, int userId,
                                   std::function<void(const std::vector<std::string>&)> continuation)
{
    // The user is part of the path, so user 42 asks for "api/trophies/list/42". The URL is also
    // captured by the callback, which needs it for the error text.
    const std::string url = baseUrl + "api/trophies/list/" + std::to_string(userId);
    const bool sent = mNetworkManager->get(url, [this, url, continuation = std::move(continuation)](
                                                    NetworkStatusCode status, const std::string& statusName,
                                                    int32_t httpStatus, const std::string& reason,
                                                    const std::string& body) {
        onTrophiesListReply(status, statusName, httpStatus, reason, body, url, continuation);
    });
    if (!sent)
        onNotSent(url, true);
}

void Trophies::onTrophiesListReply(NetworkStatusCode status, const std::string& statusName, int httpStatus,
                                   const std::string& reason, const std::string& body, const std::string& url,
                                   const std::function<void(const std::vector<std::string>&)>& continuation)
{
    pt::ptree tree;
    if (!readJsonReply(status, statusName, httpStatus, reason, body, url, "Trophies::sync trophies list error : ",
                       tree))
    {
        endSync();
        return;
    }
    std::vector<std::string> ids;
    // Takes the "id" of each top-level element and skips elements without one. An empty list is a
    // valid answer and still goes to the continuation, where it withdraws every trophy marked as
    // unlocked on the service.
    for (const auto& element : tree)
        if (const auto id = element.second.get_child_optional("id"))
            ids.push_back(id->data());
    continuation(ids);
}

// Merges the service's list into the local trophies, then works out which rewards the account
// still lacks. The order matters: listed trophies are marked first, unlisted ones withdrawn next,
// and only then are rewards added and the uncredited rest summed.
void Trophies::onTrophiesList(const std::string& baseUrl, const std::string& token,
                              const std::vector<std::string>& ids)
{
    for (const std::string& id : ids)
    {
        // An id missing from the local trophy table is logged and skipped, so one unknown entry
        // does not stop the others from being merged.
        const auto found = mTrophies.find(id);
        if (found == mTrophies.end())
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Trophy \"%s\" doesn't exists", id.c_str());
            continue;
        }
        TrophyInformation& trophy = found->second;
        trophy.count = trophy.threshold;
        // Only the first sight of a listed trophy changes the reward fields. On later
        // synchronisations, or for an id listed twice, the flag is already set and just the count
        // is raised to the threshold again.
        if (!trophy.serverUnlocked)
        {
            // The service has already counted this reward.
            trophy.serverRewardedPoints = trophy.reward;
            trophy.unlocked = trophy.serverUnlocked = true;
        }
    }
    // The service decides: a trophy it no longer lists is withdrawn.
    for (auto& [id, trophy] : mTrophies)
    {
        // Only trophies the service had confirmed before can be withdrawn. One unlocked locally
        // but not yet reported has serverUnlocked false and is kept, so that onCreditsAdded can
        // report it.
        if (!trophy.serverUnlocked || std::find(ids.begin(), ids.end(), id) != ids.end())
            continue;
        trophy.unlocked = trophy.serverUnlocked = false;
        // Progress restarts from zero. With both reward fields cleared the trophy adds nothing to
        // the sum below, and its reward can be granted again after a new unlock.
        trophy.count = trophy.rewardedPoints = trophy.serverRewardedPoints = 0;
    }
    // Must run before the sum, which reads rewardedPoints. It adds the rewards of trophies that
    // have just been marked as unlocked from the list.
    rewardPoints();
    save();

    // Summed in 64 bits and clamped when passed on, so many large rewards saturate instead of
    // wrapping.
    int64_t points = 0;
    for (const auto& [id, trophy] : mTrophies)
    {
        // For a reward of 50, a trophy unlocked only here has 50 added and 0 credited, so 50 are
        // due. One newly taken from the list has 50 and 50, so nothing is due. A negative
        // difference is skipped as well and does not reduce what the other trophies are owed.
        const int64_t notCredited = int64_t(trophy.rewardedPoints) - trophy.serverRewardedPoints;
        if (notCredited <= 0)
            continue;
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::sync add %d points to server for trophy %s",
                       static_cast<int>(notCredited), id.c_str());
        points += notCredited;
    }
    // The request is made even when the sum is 0, because its reply is what starts the next step.
    requestCredits(baseUrl, token, clampToInt(points), [this, baseUrl, token]() { onCreditsAdded(baseUrl, token); });
}

// Used twice in one exchange: for the rewards not yet credited, and at the end for the remaining
// difference between the totals. The continuation tells the two apart.
void Trophies::requestCredits(const std::string& baseUrl, const std::string& token, int points,
                              std::function<void()> continuation)
{
    const std::string url = baseUrl + "api/user/points/credit";
    // The body holds a single integer, so it is put together as text without the JSON writer that
    // the unlock report uses for its id.
    const std::string requestBody = "{\n\t\"points\":" + std::to_string(points) + "\n}";
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::requestCredits add points %d", points);
    const bool sent = mNetworkManager->post(url, authorizedJsonHeaders(token), requestBody,
                          [this, url, requestBody, points, continuation = std::move(continuation)](
                              NetworkStatusCode status, const std::string& statusName, int32_t httpStatus,
                              const std::string& reason, const std::string& body) {
                              onCreditsReply(status, statusName, httpStatus, reason, body, url, requestBody,
                                             points, continuation);
                          });
    if (!sent)
        onNotSent(url, true);
}

void Trophies::onCreditsReply(NetworkStatusCode status, const std::string& statusName, int httpStatus,
                              const std::string& reason, const std::string& body, const std::string& url,
                              const std::string& requestBody, int points, const std::function<void()>& continuation)
{
    // On failure the continuation does not run, so serverRewardedPoints keeps its old values and
    // the next synchronisation counts the same points as due again.
    if (!succeeded(status, httpStatus, 201))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Trophies::requestCredits add points error : %s",
                       postFailure(url, requestBody, statusName, reason, body).c_str());
        endSync();
        return;
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Trophies::requestCredits points added %d", points);
    continuation();
}

// Runs only once the service has accepted the credit. Marks the rewards as credited, sends one
// unlock report for each trophy the service does not list yet, and asks for the account's total
// without waiting for those reports.
void Trophies::onCreditsAdded(const std::string& baseUrl, const std::string& token)
{
    for (auto& [id, trophy] : mTrophies)
    {
        trophy.serverRewardedPoints = trophy.rewardedPoints;
        if (trophy.unlocked && !trophy.serverUnlocked)
        {
            // The callback keeps a pointer to the map's element. std::map does not move its
            // elements when others are inserted or erased, so the pointer holds as long as this
            // entry itself is not erased.
            TrophyInformation* reported = &trophy;
            requestUserTrophiesUnlock(baseUrl, token, id, [this, reported]() { onUnlockSent(reported); });
        }
    }
    // Stored before the next request, so a failure in the later steps does not lose the record of
    // what has been credited.
    save();
    requestMe(baseUrl, token,
              [this, baseUrl, token](int serverPoints) { onServerPoints(baseUrl, token, serverPoints); });
}

void Trophies::requestUserTrophiesUnlock(const std::string& baseUrl, const std::string& token,
                                         const std::string& id, std::function<void()> continuation)
{
    const std::string url = baseUrl + "api/user_trophies/unlock";
    pt::ptree message;
    // The id goes through the JSON writer, which escapes quotes and control characters in it.
    message.put_child("idTrophy", pt::ptree(id));
    std::ostringstream out;
    pt::write_json(out, message, true);
    const std::string requestBody = out.str();
    const bool sent = mNetworkManager->post(url, authorizedJsonHeaders(token), requestBody,
                          [this, url, requestBody, id, continuation = std::move(continuation)](
                              NetworkStatusCode status, const std::string& statusName, int32_t httpStatus,
                              const std::string& reason, const std::string& body) {
                              onUnlockReply(status, statusName, httpStatus, reason, body, url, requestBody, id,
                                            continuation);
                          });
    // A report that could not be sent is only logged, and the trophy keeps serverUnlocked false.
    if (!sent)
        onNotSent(url, false);
}

void Trophies::onUnlockReply(NetworkStatusCode status, const std::string& statusName, int httpStatus,
                             const std::string& reason, const std::string& body, const std::string& url,
                             const std::string& requestBody, const std::string& id,
                             const std::function<void()>& continuation)
{
    // One report failing leaves the trophy for the next synchronisation; the
    // others and the rest of this one go on.
    if (!succeeded(status, httpStatus, 201))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Trophies::requestUserTrophiesUnlock trophy %s error : %s",
                       id.c_str(), postFailure(url, requestBody, statusName, reason, body).c_str());
        return;
    }
    continuation();
}

// Reached only after the service confirmed the unlock with 201. From then on the trophy is no
// longer reported, and it becomes subject to withdrawal if a later list lacks it.
void Trophies::onUnlockSent(TrophyInformation* trophy)
{
    trophy->serverUnlocked = true;
    save();
}

// Fetches the account's total. It is asked for after the credit was confirmed, so that
// onServerPoints compares against a total read after that step.
void Trophies::requestMe(const std::string& baseUrl, const std::string& token,
                         std::function<void(int)> continuation)
{
    const std::string url = baseUrl + "api/me";
    const bool sent = mNetworkManager->get(url, authorizedJsonHeaders(token),
                         [this, url, continuation = std::move(continuation)](
                             NetworkStatusCode status, const std::string& statusName, int32_t httpStatus,
                             const std::string& reason, const std::string& body) {
                             onMeReply(status, statusName, httpStatus, reason, body, url, continuation);
                         });
    if (!sent)
        onNotSent(url, true);
}

void Trophies::onMeReply(NetworkStatusCode status, const std::string& statusName, int httpStatus,
                         const std::string& reason, const std::string& body, const std::string& url,
                         const std::function<void(int)>& continuation)
{
    pt::ptree tree;
    // A reply without any element ends the exchange without a word.
    if (!readJsonReply(status, statusName, httpStatus, reason, body, url, "Trophies::requestMe error : ", tree) ||
        tree.empty())
    {
        endSync();
        return;
    }
    // The points are read from inside the first top-level element, so [{"points": 700}] gives 700.
    // A flat {"points": 700} gives nothing, because its first element is the number itself. A
    // value that is not an integer is treated like a missing one.
    const auto points = tree.begin()->second.get_optional<int>("points");
    if (!points)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "points doesn't exists");
        endSync();
        return;
    }
    continuation(*points);
}

// Brings the two totals together by raising the lower one. Local points become the largest of the
// local total, the service's total and the sum of the unlocked trophies; whatever the service then
// lacks is credited. With 500 on the service, 450 here and 650 from unlocked trophies, local
// points go to 500, then 650, and 150 are credited.
void Trophies::onServerPoints(const std::string& baseUrl, const std::string& token, int serverPoints)
{
    if (mPoints < serverPoints)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Trophies::sync: Server has %d points, local has %d points. Changing local points from %d to %d",
                       serverPoints, mPoints, mPoints, serverPoints);
        mPoints = serverPoints;
    }
    const int unlocked = unlockedPoints();
    if (mPoints < unlocked)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Trophies::sync: Points sum from unlocked trophies is %d, but local has %d points. Changing "
                       "local points from %d to %d",
                       unlocked, mPoints, mPoints, unlocked);
        mPoints = unlocked;
    }
    if (mPoints == serverPoints)
    {
        endSync();
        return;
    }
    // Local points are never lowered here, so the difference is positive.
    const int difference = clampToInt(int64_t(mPoints) - serverPoints);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "Trophies::sync: Server has %d points, local has %d points. Changing server points from %d to %d "
                   "by adding %d",
                   serverPoints, mPoints, serverPoints, mPoints, difference);
    // The last step: its reply ends the synchronisation either way.
    requestCredits(baseUrl, token, difference, [this]() {
        save();
        endSync();
    });
}
} // namespace core
