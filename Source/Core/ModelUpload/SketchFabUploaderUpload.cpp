// The upload pipeline of SketchFabUploader: the scene export, the archive,
// the texture gathering, the request and its reply.
#include "Core/ModelUpload/SketchFabUploader.h"

#include "Core/Application/Application.h"
#include "Core/Application/IProject.h"
#include "Core/Application/IProjectManager.h"
#include "Core/Exports/SceneExporter.h"
#include "Core/Settings/ServiceSettings.h"
#include "Platform/FileHelper.h"
#include "Platform/NetworkManager.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
// Minus a quarter turn about X: the scene's Z up becomes the service's Y up.
const float kUploadRotation = -1.5707964f;
// The extensions under which a texture may be kept in the project archive,
// in the order they are tried.
const char* const kArchiveImageExtensions[] = {".webp", ".jpg", ".jpeg", ".png"};
// Entries are addressed as folder, slash, file name, as in "Textures/oak.webp". When a picture
// lies in both folders, zipExport takes the one under this folder.
const char* const kArchiveTexturesFolder = "Textures";
const char* const kArchivePlansFolder = "Plans";
const int kReencodeQuality = 80;

// Gives null when there is no application, no project manager or no open project, so the caller
// has a single null check to make.
core::IProject* currentUploadProject()
{
    core::Application* application = core::Application::instance();
    core::IProjectManager* projects = application ? application->projectManager() : nullptr;
    return projects ? projects->getCurrentProject() : nullptr;
}

void deleteIfPresent(const std::string& path)
{
    if (platform::FileHelper::fileExists(path))
        platform::FileHelper::deleteFile(path);
}

// The version folder of the content server's textures: the program version's
// first two parts ("5.1" for "5.1.3"), or the whole text when it has fewer.
std::string textureVersionFolder()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    const std::string version = platform ? platform->versionName() : std::string();
    const std::vector<std::string> parts = utilities::split(version, ".");
    return parts.size() >= 2 ? parts[0] + "." + parts[1] : version;
}

// A reply value as text: strings as they are, numbers and flags written out;
// objects, arrays and absent keys give an empty text.
std::string replyText(const QJsonObject& reply, const char* key)
{
    // An absent key yields an undefined value, which passes none of the three tests below and so
    // ends as the empty text.
    const QJsonValue value = reply.value(QLatin1String(key));
    if (value.isString())
        return value.toString().toStdString();
    // Seventeen significant digits are enough to restore a double exactly, and the 'g' form drops
    // trailing zeros, so 42 comes out as "42".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17).toStdString();
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    return std::string();
}

// The decoded pixels of an image, released with delete[].
struct DecodedPixels
{
    // The array form of unique_ptr is needed because the buffer comes from new[]; a plain
    // unique_ptr would release it with the wrong delete.
    std::unique_ptr<unsigned char[]> rows;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

// Re-encodes image file bytes in the format ("PNG" or "JPG"), top row first
// as the stored picture has it. The decoder hands out the bottom row first,
// rows padded to 4 bytes, so the rows are put back in file order with that
// stride; encoding them as delivered would mirror the picture top to bottom.
bool reencodeImage(const std::string& name, const std::string& bytes, const std::string& format,
                   std::vector<char>& encoded)
{
    DecodedPixels image;
    image.rows.reset(platform::FileHelper::loadImage(name, bytes, image.width, image.height, image.hasAlpha));
    // The sizes are checked before they are cast to size_t, where a negative value would turn into
    // a huge one and break the buffer arithmetic.
    if (!image.rows || image.width <= 0 || image.height <= 0)
        return false;
    const size_t pixelBytes = image.hasAlpha ? 4 : 3;
    // Rounds the row length up to a multiple of 4. A 5 pixel RGB row has 15 bytes: 15 + 3 = 18,
    // and clearing the low two bits gives 16. RGBA rows are multiples of 4 already and stay as
    // they are.
    const size_t stride = (static_cast<size_t>(image.width) * pixelBytes + 3) & ~size_t(3);
    const size_t height = static_cast<size_t>(image.height);
    std::vector<unsigned char> topFirst(stride * height);
    // With 3 rows, output row 0 comes from decoded row 2, row 1 from row 1 and row 2 from row 0.
    // Whole strides are copied, padding included, so the stride given to the encoder holds for the
    // new buffer too.
    for (size_t row = 0; row < height; ++row)
        std::memcpy(&topFirst[row * stride], &image.rows[(height - 1 - row) * stride], stride);
    return platform::FileHelper::encodeImage(
        topFirst.data(), image.width, image.height, static_cast<int>(stride), format, encoded, image.width,
        image.height, image.hasAlpha ? platform::FileHelper::ePixelTypeRgba : platform::FileHelper::ePixelTypeRgb,
        false, kReencodeQuality);
}
} // namespace

// Starts a run: export, rewrite of the materials, archive, textures, request. The result tells
// whether a run is pending on return, not whether the service took the model; that outcome arrives
// later through onUploadFinished.
bool SketchFabUploader::exportAndUpload()
{
    // Comes before anything is touched, because a run keeps its paths, texture lists and project
    // data in members that a second run would overwrite. The refusal leaves the flag set, as it
    // belongs to the run under way.
    if (mUploadPending)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "An upload to Sketchfab is already under way; the new one is refused");
        return false;
    }
    core::IProject* project = currentUploadProject();
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "No current project to upload to Sketchfab");
        return false;
    }
    const core::ServiceSettings settings = core::ServiceSettings::load();
    if (!settings.require(core::ServiceSettings::kHostingBase, mHostingBase) ||
        !settings.require(core::ServiceSettings::kHostingToken, mHostingToken))
        return false;
    // Kept in members because the archive step and the request may run from the download callback,
    // after this method has returned.
    mProjectName = project->getName();
    mProjectArchive = project->getFilePath();

    core::SceneExporter exporter;
    exporter.mExportObjects = true;
    // rewriteObjAndMtl looks for wall and room suffixes in the material names to decide which
    // materials a merge keeps first.
    exporter.mSuffixWallMaterials = true;
    exporter.mSuffixRoomMaterials = true;
    exporter.mStoreyMode = 1;
    exporter.setRotation(kUploadRotation);

    // A run that stopped early leaves its files behind, since the other clean-up is in
    // onUploadFinished. Removing them here means that an export which writes no MTL fails at the
    // read below instead of sending the former one.
    deleteIfPresent(mObjPath);
    deleteIfPresent(mMtlPath);
    deleteIfPresent(mZipPath);
    if (!exporter.exportObj(mObjPath))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Error exporting project for Sketchfab");
        return false;
    }
    // Has to come before the two files are read, as it changes them on disk, and before the
    // texture steps, as it fills mTextures. It returns nothing: an unreadable MTL shows up as a
    // failure of the read below.
    rewriteObjAndMtl();

    std::string obj;
    std::string mtl;
    // Pairs of pointers let one loop fill both strings. A failure here can simply return, because
    // the run is not marked as pending yet.
    for (const auto& file : {std::make_pair(&mObjPath, &obj), std::make_pair(&mMtlPath, &mtl)})
    {
        if (!platform::FileHelper::readFile(*file.first, *file.second))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant open file %s", file.first->c_str());
            return false;
        }
    }
    if (!platform::FileHelper::addStringToArchive(mZipPath, "export.mtl", mtl, true, true) ||
        !platform::FileHelper::addStringToArchive(mZipPath, "export.obj", obj, true, true))
        return false;

    if (!platform::FileHelper::fileExists(mTexturesFolder))
        platform::FileHelper::mkPath(mTexturesFolder);
    // Textures already in the folder are not fetched again. The folder and the name are joined
    // without a separator, so mTexturesFolder has to end with one.
    std::set<std::string> missing;
    for (const std::string& name : mTextures)
        if (!platform::FileHelper::fileExists(mTexturesFolder + name))
            missing.insert(name);
    // Cleared here and not in gatherTextures, which is skipped when nothing is missing; entries of
    // a former run would otherwise get into this archive.
    mArchiveTextures.clear();

    // Pending from here on: the download manager may call upload at once.
    mUploadPending = true;
    if (missing.empty())
    {
        // With nothing to wait for, the upload starts directly, and the flag is read afterwards
        // because a request that could not be sent has cleared it.
        uploadOrEndRun();
        return mUploadPending;
    }
    gatherTextures(missing, settings);
    // The download status is ignored on purpose of the flow: a texture that did not arrive is
    // logged by zipExport and left out. The callback holds this object's pointer, so the object
    // must outlive the downloads.
    mDownloadManager.startDownloads(
        [this](DownloadManager::DownloadsEndStatusCode, const std::string&) { uploadOrEndRun(); }, nullptr);
    return mUploadPending;
}

// Sorts the missing textures into those the project archive holds, noted in mArchiveTextures, and
// those to download. Downloads are just queued here; exportAndUpload starts them.
void SketchFabUploader::gatherTextures(const std::set<std::string>& missing, const core::ServiceSettings& settings)
{
    // The same folder that zipExport reads from, so that finished downloads are picked up there.
    mDownloadManager.mDestinationFolder = mTexturesFolder;
    mDownloadManager.mProgressMin = 0.0f;
    mDownloadManager.mProgressMax = 100.0f;
    const std::string textureFolder = "FabzatDatas/" + textureVersionFolder() + "/Database/PrintableTextures/";
    // The archive is listed once; a project not saved yet has none.
    std::vector<std::string> listed;
    if (!mProjectArchive.empty() && platform::FileHelper::fileExists(mProjectArchive))
        platform::FileHelper::listFilesInArchive(mProjectArchive, listed);
    // A set, because up to eight entry names are looked up for each missing texture: four
    // extensions in two folders.
    const std::set<std::string> entries(listed.begin(), listed.end());
    std::string contentBase;
    bool contentBaseAsked = false;
    for (const std::string& name : missing)
    {
        bool found = false;
        for (const char* extension : kArchiveImageExtensions)
        {
            // For "oak.jpg" the candidates are "oak.webp", "oak.jpg", "oak.jpeg" and "oak.png". A
            // name with neither ".jpg" nor ".png" in it stays the same in all four rounds, so it
            // is found just under its own name.
            const std::string candidate =
                utilities::replaceAll(utilities::replaceAll(name, ".jpg", extension), ".png", extension);
            if (entries.count(std::string(kArchiveTexturesFolder) + "/" + candidate) != 0 ||
                entries.count(std::string(kArchivePlansFolder) + "/" + candidate) != 0)
            {
                // The key is the name the MTL uses and the value the file name in the project
                // archive; zipExport needs both, to read the one and write the other.
                mArchiveTextures[name] = candidate;
                found = true;
                break;
            }
        }
        if (found)
            continue;
        // Without a content server the texture stays missing; the archive
        // step reports it and the upload goes on without it.
        if (!contentBaseAsked)
        {
            // Asked for when the first texture needs it, and once per call even if it fails; an
            // empty base then stands for "no server" for the remaining textures.
            settings.require(core::ServiceSettings::kContentServerBase, contentBase);
            contentBaseAsked = true;
        }
        if (contentBase.empty())
            continue;
        // The callback of the single download has nothing to do, as the run goes on from the
        // callback given to startDownloads.
        mDownloadManager.addDownload(contentBase + textureFolder + name,
                                     [](const std::string&, DownloadManager::DownloadEndStatusCode,
                                        const std::string&) {});
    }
    // Names found in the archive leave mTextures, or zipExport would also look for them in the
    // textures folder and log an error for each one not there.
    for (const auto& entry : mArchiveTextures)
        mTextures.erase(entry.first);
}

// After a successful send the flag stays set until onUploadFinished clears it. After a failed one
// no reply will come, so it is cleared here; otherwise later runs would be refused.
void SketchFabUploader::uploadOrEndRun()
{
    if (!upload())
        mUploadPending = false;
}

// Adds the textures to the archive that already holds the OBJ and MTL, under the names the MTL
// uses. A texture that fails is skipped, so one bad picture does not stop the upload.
void SketchFabUploader::zipExport()
{
    for (const std::string& name : mTextures)
    {
        const std::string path = mTexturesFolder + name;
        std::string bytes;
        if (!platform::FileHelper::readFile(path, bytes))
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Error opening '%s' for Sketchfab", path.c_str());
            continue;
        }
        if (!platform::FileHelper::addStringToArchive(mZipPath, name, bytes, true, true))
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Error writing '%s' to zip for Sketchfab",
                           path.c_str());
    }

    for (const auto& [name, candidate] : mArchiveTextures)
    {
        // The lookup found the image under one of the two folders; reading
        // the one that holds it keeps a failed first attempt out of the log.
        const std::string texturesEntry = std::string(kArchiveTexturesFolder) + "/" + candidate;
        const std::string entry = platform::FileHelper::fileExistInArchive(mProjectArchive, texturesEntry)
                                      ? texturesEntry
                                      : std::string(kArchivePlansFolder) + "/" + candidate;
        std::string bytes;
        if (!platform::FileHelper::readFileFromArchive(mProjectArchive, entry, bytes, true))
            continue;
        // The format follows the name the MTL uses, not the stored file: "oak.jpg" kept as
        // "oak.webp" is written as JPG, so the content matches its extension.
        const std::string extension = utilities::fileExtension(name);
        const std::string format = extension == "png" || extension == "PNG" ? "PNG" : "JPG";
        std::vector<char> encoded;
        if (!reencodeImage(candidate, bytes, format, encoded))
        {
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error opening image '%s' ", name.c_str());
            continue;
        }
        if (!platform::FileHelper::addBytesToArchive(mZipPath, name, encoded, true, true))
            utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Error writing '%s' to zip for Sketchfab",
                           name.c_str());
    }
}

// True means that the request was handed over, not that the service accepted it. On false the
// caller has to end the run.
bool SketchFabUploader::upload()
{
    // The textures must be in the archive before it is read into memory, as later additions would
    // not be sent.
    zipExport();
    std::string archive;
    if (!platform::FileHelper::readFile(mZipPath, archive))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't load %s", mZipPath.c_str());
        return false;
    }

    const auto field = [](const char* name, const std::string& value) {
        platform::NetworkRequestPart part;
        part.name = name;
        part.body = value;
        return part;
    };
    std::vector<platform::NetworkRequestPart> parts = {
        field("name", mProjectName),
        field("description", "Casabloc"),
        field("tags", "\"Casabloc\""),
        field("private", "0"),
        field("license", "by-nc-sa"),
        field("isPublished", "1"),
        field("isInspectable", "1"),
    };
    platform::NetworkRequestPart model = field("modelFile", std::string());
    model.fields = {{"Content-Type", "application/octet-stream"}, {"filename", mProjectName + ".zip"}};
    // Moved rather than copied, since the archive may be large. From here on its size has to be
    // taken from the part's body, as the log line does.
    model.body = std::move(archive);
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Uploading model to sketchFab : %llu bytes",
                   static_cast<unsigned long long>(model.body.size()));
    parts.push_back(std::move(model));

    const std::map<std::string, std::string> headers = {{"Authorization", "Token " + mHostingToken}};
    const bool sent = mNetworkManager->postMultipart(
        mHostingBase + "v3/models", headers, parts,
        [this](platform::NetworkStatusCode status, const std::string& message, int32_t httpStatus,
               const std::string& reasonPhrase, const std::string& body) {
            onUploadFinished(status, message, httpStatus, reasonPhrase, body);
        });
    if (!sent)
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't send the model to Sketchfab");
    return sent;
}

// Last step of a run that was sent: reads the reply, deletes the export files, ends the run and
// reports. After a failed transfer or unreadable JSON both texts stay empty, which is what the
// callback gets.
void SketchFabUploader::onUploadFinished(platform::NetworkStatusCode status, const std::string& message,
                                         int32_t httpStatus, const std::string&, const std::string& body)
{
    std::string uid;
    std::string uri;
    if (status != platform::NetworkStatusCode::Finished)
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__,
                       "projectUploadedToSketchfabError - Code %d / Error : '%s' ", httpStatus, message.c_str());
    }
    else
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Result ( %d ) : '%s'", httpStatus, body.c_str());
        QJsonParseError error;
        const QJsonDocument reply = QJsonDocument::fromJson(QByteArray::fromStdString(body), &error);
        if (error.error != QJsonParseError::NoError)
        {
            utilities::log(eLogLevelError, __FILE__, __LINE__, "json error");
        }
        else
        {
            // A reply that is valid JSON but not an object gives an empty object here, so both
            // texts are empty as well.
            uid = replyText(reply.object(), "uid");
            uri = replyText(reply.object(), "uri");
        }
    }

    // Deleted before the callback, because a run started from it writes to these same paths. The
    // textures folder is kept, which spares later runs the downloads.
    deleteIfPresent(mObjPath);
    deleteIfPresent(mMtlPath);
    deleteIfPresent(mZipPath);
    // Ended before the callback, which may start the next run.
    mUploadPending = false;
    if (mResultCallback)
        mResultCallback(uid, uri);
}
