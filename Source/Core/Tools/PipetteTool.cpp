/*
 * Splits the material of a tapped surface into a base name, two picture indices and an overlay
 * colour, and hands them to the application. A tap runs in a fixed order: pick the sub-entity,
 * derive the name, parse the overlay values, copy the material's files out of the project archive,
 * then publish. The last pick is kept in three members, which publish updates or reads and finish
 * resets. The copies are best effort: a missing folder, archive or entry is passed over and the
 * pick is published all the same.
 */
#include "Core/Tools/PipetteTool.h"

#include "Core/Application/Application.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/SceneManager.h"
#include "Core/Tools/MaterialFileNames.h"
#include "Engine3D/GUIEvent.h"
#include "Engine3D/GUIGestureEvent.h"
#include "Engine3D/IProjectPaths.h"
#include "Engine3D/Material.h"
#include "Engine3D/MaterialOverlaySuffix.h"
#include "Engine3D/Texture.h"
#include "Platform/FileHelper.h"
#include "Platform/ResourceLocator.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"

namespace core
{
namespace
{
const char* const kCopyFailed = "Cant copy project mat to global mat";

// Reads the archive's entry and writes it to the file; a read that works
// followed by a write that fails is logged.
void copyPipetteArchiveEntry(const std::string& archive, const std::string& entry, const std::string& target)
{
    std::string contents;
    // After a failed read the condition stops short: the target is not touched and nothing is
    // logged here.
    if (platform::FileHelper::readFileFromArchive(archive, entry, contents, true) &&
        !platform::FileHelper::writeFile(target, contents))
        utilities::log(eLogLevelError, __FILE__, __LINE__, kCopyFailed);
}

bool pipetteResolvesInResources(const std::string& path)
{
    const platform::ResourceLocator* locator = platform::ResourceLocator::instance();
    return platform::FileHelper::fileExists(locator ? locator->resolvePath(path) : path);
}

std::string pipetteProjectArchive()
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::required();
    const std::string archive = paths ? paths->getOpenProjectArchive() : std::string();
    // An empty result stands both for no open archive and for one whose file is missing, so
    // callers need just the one empty() test.
    return !archive.empty() && platform::FileHelper::fileExists(archive) ? archive : std::string();
}
} // namespace

PipetteTool::PipetteTool() = default;
PipetteTool::~PipetteTool() = default;

void PipetteTool::finish()
{
    mLastPickedMaterial.clear();
    mLastPickedPictures = {{-1.0f, -1.0f}};
    mLastPickedOverlayColor = {{-1.0f, -1.0f, -1.0f}};
    // The setters are called directly: publish would find the empty name equal to the member just
    // cleared and leave the application with the old material.
    if (Application* application = Application::instance())
    {
        application->setLastPickedMaterial(mLastPickedMaterial);
        application->setLastPickedOverlayColor(int(mLastPickedPictures[0]), int(mLastPickedPictures[1]));
        application->setLastPickedOverlayColorValue(mLastPickedOverlayColor[0], mLastPickedOverlayColor[1],
                                                    mLastPickedOverlayColor[2]);
    }
}

bool PipetteTool::tapped(engine3D::GUIGestureEvent* event)
{
    Application* application = Application::instance();
    if (!event || !application || application->getEditionModeState() != eEditionModeState3D)
        return false;
    // No button at all passes, and so does left together with another; right alone is declined.
    const int32_t buttons = event->buttons();
    if (buttons != 0 && (buttons & engine3D::eGUIMouseButtonLeft) == 0)
        return false;
    SceneManager* scene = SceneManager::instance();
    SubEntity* picked = scene ? scene->pickSubEntity(event->position()) : nullptr;
    if (!picked || !picked->material())
        return true;

    const engine3D::Material& material = *picked->material();
    const std::string name = pickedBaseName(*picked);
    // The overlay values come from the material's full name, while the name above may come from
    // its picture.
    const engine3D::MaterialOverlaySuffix::Values values = engine3D::MaterialOverlaySuffix::parse(material.getName());
    mLastPickedPictures = {{values.colorPicture, values.contrastPicture}};
    mLastPickedOverlayColor = {{values.red, values.green, values.blue}};
    copyProjectMaterial(name);
    publish(name);
    application->updateToolsForVisitorMode();
    return true;
}

std::string PipetteTool::pickedBaseName(const SubEntity& subEntity)
{
    // The dereference relies on tapped having turned away a sub-entity without a material.
    const engine3D::Material& material = *subEntity.material();
    if (!material.hasTexture(0) || !material.getTexture(0))
        return engine3D::MaterialOverlaySuffix::baseName(material.getName());

    const std::string path = material.getTexture(0)->getName();
    if (!pipetteResolvesInResources(path))
    {
        // A picture the user imported into the project: the user's own
        // folder gets a copy unless it already holds one of that name.
        const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::required();
        const std::string folder = paths ? paths->getImportedTexturesFolder() : std::string();
        const std::string fileName = utilities::fileName(path);
        const std::string archive = pipetteProjectArchive();
        if (!folder.empty() && platform::FileHelper::mkPath(folder) && MaterialFileNames::isPlainFileName(fileName) &&
            !platform::FileHelper::fileExists(folder + "/" + fileName) && !archive.empty())
            copyPipetteArchiveEntry(archive, "Textures/" + fileName, folder + "/" + fileName);
    }
    // The picture's base name is returned whether or not the copy was made.
    return utilities::fileBaseName(path);
}

void PipetteTool::copyProjectMaterial(const std::string& name)
{
    const engine3D::IProjectPaths* paths = engine3D::IProjectPaths::required();
    const std::string folder = paths ? paths->getMaterialsFolder() : std::string();
    if (folder.empty() || !platform::FileHelper::mkPath(folder))
        return;
    const std::string archive = pipetteProjectArchive();
    // The name becomes part of both the archive entry and the target path, so it has to pass the
    // plain-name test before either is built.
    if (archive.empty() || !MaterialFileNames::isPlainFileName(name))
        return;
    // A name of "oak" reads "Materials/oak.mat" in the archive and writes "oak.mat" in the user's
    // folder.
    const std::string entry = "Materials/" + name + ".mat";
    // Unlike the imported picture, a file already in the folder does not stop the copy.
    if (platform::FileHelper::fileExistInArchive(archive, entry))
        copyPipetteArchiveEntry(archive, entry, folder + "/" + name + ".mat");
}

void PipetteTool::publish(const std::string& name)
{
    Application* application = Application::instance();
    // The overlay goes out on every pick, ahead of the name test, because the same base name can
    // come back with another colour or picture. The application is not null here: tapped has
    // checked it.
    application->setLastPickedOverlayColor(int(mLastPickedPictures[0]), int(mLastPickedPictures[1]));
    application->setLastPickedOverlayColorValue(mLastPickedOverlayColor[0], mLastPickedOverlayColor[1],
                                                mLastPickedOverlayColor[2]);
    if (name == mLastPickedMaterial)
        return;
    mLastPickedMaterial = name;
    application->setLastPickedMaterial(name);
}
} // namespace core
