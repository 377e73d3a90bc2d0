/*
 * Ties the life of the updater object to two process-wide hooks, the instance pointer and the
 * resource locator's probe. The constructor sets both and the destructor clears both; in between,
 * the probe reaches isAvailable through the instance pointer.
 */
#include "Core/Application/OnlineDatabase.h"

#include "Core/Application/Application.h"
#include "Core/Application/OnlineDatabaseListener.h"
#include "Platform/NetworkManager.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
OnlineDatabase* gOnlineDatabase = nullptr;
} // namespace

OnlineDatabase::OnlineDatabase()
    : mMasterManifestName("master.json"),
      mAssetsManifestName(std::string("assets-") + std::string() + ".json"),
      mNetworkManager(platform::NetworkManager::create())
{
    gOnlineDatabase = this;
    // The probe captures nothing and looks the instance up at each call, so it answers false once
    // the pointer is null instead of using a destroyed object.
    platform::ResourceLocator::setOverrideProbe([] {
        const OnlineDatabase* database = OnlineDatabase::instance();
        return database && database->isAvailable();
    });
    if (Application* application = Application::instance())
        addListener(application);
}

OnlineDatabase::~OnlineDatabase()
{
    if (Application* application = Application::instance())
        removeListener(application);
    // If a second object was constructed meanwhile, the pointer and the probe serve that one, so
    // destroying the first leaves both in place.
    if (gOnlineDatabase == this)
    {
        gOnlineDatabase = nullptr;
        platform::ResourceLocator::setOverrideProbe(nullptr);
    }
}

OnlineDatabase* OnlineDatabase::instance()
{
    return gOnlineDatabase;
}

void OnlineDatabase::addListener(OnlineDatabaseListener* listener)
{
    mListeners.add(listener);
}

void OnlineDatabase::removeListener(OnlineDatabaseListener* listener)
{
    mListeners.remove(listener);
}

bool OnlineDatabase::isAvailable() const
{
    return false;
}

void OnlineDatabase::deleteLocalDatabase()
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                   "OnlineDatabase::deleteLocalDatabase() -> define ONLINE_DATABASE is not defined");
}
} // namespace core
