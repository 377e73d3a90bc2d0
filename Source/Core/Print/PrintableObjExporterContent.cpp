// The content server's printable data mirrored into the cache folder: the
// file list and its digest, the printable models of the storey's objects,
// the fallback version's folder, and the objects left out of the print.

#include "Architecture/Object.h"
#include "Core/Application/Application.h"
#include "Core/Application/IArchitectureSiteManager.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Print/PrintableObjExporter.h"
#include "Core/Settings/ServiceSettings.h"
#include "Core/Sites/ArchitectureSite.h"
#include "Engine3D/MeshManager.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecifications.h"
#include "Utilities/Log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMetaObject>

#include <set>

namespace engine3D
{
namespace
{
// The mesh manager's group of the printable models.
constexpr const char* kPrintableMeshGroup = "default";
// The catalogue category of doors, windows and other openings.
constexpr const char* kOpeningsCategory = "Ouvertures";
// Starts and ends with a slash because contentUrl() puts it straight after the version folder;
// relativePathOf() cuts just past its last slash.
constexpr const char* kDatabaseFolder = "/Database/";
// Has no leading slash: contentUrl() makes sure that the base address ends with one.
constexpr const char* kContentRoot = "FabzatDatas/";
constexpr const char* kModelsFolder = "PrintableModels/";
// Returned in place of a digest. It is not hexadecimal, so it can never equal a real SHA-1 and a
// file that can't be read counts as a mismatch.
constexpr const char* kHashError = "OnlineDatabaseWrapper::generateHash ERROR";

// The object entities of the storey being edited.
std::vector<core::ObjectEntity*> currentStoreyObjectEntities()
{
    // Stays empty when the application, the site manager or the site is missing, so callers can
    // loop over the result without checks of their own.
    std::vector<core::ObjectEntity*> objects;
    const core::Application* application = core::Application::instance();
    core::IArchitectureSiteManager* sites = application ? application->architectureSiteManager() : nullptr;
    if (const core::ArchitectureSite* site = sites ? sites->architectureSite() : nullptr)
        site->currentStoreyObjectEntities(objects);
    return objects;
}

// The catalogue ids of the openings' category and its sub-categories.
std::set<std::string> openingIds()
{
    // A set, because an object may turn up under more than one category and the caller only asks
    // whether an id is present.
    std::set<std::string> ids;
    core::DatabaseManager* database = core::DatabaseManager::instance();
    // Without a database no object is recognised as an opening, and doors and windows then go
    // through the same tests as the other objects.
    if (!database)
        return ids;
    for (const std::string& category : database->categoryAndSubCategoryIds(kOpeningsCategory))
        for (const core::ObjectInformation* object : database->getObjectsFromCategory(category))
            if (object)
                ids.insert(object->id);
    return ids;
}

// The version whose folder of the content server is asked first.
std::string contentVersion()
{
    platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
    return platform ? platform->versionName() : std::string();
}

// The relative path of a content-server URL (after its "/Database/").
QString relativePathOf(const std::string& url)
{
    // The base address may hold the same names: the search starts at the
    // content root, which the version folder follows.
    const size_t root = url.rfind(kContentRoot);
    // A failed first search is passed on as npos, so one test below covers both. For
    // "base/FabzatDatas/V/Database/PrintableModels/a.mod" the result is "PrintableModels/a.mod",
    // the form of the keys in the file list. The version folder drops out, so a fallback URL gives
    // the same key.
    const size_t database = root == std::string::npos ? root : url.find(kDatabaseFolder, root);
    return database == std::string::npos
               ? QString()
               : QString::fromStdString(url.substr(database + std::char_traits<char>::length(kDatabaseFolder)));
}
} // namespace

// Reads lines of the form "path;digest" into a map from relative path to digest. A file that can't
// be opened gives an empty map, which callers see as a list that names nothing.
QMap<QString, QString> PrintableObjExporter::readFileList(const QString& path)
{
    QMap<QString, QString> list;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return list;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
    {
        // Trimming also removes the carriage return of Windows line ends, which would otherwise
        // stay on the digest and spoil the comparison. Empty parts are dropped before the count,
        // so ";abc" has one field and is skipped.
        const QStringList fields = line.trimmed().split(';', Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        // Fields after the second are ignored, and a path listed twice keeps the digest of its
        // last line.
        list.insert(fields[0], fields[1]);
    }
    return list;
}

// SHA-1 of the file's content as 40 lowercase hexadecimal digits, or kHashError. Callers compare
// the text as it is, so a listed digest in capitals would not match.
QString PrintableObjExporter::generateHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kHashError;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Read in blocks so that a large model is never held in memory whole. An empty file skips the
    // loop and gives the digest of no data, not an error.
    while (!file.atEnd())
    {
        const QByteArray block = file.read(8192);
        // An empty block alone is not a failure; the file's error state tells a failed read from
        // the end of the data.
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return kHashError;
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Builds base + "FabzatDatas/" + version + "/Database/" + relative path. The result is empty when
// the base address setting can't be had: downloadFile() reports that as a failure, while
// queueContentFile() queues nothing.
std::string PrintableObjExporter::contentUrl(const std::string& relativePath)
{
    std::string base;
    if (!core::ServiceSettings::load().require(core::ServiceSettings::kContentServerBase, base))
        return std::string();
    if (base.back() != '/')
        base += '/';
    return base + kContentRoot + contentVersion() + kDatabaseFolder + relativePath;
}

// Fetches one file into the cache folder as a batch of its own. The outcome reaches the caller
// through onAllDone, which is why the callback of the single download is left empty.
void PrintableObjExporter::downloadFile(const std::string& url, DownloadManager::AllDoneCallback onAllDone)
{
    // Whether the network is there is judged by the request's own failure.
    if (url.empty())
    {
        // Reported as a request's failure is, through the event loop: the
        // print-mode entry that asked finishes before the mode is left.
        QMetaObject::invokeMethod(
            this, [onAllDone] { onAllDone(DownloadManager::SomeDownloadsFailed, "no content server"); },
            Qt::QueuedConnection);
        return;
    }
    mDownloadManager.mDestinationFolder = mCacheFolder;
    mDownloadManager.mProgressMin = 0.0f;
    mDownloadManager.mProgressMax = 1.0f;
    mDownloadManager.addDownload(url, [](const std::string&, DownloadManager::DownloadEndStatusCode,
                                         const std::string&) {});
    mDownloadManager.startDownloads(std::move(onAllDone), nullptr);
}

void PrintableObjExporter::downloadFileListHash()
{
    // Cleared first so that a failed request can't leave the digest of an earlier run behind.
    mFileListDigest.clear();
    const std::string url = contentUrl(kFileListHashName);
    downloadFile(url, [this, url](DownloadManager::DownloadsEndStatusCode status, const std::string& message) {
        if (status != DownloadManager::AllDownloadsSucceeded)
            downloadFileListHashError(url, message);
        else
            downloadFileListHashFinished();
    });
}

// Decides whether the cached file list still holds: if its SHA-1 equals the digest just fetched,
// the list is used as it is, otherwise it is downloaded again.
void PrintableObjExporter::downloadFileListHashFinished()
{
    const std::string hashPath = mCacheFolder + "/" + kFileListHashName;
    const std::string listPath = mCacheFolder + "/" + kFileListName;
    std::string text;
    // A download that reported success but left no digest cannot be trusted
    // any more than a failed one: waiting for it would never end.
    if (!platform::FileHelper::fileExists(hashPath) || !platform::FileHelper::readFile(hashPath, text))
    {
        downloadFileListHashError(hashPath, "the digest of the file list is missing");
        return;
    }
    // Removed once its text is in memory. If it stayed, the existence check above could pass on a
    // later run with this old digest.
    platform::FileHelper::deleteFile(hashPath);
    // Only the first line counts. An empty file gives an empty digest, which generateHash() never
    // returns, so the list is then treated as out of date.
    mFileListDigest = QString::fromStdString(text).split('\n').value(0).trimmed();
    if (platform::FileHelper::fileExists(listPath) &&
        generateHash(QString::fromStdString(listPath)) == mFileListDigest)
        preparePrintableObjects(0.0f, 100.0f);
    else
        downloadFileList();
}

void PrintableObjExporter::downloadFileList()
{
    const std::string url = contentUrl(kFileListName);
    downloadFile(url, [this, url](DownloadManager::DownloadsEndStatusCode status, const std::string& message) {
        if (status != DownloadManager::AllDownloadsSucceeded)
            downloadFileListError(url, message);
        else
            downloadFileListFinished();
    });
}

void PrintableObjExporter::downloadFileListFinished()
{
    const std::string listPath = mCacheFolder + "/" + kFileListName;
    // A list that does not match its digest is truncated or stale: it is not
    // kept, so that the next entry fetches it again.
    if (generateHash(QString::fromStdString(listPath)) != mFileListDigest)
    {
        platform::FileHelper::deleteFile(listPath);
        downloadFileListError(listPath, "the file list does not match its digest");
        return;
    }
    preparePrintableObjects(0.0f, 100.0f);
}

// Tells whether a finished download may be kept. On a mismatch it deletes the file and replaces
// message; when the request itself failed, message keeps the download's own text.
bool PrintableObjExporter::downloadVerified(const std::string& url, DownloadManager::DownloadEndStatusCode status,
                                            std::string& message)
{
    if (status != DownloadManager::DownloadSucceeded)
        return false;
    // The key leaves out the version, so a file from the fallback folder is checked against the
    // same digest as the first try. A path that is not in the list has nothing to compare with and
    // passes on its download status alone.
    const QString listed = mFileList.value(relativePathOf(url));
    if (listed.isEmpty())
        return true;
    const std::string path = mDownloadManager.destinationPath(url);
    if (generateHash(QString::fromStdString(path)) == listed)
        return true;
    // Must not stay on disk: printableObjectsDownloaded() shows any model file that exists,
    // without hashing it again.
    platform::FileHelper::deleteFile(path);
    message = "the downloaded file does not match its digest";
    return false;
}

// Second and last try for a file, asked from the fallback version's folder. A failure of the retry
// goes straight to downloadFallbackFailed(), so no file is requested more than twice.
void PrintableObjExporter::downloadFallback(const std::string& url, const std::string& errorString)
{
    // Only the version folder after the content root changes: the base
    // address may hold the same text.
    const std::string versionFolder = std::string(kContentRoot) + contentVersion() + "/";
    const size_t root = url.rfind(kContentRoot);
    std::string fallback = url;
    // The version must follow the content root directly. With version V,
    // "base/FabzatDatas/V/Database/a" becomes "base/FabzatDatas/", then kFallbackVersion, then
    // "/Database/a". A URL of another form stays unchanged and is reported as failed below.
    if (root != std::string::npos && url.compare(root, versionFolder.size(), versionFolder) == 0)
        fallback =
            url.substr(0, root) + kContentRoot + kFallbackVersion + "/" + url.substr(root + versionFolder.size());
    if (fallback == url)
    {
        // Already the fallback folder's: there is nothing left to try.
        downloadFallbackFailed(url, errorString);
        return;
    }
    // Added from within the callback of the failed download, with no new startDownloads(): this
    // relies on the manager taking additions while its batch is running.
    mDownloadManager.addDownload(fallback, [this](const std::string& retried,
                                                  DownloadManager::DownloadEndStatusCode status,
                                                  const std::string& message) {
        std::string error = message;
        if (!downloadVerified(retried, status, error))
            downloadFallbackFailed(retried, error);
    });
}

// Adds one content file to the batch that preparePrintableObjects() starts later. localPath serves
// only for the cache check and is not handed to the manager, so it must name the place where the
// manager stores this URL's file.
void PrintableObjExporter::queueContentFile(const std::string& relativePath, const std::string& localPath)
{
    const QString listed = mFileList.value(QString::fromStdString(relativePath));
    // A cached copy is reused only if its digest equals the listed one, so a model changed on the
    // server is fetched again.
    if (!listed.isEmpty() && platform::FileHelper::fileExists(localPath) &&
        generateHash(QString::fromStdString(localPath)) == listed)
        return;
    const std::string url = contentUrl(relativePath);
    if (url.empty())
        return;
    mDownloadManager.addDownload(url, [this](const std::string& first, DownloadManager::DownloadEndStatusCode status,
                                             const std::string& message) {
        std::string error = message;
        if (!downloadVerified(first, status, error))
            downloadFallback(first, error);
    });
}

// Sorts the storey's objects into those left out, those whose model can be shown at once and those
// whose files must come first, then starts the batch. Needs the file list in the cache folder;
// without it, it logs a warning and returns before the progress display is turned on.
void PrintableObjExporter::preparePrintableObjects(float progressStart, float progressEnd)
{
    const std::string listPath = mCacheFolder + "/" + kFileListName;
    if (!platform::FileHelper::fileExists(listPath))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "PrintableObjExporter: no file list in \"%s\"",
                       mCacheFolder.c_str());
        return;
    }
    mFileList = readFileList(QString::fromStdString(listPath));
    core::Application* application = core::Application::instance();
    if (application)
        application->setExportFor3DPrintProgressVisibility(true);
    // Maps the ids met in this run to their model paths. It keeps a model from being queued twice
    // and tells printableObjectsDownloaded() which entities await one.
    mPrintableModels.clear();
    mDownloadManager.mDestinationFolder = mCacheFolder;
    mDownloadManager.mProgressMin = progressStart;
    mDownloadManager.mProgressMax = progressEnd;

    const std::set<std::string> openings = openingIds();
    MeshManager* meshes = MeshManager::getInstance();
    for (core::ObjectEntity* entity : currentStoreyObjectEntities())
    {
        const arch::Object* object = entity->getObject();
        if (!object)
            continue;
        const std::string& id = object->typeName();
        // Openings are passed over without being listed among the excluded objects.
        if (openings.count(id) != 0)
            continue;
        const arch::EConstraintType type = object->constraintType();
        if (type == arch::ConstraintTypeRoomCeiling)
        {
            mExcludedObjects.emplace_back(QString::fromStdString(id), kExcludedCeiling);
            continue;
        }
        // Leaves out an object that hangs free: no node holds it and its underside is above height
        // 0. With a bottom at 1.2 it is excluded; at 0 it stands on the ground and goes on.
        if ((type == arch::ConstraintTypeWallAttached || type == arch::ConstraintTypeFlyingAllowed) &&
            object->constraint().prevNode == nullptr && object->getWorldBottom() > 0.0f)
        {
            mExcludedObjects.emplace_back(QString::fromStdString(id), kExcludedWallConstraints);
            continue;
        }
        // Local mode takes the models from the assets beside the resource folder, so nothing is
        // queued or entered in mPrintableModels for them.
        if (mPrint3DLocal)
        {
            platform::PlatformSpecifications* platform = platform::PlatformSpecifications::instance();
            const std::string resources = platform ? platform->resourcePath() : std::string();
            entity->setSubEntityMaterial(kPrintableMeshGroup,
                                         resources + "/../assets/PrintableModelsExported/" + id + ".mod");
            continue;
        }
        // The print parts show through the entity's own visibility.
        if (entity->hasSubEntities())
            continue;
        const std::string modelPath = mCacheFolder + "/" + id + ".mod";
        std::vector<Mesh*> loaded;
        // A model the mesh manager already holds is shown at once, with no hashing or download.
        if (meshes && meshes->findMeshes(kPrintableMeshGroup, modelPath, loaded))
        {
            entity->setSubEntityMaterial(kPrintableMeshGroup, modelPath);
            continue;
        }
        // emplace() fails for an id already met, so three chairs of one type give one download or
        // one exclusion entry. The other two get their model in printableObjectsDownloaded(),
        // which goes over the entities again.
        if (!mPrintableModels.emplace(id, modelPath).second)
            continue;
        const std::string model = kModelsFolder + id + ".mod";
        if (!mFileList.contains(QString::fromStdString(model)))
            mExcludedObjects.emplace_back(QString::fromStdString(id), kExcludedOtherReasons);
        else
            queueContentFile(model, modelPath);
        // The .matl file is optional: when the list lacks it, the object is still printed and not
        // excluded.
        const std::string library = kModelsFolder + id + ".matl";
        if (mFileList.contains(QString::fromStdString(library)))
            queueContentFile(library, mCacheFolder + "/" + id + ".matl");
    }

    // Started even if nothing was queued, as the preview is reached through this callback. The
    // overall status is ignored: failures were handled file by file, and the next step looks at
    // which files exist.
    mDownloadManager.startDownloads(
        [this](DownloadManager::DownloadsEndStatusCode, const std::string&) { printableObjectsDownloaded(); },
        [this](float progress) { updateProgressBar(progress); });
}

// Gives the waiting entities their models and announces the preview. The entities are asked for
// anew instead of being kept over the download, during which the storey's content may have
// changed.
void PrintableObjExporter::printableObjectsDownloaded()
{
    for (core::ObjectEntity* entity : currentStoreyObjectEntities())
    {
        const arch::Object* object = entity->getObject();
        const auto model = object ? mPrintableModels.find(object->typeName()) : mPrintableModels.end();
        // Skips entities that already have their print parts, and those whose model did not arrive
        // or was deleted after a digest mismatch.
        if (model != mPrintableModels.end() && !entity->hasSubEntities() &&
            platform::FileHelper::fileExists(model->second))
            entity->setSubEntityMaterial(kPrintableMeshGroup, model->second);
    }
    // Every model there is has come: the scene turns into the print preview.
    emit printableModelsReady();
}
} // namespace engine3D
