#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace platform
{
class NetworkManager;
enum class NetworkStatusCode : int32_t;
} // namespace platform

// Fetches a queue of URLs one after the other and stores each response body
// as a file in a destination folder. Each download ends with its own
// callback, in queue order; a run ends with one all-done callback after the
// last of them. Progress is reported as a value in a range the owner sets.
// All calls and callbacks happen on the thread that created the manager.
class DownloadManager
{
public:
    enum DownloadEndStatusCode
    {
        DownloadSucceeded = 0,
        DownloadFailed = 1,
    };

    enum DownloadsEndStatusCode
    {
        AllDownloadsSucceeded = 0,
        SomeDownloadsFailed = 1,
    };

    using DownloadCallback =
        std::function<void(const std::string& url, DownloadEndStatusCode status, const std::string& message)>;
    using AllDoneCallback = std::function<void(DownloadsEndStatusCode status, const std::string& message)>;
    using ProgressCallback = std::function<void(float progress)>;

    struct Download
    {
        std::string url;
        DownloadCallback callback;
    };

    // With the program's HTTP client.
    DownloadManager();
    // With the given client, which the manager owns from now on.
    explicit DownloadManager(std::unique_ptr<platform::NetworkManager> networkManager);
    // Deletes the client first: a request still out is abandoned and its
    // completion never reaches this manager.
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // Queues a URL; a per-download callback may add more to the running run.
    void addDownload(const std::string& url, DownloadCallback callback);
    // Runs over the queue. Refused, with a warning, while a run is under way.
    void startDownloads(AllDoneCallback allDone, ProgressCallback progress);

    // The file a URL's body is stored in: its last path segment (query
    // included) in the destination folder; "download" when the segment is
    // empty, "." or "..". Without overwrite, an existing name gets the first
    // free suffix ".0", ".1", ...
    std::string destinationPath(const std::string& url) const;

    bool isRunning() const { return mRunning; }

    // Set by the owner before a run: where the bodies go, whether an existing
    // file is replaced, and the range the progress runs over (mProgressMax
    // itself is never reported).
    std::string mDestinationFolder;
    bool mOverwrite = true;
    float mProgressMax = 100.0f;
    float mProgressMin = 0.0f;

private:
    void downloadNext();
    void onDownloadFinished(platform::NetworkStatusCode status, const std::string& statusText, int32_t httpCode,
                            const std::string& reason, const std::string& body, const std::string& url,
                            const DownloadCallback& callback, const std::string& path);
    void addError(const std::string& message);

    std::unique_ptr<platform::NetworkManager> mNetworkManager;
    std::list<Download> mDownloads;
    int mSucceededCount = 0;
    int mCompletedCount = 0;
    int mTotalCount = 0;
    AllDoneCallback mAllDoneCallback;
    ProgressCallback mProgressCallback;
    // The failure messages of the current run, joined by ", ".
    std::string mErrors;
    bool mRunning = false;
};
