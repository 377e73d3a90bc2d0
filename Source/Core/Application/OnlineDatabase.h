#pragma once

#include "Utilities/ListenerList.h"

#include <memory>
#include <string>

namespace platform
{
class NetworkManager;
}

namespace core
{
class OnlineDatabaseListener;

// The online catalogue updater. The feature is absent from this program: the
// object exists, keeps its listeners and a network client, and answers every
// question with "not available", so the catalogue always comes from the
// resource package and the resource locator never serves downloaded files.
// One instance per process; main thread only.
class OnlineDatabase
{
public:
    // Adds the application, when one exists, to the listeners, and makes the
    // resource locator ask isAvailable before it looks for downloaded files.
    OnlineDatabase();
    virtual ~OnlineDatabase();
    OnlineDatabase(const OnlineDatabase&) = delete;
    OnlineDatabase& operator=(const OnlineDatabase&) = delete;

    // The living instance, or null.
    static OnlineDatabase* instance();

    void addListener(OnlineDatabaseListener* listener);
    void removeListener(OnlineDatabaseListener* listener);
    bool hasListener(const OnlineDatabaseListener* listener) const { return mListeners.contains(listener); }

    // Always false.
    bool isAvailable() const;
    // Logs that the feature is absent; deletes nothing.
    void deleteLocalDatabase();

    const std::string& masterManifestName() const { return mMasterManifestName; }
    const std::string& assetsManifestName() const { return mAssetsManifestName; }

private:
    utilities::ListenerList<OnlineDatabaseListener> mListeners;
    std::string mMasterManifestName;
    std::string mAssetsManifestName;
    std::unique_ptr<platform::NetworkManager> mNetworkManager;
};
} // namespace core
