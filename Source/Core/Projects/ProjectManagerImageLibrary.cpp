// The image library: screenshots of the projects, kept outside the projects
// folder in one folder per project, named after the project's relative
// folder and name.

#include "Core/Projects/ProjectManager.h"

#include "Core/Application/Application.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <algorithm>
#include <climits>

namespace core
{
namespace
{
const char* const kImageLibraryFolder = "ImageLibrary";
const char* const kScreenshotPrefix = "Screenshot_";
const char* const kScreenshotExtension = ".jpg";

// The ".jpg" files of the folder, in byte order.
std::vector<std::string> screenshotNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : platform::FileHelper::listDirectory(folder, platform::FileHelper::eListFiles))
        if (utilities::endsWith(name, kScreenshotExtension))
            names.push_back(name);
    return names;
}

// The number of a screenshot's file name, -1 when what is left once the
// prefix and the extension are removed is no decimal number.
int screenshotNumber(const std::string& name)
{
    const std::string digits =
        utilities::replaceAll(utilities::replaceAll(name, kScreenshotPrefix, ""), kScreenshotExtension, "");
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(digits);
}

// Where the numbering of a folder's next screenshot starts: the number of
// its last screenshot in byte order; a name whose number does not read
// (a picture the user put there) does not count.
int firstScreenshotNumber(const std::string& folder)
{
    const std::vector<std::string> names = screenshotNames(folder);
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (const int number = screenshotNumber(*name); number >= 0)
            return number;
    return 0;
}
} // namespace

std::string ProjectManager::getImageLibraryPath() const
{
    // The projects folder's parent is the user's data folder.
    return utilities::directoryName(getProjectsPath()) + "/" + kImageLibraryFolder;
}

std::string ProjectManager::imageLibraryFolderFor(const std::string& directory, const std::string& name) const
{
    std::string folder = getImageLibraryPath() + "/";
    if (!directory.empty())
        folder += directory + "/";
    return folder + name;
}

std::string ProjectManager::getImageLibraryFolder(const Project* project) const
{
    return project ? imageLibraryFolderFor(project->getRelativeDirectory(), project->getName()) : std::string();
}

std::string ProjectManager::imageLibraryTakeScreenshot()
{
    const Project* project = mCurrentProject.value();
    if (!project)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "imageLibraryTakeScreenshot: no current project");
        return std::string();
    }
    const std::string root = getImageLibraryPath();
    if (!platform::FileHelper::isDirectory(root) && !platform::FileHelper::mkPath(root))
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't create image library directory : '%s'",
                       root.c_str());
        return std::string();
    }
    const std::string folder = getImageLibraryFolder(project);
    if (!platform::FileHelper::isDirectory(folder) && !platform::FileHelper::mkPath(folder))
    {
        utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Can't create project image library directory : '%s'",
                       folder.c_str());
        return std::string();
    }
    std::string path;
    for (int number = firstScreenshotNumber(folder); number < INT_MAX; ++number)
    {
        path = folder + "/" + utilities::format("%s%06d%s", kScreenshotPrefix, number, kScreenshotExtension);
        if (!platform::FileHelper::fileExists(path))
            break;
    }
    // No file is named for a capture that did not happen.
    Application* application = Application::instance();
    if (!application || !application->takeScreenshot(path))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "imageLibraryTakeScreenshot: no capture written to '%s'",
                       path.c_str());
        return std::string();
    }
    return path;
}

std::multimap<Project*, std::string> ProjectManager::getImageLibrary() const
{
    std::multimap<Project*, std::string> library;
    const std::string root = getImageLibraryPath();
    if (!platform::FileHelper::isDirectory(root))
        return library;
    // Only the folders of registered projects are read: a folder of the
    // library that matches no project is never listed, and each project's
    // relative folder and name name one folder.
    const std::string projects = getProjectsPath() + "/";
    for (const auto& [path, project] : mProjects)
    {
        const std::string directory = utilities::directoryName(utilities::relativePath(projects, path));
        const std::string folder = imageLibraryFolderFor(directory, project->getName());
        for (const std::string& name : screenshotNames(folder))
            library.emplace(project, folder + "/" + name);
    }
    return library;
}

bool ProjectManager::imageLibraryDeleteImage(Project* project, const std::string& path)
{
    if (!project)
        return false;
    // Only a picture of the project's own folder: the path comes from the
    // user interface, and nothing else is the library's to delete.
    const std::string folder = getImageLibraryFolder(project);
    if (!utilities::endsWith(path, kScreenshotExtension) ||
        platform::FileHelper::absolutePath(utilities::directoryName(path)) !=
            platform::FileHelper::absolutePath(folder))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "imageLibraryDeleteImage: '%s' is not in '%s'",
                       path.c_str(), folder.c_str());
        return false;
    }
    if (!platform::FileHelper::deleteFile(path))
        return false;
    if (!screenshotNames(folder).empty())
        return true;
    return imageLibraryDeleteProject(project);
}

bool ProjectManager::imageLibraryDeleteProject(Project* project)
{
    if (!project)
        return false;
    const std::string folder = getImageLibraryFolder(project);
    if (!platform::FileHelper::isDirectory(folder))
        return true;
    bool deleted = true;
    for (const std::string& name : platform::FileHelper::listDirectory(
             folder, platform::FileHelper::eListFiles | platform::FileHelper::eListHidden))
        deleted = platform::FileHelper::deleteFile(folder + "/" + name) && deleted;
    // A sub-folder holds the screenshots of a project in the projects folder
    // named like this project: it stays, and so does the folder around it.
    if (deleted &&
        platform::FileHelper::listDirectory(folder, platform::FileHelper::eListAll | platform::FileHelper::eListHidden)
            .empty())
        deleted = platform::FileHelper::deleteDirectory(folder);
    if (!deleted)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Cant imageLibraryDeleteProject %s", folder.c_str());
        return false;
    }
    return true;
}
} // namespace core
