#include "Core/Projects/Project.h"

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Core/Application/Application.h"
#include "Core/Application/IThumbnailManager.h"
#include "Core/DatabaseManager/DateTimer.h"
#include "Core/Projects/ProjectManager.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Core/Sites/ArchitectureSiteManager.h"
#include "Core/SkinManager/SkinManager.h"
#include "Core/Trophies/Trophies.h"
#include "Core/core.pb.h"
#include "Engine3D/RenderTarget.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/Uuid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace core
{
namespace
{
const char* const kSerializeFailed = "serializedProject.SerializeToOstream failed";
const char* const kWorkingTimeTrophy = "bourreau_du_travail";
// Stored dates up to this value are in seconds.
const uint64_t kLatestDateInSeconds = 9999999999ull;
// Dates in milliseconds before this one predate the format: they are junk.
const uint64_t kEarliestDateInMs = 1506895200000ull;

// Removes what a failed save left at the temporary path.
void discardTemporary(const std::string& temporary)
{
    if (platform::FileHelper::fileExists(temporary))
        platform::FileHelper::deleteFile(temporary);
}

// Side files lie beside the archive, hidden, without an extension.
std::string sideFilePath(const std::string& archivePath, const char* suffix)
{
    const std::string folder = utilities::directoryName(archivePath);
    const std::string name = utilities::fileNameWithoutExtension(archivePath);
    return (folder.empty() ? std::string() : folder + "/") + "." + name + suffix;
}
} // namespace

Project::Project()
    : mUuid(utilities::generateUuid()),
      mLastModificationDate(static_cast<uint64_t>(currentTimeMs())),
      mWorkingTimeStamp(static_cast<uint64_t>(currentTimeMs()))
{
}

Project::~Project() = default;

Project& Project::operator=(const Project& other)
{
    if (this == &other)
        return *this;
    setName(other.mName.value());
    setGalleryId(other.mGalleryId.value());
    mAreaSize = other.mAreaSize;
    mRoomsNumber = other.mRoomsNumber;
    mDescription = other.mDescription;
    mSnapshots = other.mSnapshots;
    mTags = other.mTags;
    mIsPublic = other.mIsPublic;
    mIsOnCloud = other.mIsOnCloud;
    mUuid = other.mUuid;
    mGalleryOriginalProjectId = other.mGalleryOriginalProjectId;
    mGalleryOwnerId = other.mGalleryOwnerId;
    mGalleryCreatorId = other.mGalleryCreatorId;
    mLastModificationDate = other.mLastModificationDate;
    mWorkingTime = other.mWorkingTime;
    mWorkingTimeStamp = other.mWorkingTimeStamp;
    mContributors = other.mContributors;
    mIsDefaultProject = other.mIsDefaultProject;
    mCameraMode = other.mCameraMode;
    mProtoVersion = other.mProtoVersion;
    return *this;
}

bool Project::rename(const std::string& name)
{
    setName(name);
    return saveMetaData();
}

std::string Project::getFilePath() const
{
    const ProjectManager* manager = ProjectManager::instance();
    return manager ? manager->getProjectFilePath(this) : std::string();
}

bool Project::isCurrent() const
{
    const ProjectManager* manager = ProjectManager::instance();
    return manager && manager->getCurrentProject() == this;
}

std::string Project::getRelativeDirectory() const
{
    return relativeDirectoryOf(getFilePath());
}

std::string Project::relativeDirectoryOf(const std::string& archivePath)
{
    const ProjectManager* manager = ProjectManager::instance();
    const std::string folder = utilities::directoryName(archivePath);
    return manager ? utilities::relativePath(manager->getProjectsPath(), folder) : folder;
}

bool Project::setUuid(const std::string& uuid)
{
    mUuid = uuid;
    return saveMetaData();
}

bool Project::touch()
{
    mLastModificationDate = static_cast<uint64_t>(currentTimeMs() / 1000) * 1000;
    return saveMetaData();
}

bool Project::saveAsDefaultProject(const std::string& archivePath)
{
    mIsOnCloud = false;
    setGalleryId(std::string());
    mGalleryOriginalProjectId.clear();
    mGalleryOwnerId.clear();
    mGalleryCreatorId.clear();
    mIsDefaultProject = true;
    std::ostringstream stream;
    if (!writeMetaData(stream))
        return false;
    return writeEntry(archivePath, kMetaDataEntry, stream.str());
}

bool Project::inheritGalleryIds(const Project& source)
{
    const std::string& sourceGalleryId = source.mGalleryId.get();
    const std::string original = sourceGalleryId.empty() ? source.mGalleryOriginalProjectId : sourceGalleryId;
    const std::string creator = source.mGalleryCreatorId;
    mGalleryOriginalProjectId = original;
    mGalleryCreatorId = creator;
    setGalleryId(std::string());
    mGalleryOwnerId.clear();
    return saveMetaData();
}

// Adding to a missing archive would create one holding that entry alone,
// without the type marker and the scene, which no load could open. libzip's
// edit copies the other entries as they are stored, and fails on an archive
// with a damaged one: the archive is then written anew from what reads back.
bool Project::writeEntry(const std::string& archivePath, const char* entry, const std::string& bytes)
{
    if (!platform::FileHelper::fileExists(archivePath))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Project: no archive '%s' to write '%s' into",
                       archivePath.c_str(), entry);
        return false;
    }
    if (platform::FileHelper::addStringToArchive(archivePath, entry, bytes, true, true))
        return true;
    utilities::log(eLogLevelWarning, __FILE__, __LINE__, "Project: '%s' written anew to hold '%s'",
                   archivePath.c_str(), entry);
    return writeArchive(archivePath, {{kMimetypeEntry, kMimetype, false}, {entry, bytes, true}});
}

bool Project::saveProjectAsCblk(bool flag)
{
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Project::saveProjectAsCblk");
    return saveArchive(flag, getFilePath());
}

platform::FileHelper::ArchiveReadLimits Project::archiveReadLimits()
{
    platform::FileHelper::ArchiveReadLimits limits;
    limits.namedCaps = {{kSceneEntry, kMaxSceneBytes}, {kMetaDataEntry, kMaxMetaDataBytes}};
    limits.budget = kMaxArchiveReadBytes;
    return limits;
}

// The new archive is built whole in the temporary file from what the program
// holds and only then renamed over the archive in one step, so the archive
// never disappears and is never half written, whatever moment the program
// stops at. The entries a save does not write itself (the thumbnail, the
// plan pictures) come from the last complete save, in the one session that
// reads it and writes the new archive; each is read through to check it
// before it is copied, never copied blind: a damaged entry of the old
// archive is left out rather than making every later save fail. Every
// failure removes the temporary file, leaves the archive as it was and keeps
// the reason for the caller.
bool Project::saveArchive(bool /*flag*/, const std::string& archivePath)
{
    mLastSaveError.clear();
    if (archivePath.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Project::saveArchive: the project has no archive path");
        mLastSaveError = "the project has no file";
        return false;
    }
    std::vector<platform::FileHelper::ArchiveEntry> entries;
    if (!collectEntries(entries))
        return false;
    return writeArchive(archivePath, std::move(entries));
}

bool Project::writeArchive(const std::string& archivePath, std::vector<platform::FileHelper::ArchiveEntry> entries)
{
    const std::string temporary = temporaryPath(archivePath);
    const std::string backup = backupPath(archivePath);
    if (platform::FileHelper::fileExists(temporary) && !platform::FileHelper::deleteFile(temporary))
    {
        mLastSaveError = "the folder can't be written";
        return false;
    }
    // A backup left by an interrupted save of an older version is the last
    // complete save when the archive is missing.
    const std::string base = platform::FileHelper::fileExists(archivePath) ? archivePath
                             : platform::FileHelper::fileExists(backup)    ? backup
                                                                           : std::string();
    const auto holdsScene = [&entries] {
        return std::any_of(entries.begin(), entries.end(),
                           [](const platform::FileHelper::ArchiveEntry& entry) { return entry.name == kSceneEntry; });
    };
    // A save carries the scene: the base's other entries are taken in the
    // session that writes the new archive, so the base is opened once. A
    // write of other entries alone takes the base's first, as it must see
    // that the scene reads back before anything is written.
    std::string copiedBase = base;
    if (!holdsScene() && !base.empty())
    {
        std::vector<std::string> written;
        for (const platform::FileHelper::ArchiveEntry& entry : entries)
            written.push_back(entry.name);
        platform::FileHelper::readArchiveEntries(base, written, archiveReadLimits(), entries);
        copiedBase.clear();
    }
    // A write that does not carry the scene itself never drops it.
    if (!holdsScene())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Project: the scene of '%s' does not read back",
                       archivePath.c_str());
        mLastSaveError = "the project file is damaged";
        return false;
    }

    if (!platform::FileHelper::writeNewArchive(temporary, entries, &mLastSaveError, copiedBase))
    {
        discardTemporary(temporary);
        return false;
    }
    if (!platform::FileHelper::replaceFile(temporary, archivePath))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "platform::FileHelper::rename '%s' -> '%s'",
                       temporary.c_str(), archivePath.c_str());
        mLastSaveError = "the file can't be replaced";
        discardTemporary(temporary);
        return false;
    }
    if (platform::FileHelper::fileExists(backup))
        platform::FileHelper::deleteFile(backup);
    return true;
}

bool Project::collectEntries(std::vector<platform::FileHelper::ArchiveEntry>& entries)
{
    updateBeforeSave();
    entries.push_back({kMimetypeEntry, kMimetype, false});

    std::ostringstream meta;
    if (!writeMetaData(meta))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", kSerializeFailed);
        mLastSaveError = "the project can't be encoded";
        return false;
    }
    entries.push_back({kMetaDataEntry, meta.str(), true});

    // Without the scene the archive would lose the house: nothing is written.
    const SceneManager* sceneManager = SceneManager::instance();
    if (!sceneManager)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Project::saveArchive: no scene manager, nothing saved");
        mLastSaveError = "no house to save";
        return false;
    }
    proto::core::SceneManager scene;
    sceneManager->saveProject(&scene);
    std::string sceneBytes;
    if (!scene.SerializeToString(&sceneBytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "%s", kSerializeFailed);
        mLastSaveError = "the project can't be encoded";
        return false;
    }
    entries.push_back({kSceneEntry, std::move(sceneBytes), true});
    return true;
}

void Project::updateBeforeSave()
{
    const int64_t nowMs = currentTimeMs();
    const uint64_t now = nowMs > 0 ? static_cast<uint64_t>(nowMs) : 0;
    mLastModificationDate = now;
    if (mWorkingTime != 0)
    {
        // A clock set back adds nothing, rather than wrapping the unsigned
        // difference into centuries of work.
        if (now > mWorkingTimeStamp)
            mWorkingTime += now - mWorkingTimeStamp;
        if (Trophies* trophies = Trophies::instance())
            trophies->setTrophyValue(kWorkingTimeTrophy, static_cast<int32_t>(mWorkingTime / 60000));
        mWorkingTimeStamp = now;
    }
    if (!isCurrent())
        return;
    const ArchitectureSiteManager* sites = ArchitectureSiteManager::instance();
    const ArchitectureSite* site = sites ? sites->architectureSite() : nullptr;
    const arch::Architecture* architecture = site ? site->architecture() : nullptr;
    if (!architecture)
        return;
    mAreaSize = architecture->indoorAreaSize();
    const arch::Storey* storey = architecture->currentStorey();
    mRoomsNumber = storey ? static_cast<int32_t>(storey->rooms().size()) : 0;
}

bool Project::saveMetaData()
{
    std::ostringstream stream;
    if (!writeMetaData(stream))
        return false;
    const std::string path = getFilePath();
    if (path.empty())
        return false;
    return writeEntry(path, kMetaDataEntry, stream.str());
}

bool Project::writeMetaData(std::ostream& stream)
{
    proto::core::ProjectMetaData message;
    message.set_name(mName.get());
    message.set_area_size(mAreaSize);
    message.set_description(mDescription);
    for (const std::string& snapshot : mSnapshots)
        message.add_snapshots(snapshot);
    for (const std::string& tag : mTags)
        message.add_tags(tag);
    message.set_is_public(mIsPublic);
    message.set_protoversion(kProtoVersion);
    message.set_uuid(mUuid);
    message.set_is_on_cloud(mIsOnCloud);
    message.set_gallery_id(mGalleryId.get());
    message.set_last_modification_date(mLastModificationDate);
    message.set_gallery_original_project_id(mGalleryOriginalProjectId);
    message.set_gallery_owner_id(mGalleryOwnerId);
    message.set_gallery_creator_id(mGalleryCreatorId);
    // A project whose time is not tracked keeps it that way when read back.
    if (mWorkingTime != 0)
        message.set_working_time(mWorkingTime);
    message.set_contributors(mContributors);
    message.set_is_default_project(mIsDefaultProject);
    message.set_camera_mode(mCameraMode);
    message.set_rooms_number(mRoomsNumber);
    if (!message.SerializeToOstream(&stream))
        return false;
    if (ProjectManager* manager = ProjectManager::instance())
        manager->notifyProjectsReset();
    return true;
}

bool Project::readMetaData(std::istream& stream)
{
    proto::core::ProjectMetaData message;
    if (!message.ParseFromIstream(&stream))
        return false;
    setName(message.name());
    mAreaSize = message.area_size();
    mDescription = message.description();
    mSnapshots.insert(mSnapshots.end(), message.snapshots().begin(), message.snapshots().end());
    mTags.insert(mTags.end(), message.tags().begin(), message.tags().end());
    mIsPublic = message.is_public();
    mProtoVersion = message.protoversion();
    // The uuid names the project's folders of pictures: one that is no plain
    // uuid ("../x", a path, empty) is replaced in memory, and the fresh one is
    // stored at the next save. Without this a copied archive could make the
    // share screen write or delete files anywhere.
    mUuid = message.uuid();
    if (!utilities::isPlainUuid(mUuid))
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "Project \"%s\": its uuid (%zu bytes) is no plain uuid -> a fresh one", mName.get().c_str(),
                       mUuid.size());
        mUuid = utilities::generateUuid();
    }
    mIsOnCloud = message.is_on_cloud();
    setGalleryId(message.gallery_id());
    mLastModificationDate = cleanModificationDate(message.last_modification_date(), currentTimeMs());
    mGalleryOriginalProjectId = message.gallery_original_project_id();
    mGalleryOwnerId = message.gallery_owner_id();
    mGalleryCreatorId = message.gallery_creator_id();
    mWorkingTime = message.working_time();
    mContributors = message.contributors();
    mIsDefaultProject = message.is_default_project();
    mCameraMode = message.has_camera_mode() ? message.camera_mode() : std::string("3D");
    mRoomsNumber = message.rooms_number();
    return true;
}

bool Project::loadMetaData(const std::string& archivePath)
{
    std::string bytes;
    if (!platform::FileHelper::readFileFromArchive(archivePath, kMetaDataEntry, bytes, true, kMaxMetaDataBytes))
        return false;
    std::istringstream stream(bytes);
    return readMetaData(stream);
}

bool Project::saveThumbnail()
{
    const Application* application = Application::instance();
    IThumbnailManager* thumbnails = application ? application->thumbnailManager() : nullptr;
    if (!thumbnails)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Project::saveThumbnail: no thumbnail manager");
        return false;
    }
    const SkinManager* skin = SkinManager::instance();
    const float ratio = skin ? skin->thumbnailRatio.get() : 0.0f;
    const float scaled = std::floor(static_cast<float>(kThumbnailHeight) * ratio);
    // A skin without a usable ratio gives no picture size.
    if (!(scaled >= 1.0f && scaled <= 16384.0f))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Project::saveThumbnail: no thumbnail ratio");
        return false;
    }
    const int width = static_cast<int>(scaled);
    const engine3D::RenderTarget* target = application->renderTarget();
    const int targetWidth = target ? target->getWidth() : 0;
    const int targetHeight = target ? target->getHeight() : 0;
    // Rendered k times larger, as large as the render target allows, and
    // scaled down smoothly.
    int factor = 1;
    while (targetWidth >= (factor + 1) * width && targetHeight >= (factor + 1) * kThumbnailHeight)
        ++factor;
    const int renderWidth = width * factor;
    const int renderHeight = kThumbnailHeight * factor;

    std::vector<unsigned char> pixels;
    thumbnails->renderThumbnail(pixels, renderWidth, renderHeight);
    if (pixels.empty())
        return false;
    // A short buffer would be read past its end by the encoder.
    const size_t needed = static_cast<size_t>(renderWidth) * static_cast<size_t>(renderHeight) * 4;
    if (pixels.size() < needed)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Project::saveThumbnail: %zu bytes of pixels for a %d x %d picture", pixels.size(),
                       renderWidth, renderHeight);
        return false;
    }
    std::vector<char> png;
    if (!platform::FileHelper::encodeImage(pixels.data(), renderWidth, renderHeight, renderWidth * 4, "png", png,
                                           width, kThumbnailHeight, platform::FileHelper::ePixelTypeRgba, false,
                                           100))
        return false;
    const std::string path = getFilePath();
    if (path.empty())
        return false;
    return writeEntry(path, kThumbnailEntry, std::string(png.begin(), png.end()));
}

std::string Project::temporaryPath(const std::string& archivePath)
{
    return sideFilePath(archivePath, "_tmp");
}

std::string Project::backupPath(const std::string& archivePath)
{
    return sideFilePath(archivePath, "_old");
}

uint64_t Project::cleanModificationDate(uint64_t stored, int64_t now)
{
    uint64_t date = stored;
    if (date <= kLatestDateInSeconds)
        date *= 1000;
    else if (date < kEarliestDateInMs)
        date = 0;
    if (now >= 0 && date > static_cast<uint64_t>(now))
        date = 0;
    return date;
}
} // namespace core
