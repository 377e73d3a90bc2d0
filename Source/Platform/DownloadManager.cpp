/*
 * Works through a queue of URLs one request at a time and saves each body that arrives to disk. A
 * run is a loop made of callbacks: downloadNext() takes the front entry and sends it, the
 * completion leads to onDownloadFinished(), and that calls downloadNext() again until the queue is
 * empty and the run's result is reported. A failed download adds its text to mErrors and does not
 * stop the run.
 */
#include "Platform/DownloadManager.h"

#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <utility>

DownloadManager::DownloadManager()
    : DownloadManager(std::unique_ptr<platform::NetworkManager>(platform::NetworkManager::create()))
{
}

DownloadManager::DownloadManager(std::unique_ptr<platform::NetworkManager> networkManager)
    : mNetworkManager(std::move(networkManager))
{
}

DownloadManager::~DownloadManager()
{
    // The client drops the completions still pending, which hold this manager.
    mNetworkManager.reset();
}

// The callback must hold a function, since it is called without a check; only the progress
// callback may be empty.
void DownloadManager::addDownload(const std::string& url, DownloadCallback callback)
{
    mDownloads.push_back({url, std::move(callback)});
    // Lets a URL added during a run count in the progress; startDownloads() sets the total afresh
    // from the queue.
    ++mTotalCount;
}

void DownloadManager::startDownloads(AllDoneCallback allDone, ProgressCallback progress)
{
    if (mRunning)
    {
        // Resetting the counts under a request that is still out would end
        // the run twice; queued URLs join the run under way instead.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "DownloadManager: a run is under way, startDownloads is ignored\n");
        return;
    }
    mTotalCount = static_cast<int>(mDownloads.size());
    mSucceededCount = 0;
    mCompletedCount = 0;
    mAllDoneCallback = std::move(allDone);
    mProgressCallback = std::move(progress);
    mRunning = true;
    downloadNext();
}

void DownloadManager::downloadNext()
{
    if (mDownloads.empty())
    {
        // All state of the run is cleared before the final callback, so that a startDownloads()
        // made inside it is accepted and its values are not wiped afterwards.
        mSucceededCount = 0;
        mCompletedCount = 0;
        mTotalCount = 0;
        const std::string errors = std::move(mErrors);
        mErrors.clear();
        mRunning = false;
        // Moved out first: the callback may start the next run, which stores
        // a new one.
        AllDoneCallback allDone = std::move(mAllDoneCallback);
        // A moved-from function has an unspecified value, so it is emptied explicitly.
        mAllDoneCallback = nullptr;
        if (!errors.empty())
            allDone(SomeDownloadsFailed, errors);
        else
            allDone(AllDownloadsSucceeded, "Finished");
        return;
    }

    Download download = std::move(mDownloads.front());
    mDownloads.pop_front();
    const std::string path = destinationPath(download.url);
    const std::string url = download.url;
    // Holds its own copies of the URL and path, because the queue entry is gone by the time the
    // answer comes.
    auto completion = [this, url, callback = std::move(download.callback), path](
                          platform::NetworkStatusCode status, const std::string& statusText, int32_t httpCode,
                          const std::string& reason, const std::string& body) {
        onDownloadFinished(status, statusText, httpCode, reason, body, url, callback, path);
    };
    if (!mNetworkManager->get(url, completion))
    {
        // Never sent, so never answered: fail it here rather than stall the queue.
        completion(platform::NetworkStatusCode::OtherError,
                   platform::networkStatusName(platform::NetworkStatusCode::OtherError), 0, "", "");
    }
}

std::string DownloadManager::destinationPath(const std::string& url) const
{
    std::string name = utilities::fileName(url);
    // "." and ".." would name a folder, not a file.
    if (name.empty() || name == "." || name == "..")
        name = "download";
    std::string path = mDestinationFolder;
    // With an empty folder the bare name is kept, relative to the current folder; a leading slash
    // would point to the root.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    if (mOverwrite || !platform::FileHelper::fileExists(path))
        return path;
    // With "out/a.zip" and "out/a.zip.0" both present, the result is "out/a.zip.1".
    for (unsigned int n = 0;; ++n)
    {
        const std::string numbered = path + "." + std::to_string(n);
        if (!platform::FileHelper::fileExists(numbered))
            return numbered;
    }
}

void DownloadManager::onDownloadFinished(platform::NetworkStatusCode status, const std::string& statusText,
                                         int32_t httpCode, const std::string& reason, const std::string& body,
                                         const std::string& url, const DownloadCallback& callback,
                                         const std::string& path)
{
    // Reported before the count goes up, so it tells how much was done before this download: four
    // downloads over 0 to 100 give 0, 25, 50 and 75. The total is at least 1 here, as this
    // download is part of it.
    if (mProgressCallback)
    {
        mProgressCallback(static_cast<float>(mCompletedCount) / static_cast<float>(mTotalCount) *
                              (mProgressMax - mProgressMin) +
                          mProgressMin);
    }
    ++mCompletedCount;

    // Both the transfer and the HTTP answer must be good: a completed transfer with code 404 is a
    // failure, and its body is not saved.
    if (status == platform::NetworkStatusCode::Finished && httpCode == 200)
    {
        if (platform::FileHelper::writeFile(path, body))
        {
            ++mSucceededCount;
            callback(url, DownloadSucceeded, "Finished");
        }
        else
        {
            // A body that is not on disk is a failed download.
            const std::string message =
                utilities::format("Error saving file '%s' for download '%s'\n", path.c_str(),
                                  platform::addressForLog(url).c_str());
            utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", message.c_str());
            callback(url, DownloadFailed, message);
            addError(message);
        }
    }
    else
    {
        const std::string message =
            utilities::format("Failed: %s %s %s\n", platform::addressForLog(url).c_str(), statusText.c_str(),
                              reason.c_str());
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", message.c_str());
        callback(url, DownloadFailed, message);
        addError(message);
    }
    // Comes after the callback, so URLs the callback has queued are seen before the queue is found
    // empty.
    downloadNext();
}

void DownloadManager::addError(const std::string& message)
{
    if (!mErrors.empty())
        mErrors += ", ";
    mErrors += message;
}
