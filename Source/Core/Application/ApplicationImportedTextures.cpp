#include "Core/Application/Application.h"

#include "Core/Trophies/Trophies.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialManager.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <QUrl>

#include <memory>
#include <set>

namespace core
{
namespace
{
const std::vector<std::string> kPictureExtensions = {"png", "webp", "jpg", "jpeg"};
// Side of the square texture an imported picture becomes.
constexpr int kImportedTextureSide = 512;
constexpr int kImportedTextureQuality = 70;
// Each import counts once towards every one of them.
const char* const kImportTrophies[] = {"apprenti_createur",      "chef_d\xc5\x93uvre",  "createur_dans_lame",
                                       "createur_intermediaire", "expert_en_creation", "grands_designers"};

struct ImportFolders
{
    std::string pictures;
    std::string materials;
};

// The folders of the installed project paths; empty without them (logged once).
ImportFolders importFolders()
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::required();
    if (!paths)
        return {};
    return {paths->getImportedTexturesFolder(), paths->getMaterialsFolder()};
}

// A "file:" URL names a local file; cutting its scheme text would leave a
// relative path here.
std::string localPicturePath(const std::string& path)
{
    if (path.rfind("file:", 0) != 0)
        return path;
    return QUrl(QString::fromStdString(path)).toLocalFile().toStdString();
}

// The picture, or a null image when it cannot be read or declares more
// pixels than images may have.
QImage readPicture(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    const QSize size = reader.size();
    if (size.isValid() && int64_t(size.width()) * size.height() > platform::FileHelper::kMaxImagePixels)
        return QImage();
    return reader.read();
}

// The square at the picture's centre, scaled to the texture side and turned
// by the orientation, in 8-bit RGB(A).
QImage textureFromPicture(const QImage& picture, float orientation)
{
    const int w = picture.width();
    const int h = picture.height();
    const QImage square = float(w) / float(h) < 1.0f
                              ? picture.copy(0, int(float(h - w) / 2.0f), w, w)
                              : picture.copy(int(float(w - h) / 2.0f), 0, h, h);
    QImage texture = square.scaled(kImportedTextureSide, kImportedTextureSide, Qt::KeepAspectRatio,
                                   Qt::FastTransformation);
    if (orientation != 0.0f)
        texture = texture.transformed(QTransform().rotate(orientation), Qt::FastTransformation);
    return texture.convertToFormat(texture.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
}

bool saveWebP(const QImage& image, const std::string& path)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(kImportedTextureQuality);
    return writer.write(image) && platform::FileHelper::writeBytes(path, bytes.toStdString());
}

// Deletes the folder's files with one of the extensions whose id is the
// given one; answers the names it deleted. Pictures are matched in any case,
// as the imported list shows them.
std::set<std::string> deleteFilesOfId(const std::string& folder, const std::vector<std::string>& extensions,
                                      const std::string& id, bool ignoreCase)
{
    std::set<std::string> deleted;
    if (folder.empty() || !platform::FileHelper::fileExists(folder))
        return deleted;
    for (const std::string& file : platform::FileHelper::listFilesWithExtensions(folder, extensions, ignoreCase))
    {
        const std::string path = folder + "/" + file;
        if (utilities::fileBaseName(file) != id || !platform::FileHelper::fileExists(path))
            continue;
        if (platform::FileHelper::deleteFile(path))
            deleted.insert(file);
        else
            utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant delete imported texture '%s'", path.c_str());
    }
    return deleted;
}
} // namespace

bool Application::importTexture(const std::string& path, float orientation)
{
    const ImportFolders folders = importFolders();
    if (folders.pictures.empty())
        return false;
    const std::string picturePath = localPicturePath(path);
    // The id is what stored favourites and lookups know the picture by; an
    // empty one would give a hidden ".webp" that no lookup finds.
    const std::string stem = utilities::fileBaseName(picturePath);
    if (stem.empty())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't import \"%s\": its file name gives no id",
                       picturePath.c_str());
        return false;
    }
    if (!platform::FileHelper::fileExists(folders.pictures))
        platform::FileHelper::mkPath(folders.pictures);

    // Without a picture there is no texture: no material may point to one.
    const std::string texturePath = folders.pictures + "/" + stem + ".webp";
    const QImage picture = readPicture(picturePath);
    if (picture.isNull() || !saveWebP(textureFromPicture(picture, orientation), texturePath))
    {
        utilities::log(eLogLevelWarning, __FILE__, __LINE__, "ERROR Saving file %s", texturePath.c_str());
        return false;
    }
    utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Saved file %s", texturePath.c_str());

    const auto material = std::make_shared<engine3D::Material>();
    engine3D::MaterialManager::getInstance()->initMaterialFromTexture(texturePath, *material);
    material->setName(stem);
    if (!platform::FileHelper::fileExists(folders.materials))
        platform::FileHelper::mkPath(folders.materials);
    material->saveFile(folders.materials + "/" + stem + ".mat");

    if (mTrophies)
        for (const char* trophy : kImportTrophies)
            mTrophies->incrementTrophy(trophy);
    return true;
}

std::vector<MaterialInformation> Application::importedMaterials() const
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::installed();
    return MaterialInformation::importedPictures(paths ? paths->getImportedTexturesFolder() : std::string());
}

void Application::deleteImportedTexture(const std::string& id)
{
    const ImportFolders folders = importFolders();
    const std::set<std::string> pictures = deleteFilesOfId(folders.pictures, kPictureExtensions, id, true);
    deleteFilesOfId(folders.materials, {"mat"}, id, false);

    const std::vector<MaterialInformation> favorites = mFavoriteMaterials;
    for (const MaterialInformation& favorite : favorites)
    {
        // Favourites read back from the state file keep the file name alone.
        if (!pictures.count(utilities::fileName(favorite.picturePath)))
            continue;
        const float* color = favorite.overlayColor;
        const int position = isFavoriteMaterial(favorite.id, color[0], color[1], color[2]);
        if (position < 0)
            continue;
        mFavoriteMaterials.erase(mFavoriteMaterials.begin() + position);
        saveApplicationData();
    }
}
} // namespace core
