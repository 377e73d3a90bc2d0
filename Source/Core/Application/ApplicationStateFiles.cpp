/*
 * Keeps small lists of application state, and one accepted disclaimer, as protobuf messages in
 * separate files under the platform's backup folder. Loads and saves get their path from
 * stateFilePath, then go through readStateFile or writeStateFile, which do the logging. A load
 * empties its list in memory first, so a failed one leaves it empty instead of stale. A save
 * writes the whole list, so the matching load has to come first or the stored entries are lost.
 */
#include "Core/Application/Application.h"

#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/core.pb.h"
#include "Math/math.pb.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <algorithm>
#include <iterator>

namespace core
{
namespace
{
// Each name starts with a slash because stateFilePath appends it straight to the folder, and skips
// that one character when it traces the name.
const char* const kApplicationDataFile = "/application.data";
const char* const kFavoriteObjectsFile = "/favorites-objets.data";
const char* const kWhatsNewFile = "/whatsnew.dat";
const char* const kDisclaimerFile = "/huaweiDisclaimer.dat";

// Callers pass their own file and line, so that the popup carries the place of the failure and not
// of this helper. Without a platform object nothing is shown.
void showErrorPopup(const char* file, int line, const std::string& title, const std::string& text)
{
    if (platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance())
        platform->errorPopup(file, line, title, text);
}

// Serialises the message and replaces the file with it, whole or not at all.
bool writeStateFile(const google::protobuf::MessageLite& message, const std::string& path)
{
    std::string bytes;
    // The chain stops at the first failure: an empty path, which stateFilePath gives when there is
    // no platform object, or a message that cannot be serialised never reaches the write, and the
    // earlier file stays as it was.
    if (!path.empty() && message.SerializeToString(&bytes) && platform::FileHelper::writeFile(path, bytes))
        return true;
    utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't save file : \"%s\"", path.c_str());
    return false;
}

// What a load reports when the file cannot be used: the ERROR texts, and
// the title of an error popup showing the same text (null: no popup).
struct StateFileReport
{
    std::string unreadable;
    std::string unparsable;
    // Set by loadApplicationData alone; the other loads leave it null, so their failures only
    // reach the log.
    const char* popupTitle = nullptr;
};

// Reads and parses the file into the message; false when it is missing or
// cannot be used. A file that exists but cannot be used is reported and kept
// beside it as path + ".bad" (a file that cannot even be read is copied when
// the file system lets it, never over an earlier copy): the next save of the
// list, now empty, replaces the file.
bool readStateFile(const std::string& path, google::protobuf::MessageLite& message, const StateFileReport& report)
{
    // A missing file is the normal state of a first run, so it returns without a log or a popup.
    if (!platform::FileHelper::fileExists(path))
        return false;
    const std::string kept = path + ".bad";
    std::string bytes;
    const bool read = platform::FileHelper::readFile(path, bytes);
    // A failed parse may leave the message partly filled, so callers must not use it after a false
    // return.
    if (read && message.ParseFromString(bytes))
        return true;
    // Bytes that were read but not parsed are written out from memory, so "whatsnew.dat" is kept
    // as "whatsnew.dat.bad". A file that gave no bytes can only be copied by the file system, and
    // a directory under that name is left alone.
    if (!read && !platform::FileHelper::isDirectory(path))
        platform::FileHelper::copyFile(path, kept);
    else if (read && platform::FileHelper::writeBytes(kept, bytes))
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Kept \"%s\" as \"%s\"", path.c_str(), kept.c_str());
    else if (read)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Could not keep \"%s\" as \"%s\"", path.c_str(),
                       kept.c_str());
    const std::string& text = read ? report.unparsable : report.unreadable;
    if (report.popupTitle)
        showErrorPopup(__FILE__, __LINE__, report.popupTitle, text);
    utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", text.c_str());
    return false;
}
} // namespace

std::string Application::stateFilePath(const char* name, char access)
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    if (!platform)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No platform object: no state file \"%s\"", name);
        return std::string();
    }
    // The trace entry is the access sign and the name without its slash, for example
    // "<application.data" for a load and ">application.data" for a save.
    traceEntry(access + std::string(name + 1));
    return platform->backupPath() + name;
}

void Application::loadApplicationData()
{
    mFavoriteMaterials.clear();
    mChipsToHide.clear();
    const std::string path = stateFilePath(kApplicationDataFile, '<');
    // A path that is not empty also proves that the platform object exists, which the next
    // statement dereferences without a check.
    if (path.empty())
        return;
    // Earlier versions kept the file in the internal storage; that copy stays.
    const std::string oldPath = platform::PlatformSpecifications::instance()->internalStoragePath() +
                                kApplicationDataFile;
    // The copy is made only while the new file is absent, so an old one never replaces newer data.
    // If the copy fails, the read below finds no file and the lists stay empty.
    if (!platform::FileHelper::fileExists(path) && platform::FileHelper::fileExists(oldPath))
        platform::FileHelper::copyFile(oldPath, path);
    proto::core::ApplicationData message;
    if (!readStateFile(path, message, {"Can't open application data.", "Can't parse application data.", "Error"}))
        return;
    for (const proto::core::FavoriteMaterial& entry : message.favorite_materials())
    {
        MaterialInformation favorite;
        favorite.id = entry.id();
        favorite.overlayColor[0] = entry.overlaycolor().x();
        favorite.overlayColor[1] = entry.overlaycolor().y();
        favorite.overlayColor[2] = entry.overlaycolor().z();
        // A damaged file: such a colour could never be looked up.
        if (!std::all_of(std::begin(favorite.overlayColor), std::end(favorite.overlayColor),
                         MaterialInformation::isOverlayColorComponent))
        {
            utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                           "Favourite material \"%s\" with an overlay colour outside 0 to 255: ignored",
                           favorite.id.c_str());
            // Only this entry is dropped and the rest still load; the next save then writes the
            // list without it.
            continue;
        }
        favorite.overlayColorIndexes[0] = entry.overlaycolorindexes().x();
        favorite.overlayColorIndexes[1] = entry.overlaycolorindexes().y();
        // Only the file name is kept: the folder may have moved since.
        favorite.picturePath = utilities::fileName(entry.filepath());
        // An entry marked as imported but without a picture name is loaded as not imported.
        favorite.imported = entry.imported() && !favorite.picturePath.empty();
        // A negative result means not in the list yet. The id and the colour make the key: of two
        // entries with the same id and colour 10, 20, 30, the first stays, even if their colour
        // indexes differ.
        if (isFavoriteMaterial(favorite.id, favorite.overlayColor[0], favorite.overlayColor[1],
                               favorite.overlayColor[2]) < 0)
            mFavoriteMaterials.push_back(std::move(favorite));
    }
    // Repeated chips are dropped, and the order of first appearance is kept.
    for (const std::string& chip : message.chips_to_hide())
        if (std::find(mChipsToHide.begin(), mChipsToHide.end(), chip) == mChipsToHide.end())
            mChipsToHide.push_back(chip);
}

bool Application::saveApplicationData()
{
    proto::core::ApplicationData message;
    for (const MaterialInformation& favorite : mFavoriteMaterials)
    {
        proto::core::FavoriteMaterial* entry = message.add_favorite_materials();
        entry->set_id(favorite.id);
        proto::math::Vector3f* color = entry->mutable_overlaycolor();
        color->set_x(favorite.overlayColor[0]);
        color->set_y(favorite.overlayColor[1]);
        color->set_z(favorite.overlayColor[2]);
        proto::math::Vector2f* indexes = entry->mutable_overlaycolorindexes();
        indexes->set_x(favorite.overlayColorIndexes[0]);
        indexes->set_y(favorite.overlayColorIndexes[1]);
        entry->set_imported(favorite.imported);
        entry->set_filepath(favorite.picturePath);
    }
    for (const std::string& chip : mChipsToHide)
        message.add_chips_to_hide(chip);
    const std::string path = stateFilePath(kApplicationDataFile, '>');
    if (writeStateFile(message, path))
        return true;
    // The log entry was already written by writeStateFile; this adds the message for the user,
    // which the other saves do not show.
    showErrorPopup(__FILE__, __LINE__, "ERROR", "Application data save error, please free disk space on your storage.");
    return false;
}

void Application::loadFavoriteObjects()
{
    mFavoriteObjects.clear();
    proto::core::ApplicationData message;
    if (!readStateFile(stateFilePath(kFavoriteObjectsFile, '<'), message,
                       {"Can't open favorites-objets.data.", "Can't parse favorites-objets.data."}))
        return;
    // The list holds the database's own object pointers, not copies. Ids the database does not
    // know are skipped, and without a database manager the list stays empty, so the database must
    // be ready before this load.
    for (const proto::core::FavoriteObjects& entry : message.favorite_objects())
        if (ObjectInformation* object = mDatabaseManager ? mDatabaseManager->getObjectById(entry.id()) : nullptr)
            mFavoriteObjects.push_back(object);
}

bool Application::saveFavoriteObjects()
{
    proto::core::ApplicationData message;
    for (const ObjectInformation* object : mFavoriteObjects)
        message.add_favorite_objects()->set_id(object->id);
    // Uses the same message type as the application data but fills only the favourite objects, in
    // a separate file, so neither save touches the other's entries.
    return writeStateFile(message, stateFilePath(kFavoriteObjectsFile, '>'));
}

void Application::loadWhatsNewData()
{
    mWhatsNewSeenVersions.clear();
    const std::string path = stateFilePath(kWhatsNewFile, '<');
    proto::core::WhatsNewPopup message;
    if (!readStateFile(path, message,
                       {"Can't load What's New data from file: " + path, "Can't parse What's New data."}))
        return;
    for (const std::string& version : message.versions())
    {
        mWhatsNewSeenVersions.push_back(version);
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "WHAT'S NEW POPUP SEEN FOR VERSION %s", version.c_str());
    }
}

bool Application::saveWhatsNewData()
{
    proto::core::WhatsNewPopup message;
    for (const std::string& version : mWhatsNewSeenVersions)
        message.add_versions(version);
    return writeStateFile(message, stateFilePath(kWhatsNewFile, '>'));
}

bool Application::showWhatsNew(const std::string& version) const
{
    // True while the version is not in the seen list, compared as exact text: "1.2" and "1.2.0"
    // count as different versions.
    return std::find(mWhatsNewSeenVersions.begin(), mWhatsNewSeenVersions.end(), version) ==
           mWhatsNewSeenVersions.end();
}

void Application::markWhatsNewSeen(const std::string& version)
{
    // Keeps each version in the list once and avoids a needless write when it was already seen.
    if (!showWhatsNew(version))
        return;
    mWhatsNewSeenVersions.push_back(version);
    saveWhatsNewData();
}

bool Application::validateHuaweiDisclaimer()
{
    proto::core::HuaweiDisclaimer message;
    message.set_validated(true);
    return writeStateFile(message, stateFilePath(kDisclaimerFile, '>'));
}
} // namespace core
