#pragma once

#include "Core/Application/IProject.h"
#include "Platform/FileHelper.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace core
{
// The in-memory record of one project: what the project list shows and what
// the web gallery needs to know, mirrored from the "project.meta" entry of the
// project's archive. The record holds neither the scene (the application has
// it while the project is open) nor its own path: the project manager, which
// owns the records, registers each under its archive path.
class Project : public IProject
{
public:
    // The archive's entries and the name parts of its side files.
    static constexpr const char* kMimetypeEntry = "mimetype";
    static constexpr const char* kMimetype = "application/cblk";
    static constexpr const char* kMetaDataEntry = "project.meta";
    static constexpr const char* kSceneEntry = "project.proto";
    static constexpr const char* kThumbnailEntry = "project.proto.bmp";
    static constexpr uint32_t kProtoVersion = 9;
    static constexpr int kThumbnailHeight = 355;
    // The most bytes read of the metadata and of the scene entry: far above
    // what a real project holds, far below what a few damaged bytes may
    // announce.
    static constexpr size_t kMaxMetaDataBytes = size_t(4) << 20;
    static constexpr size_t kMaxSceneBytes = size_t(512) << 20;
    // The most bytes the entries of an archive read whole announce together:
    // the scene's cap and the pictures' budget.
    static constexpr size_t kMaxArchiveReadBytes = kMaxSceneBytes + platform::FileHelper::kMaxPictureBudgetBytes;
    // The limits of a read of the whole archive: the scene and the metadata
    // held to their caps, pictures to the picture cap, the sum to
    // kMaxArchiveReadBytes.
    static platform::FileHelper::ArchiveReadLimits archiveReadLimits();

    // A fresh record: a new random uuid, the current time as modification
    // date and working-time stamp, working time 1, public, camera mode "3D".
    Project();
    ~Project() override;
    Project(const Project&) = delete;
    // Copies every member, the name and the gallery id through their
    // properties so that readers of this record hear of the change.
    Project& operator=(const Project& other);

    void emptySlot() {}

    // The name and the gallery id, read as dependencies of a binding being
    // evaluated; setting an equal value notifies nobody.
    std::string getName() const override { return mName.get(); }
    void setName(const std::string& name) { mName.set(name); }
    const std::string& getGalleryId() const { return mGalleryId.get(); }
    void setGalleryId(const std::string& id) { mGalleryId.set(id); }

    // setName, then the metadata rewrite; its result.
    bool rename(const std::string& name);
    // The path the project manager registered the record under; empty when
    // it is not registered.
    std::string getFilePath() const override;
    // True when the record is the project manager's current project.
    bool isCurrent() const;
    // The archive's folder relative to the projects folder, without a
    // leading "/": "" at the top, "Kitchens/Old" in that sub-folder.
    std::string getRelativeDirectory() const;
    // The same for an archive path, without looking the record up.
    static std::string relativeDirectoryOf(const std::string& archivePath);
    // Assigns the uuid, then rewrites the metadata; its result.
    bool setUuid(const std::string& uuid);
    // Sets the modification date to now in whole seconds, then rewrites the
    // metadata; its result.
    bool touch();
    // Marks the record as a sample project (no cloud copy, no gallery
    // identity) and writes its metadata into the given archive, registered
    // or not.
    bool saveAsDefaultProject(const std::string& archivePath);
    // Takes the source's place in the gallery lineage (its gallery id, or
    // else its original-project id, as the original; its creator), leaves the
    // gallery, then rewrites the metadata; its result.
    bool inheritGalleryIds(const Project& source);

    // The archive. saveProjectAsCblk saves the record and the current scene
    // into the archive the project manager gives for the record; saveArchive
    // into the given one. Either way the archive under its own name is at
    // every moment the previous or the new complete save. The flag is kept
    // for the callers and has no effect.
    bool saveProjectAsCblk(bool flag);
    bool saveArchive(bool flag, const std::string& archivePath);
    // Why the last save failed, in plain words; empty after a save that
    // succeeded.
    std::string getLastSaveError() const override { return mLastSaveError; }
    // Rewrites the "project.meta" entry of the record's own archive alone;
    // false, writing nothing, while the record is not registered.
    bool saveMetaData();
    // The metadata message of the record, serialised into the stream; every
    // success makes the project manager send its project-list refresh.
    bool writeMetaData(std::ostream& stream);
    // Parses a metadata message and fills the record from it; a message that
    // does not parse (bad bytes, a required field missing) leaves the record
    // untouched.
    bool readMetaData(std::istream& stream);
    // readMetaData on the "project.meta" entry of the archive.
    bool loadMetaData(const std::string& archivePath);
    // Renders the thumbnail through the application's thumbnail manager and
    // stores it as "project.proto.bmp" in the record's archive.
    bool saveThumbnail() override;

    // The temporary and backup files of a save of the archive: ".N_tmp" and
    // ".N_old" beside it, N the archive's name without its extension.
    static std::string temporaryPath(const std::string& archivePath);
    static std::string backupPath(const std::string& archivePath);
    // The modification date as read from a stored one: seconds are turned
    // into milliseconds, and dates before the format existed or after now
    // become 0.
    static uint64_t cleanModificationDate(uint64_t stored, int64_t now);

    float getAreaSize() const { return mAreaSize; }
    int32_t getRoomsNumber() const { return mRoomsNumber; }
    const std::string& getDescription() const { return mDescription; }
    void setDescription(const std::string& description) { mDescription = description; }
    const std::vector<std::string>& getSnapshots() const { return mSnapshots; }
    const std::vector<std::string>& getTags() const { return mTags; }
    bool isPublic() const { return mIsPublic; }
    bool isOnCloud() const { return mIsOnCloud; }
    void setIsOnCloud(bool onCloud) { mIsOnCloud = onCloud; }
    const std::string& getUuid() const { return mUuid; }
    const std::string& getGalleryOriginalProjectId() const { return mGalleryOriginalProjectId; }
    void setGalleryOriginalProjectId(const std::string& id) { mGalleryOriginalProjectId = id; }
    const std::string& getGalleryOwnerId() const { return mGalleryOwnerId; }
    void setGalleryOwnerId(const std::string& id) { mGalleryOwnerId = id; }
    const std::string& getGalleryCreatorId() const { return mGalleryCreatorId; }
    void setGalleryCreatorId(const std::string& id) { mGalleryCreatorId = id; }
    uint64_t getLastModificationDate() const { return mLastModificationDate; }
    void setLastModificationDate(uint64_t date) { mLastModificationDate = date; }
    uint64_t getWorkingTime() const { return mWorkingTime; }
    uint64_t getWorkingTimeStamp() const { return mWorkingTimeStamp; }
    const std::string& getContributors() const { return mContributors; }
    void setContributors(const std::string& contributors) { mContributors = contributors; }
    bool isDefaultProject() const { return mIsDefaultProject; }
    void setIsDefaultProject(bool isDefault) { mIsDefaultProject = isDefault; }
    const std::string& getCameraMode() const { return mCameraMode; }
    void setCameraMode(const std::string& mode) { mCameraMode = mode; }
    uint32_t getProtoVersion() const { return mProtoVersion; }
    // The archive failed to open in this run: the projects screen says so
    // instead of asking for its picture again.
    bool isDamaged() const { return mDamaged; }
    void setDamaged(bool damaged) { mDamaged = damaged; }

private:
    // The entries a save writes from what the program holds: the type
    // marker, the metadata and the scene; false, with the reason kept, when
    // one cannot be made.
    bool collectEntries(std::vector<platform::FileHelper::ArchiveEntry>& entries);
    // Writes the entries, then every other entry of the last complete save
    // that reads back whole, into the temporary file, and renames it over the
    // archive; false, with the reason kept, leaving the archive as it was.
    bool writeArchive(const std::string& archivePath, std::vector<platform::FileHelper::ArchiveEntry> entries);
    // Writes one entry into the existing archive.
    bool writeEntry(const std::string& archivePath, const char* entry, const std::string& bytes);
    // The bookkeeping of a save: dates, working time and, for the current
    // project, the area and the room count.
    void updateBeforeSave();

    utilities::BasicProperty<std::string, Project, &Project::emptySlot> mName{this};
    utilities::BasicProperty<std::string, Project, &Project::emptySlot> mGalleryId{this};
    float mAreaSize = 0.0f;
    int32_t mRoomsNumber = 0;
    std::string mDescription;
    std::vector<std::string> mSnapshots;
    std::vector<std::string> mTags;
    bool mIsPublic = true;
    bool mIsOnCloud = false;
    std::string mUuid;
    std::string mGalleryOriginalProjectId;
    std::string mGalleryOwnerId;
    std::string mGalleryCreatorId;
    uint64_t mLastModificationDate = 0;
    uint64_t mWorkingTime = 1;
    uint64_t mWorkingTimeStamp = 0;
    std::string mContributors;
    bool mIsDefaultProject = false;
    std::string mCameraMode = "3D";
    uint32_t mProtoVersion = 0;
    std::string mLastSaveError;
    bool mDamaged = false;
};
} // namespace core
