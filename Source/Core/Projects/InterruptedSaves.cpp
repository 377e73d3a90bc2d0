#include "Core/Projects/InterruptedSaves.h"

#include "Core/Projects/Project.h"
#include "Platform/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/StringUtils.h"

#include <set>

namespace core
{
namespace
{
const char* const kTemporarySuffix = "_tmp";
const char* const kBackupSuffix = "_old";

// The side files are hidden on this system: listed only on request.
std::vector<std::string> hiddenFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const std::string& name : platform::FileHelper::listDirectory(
             folder, platform::FileHelper::eListFiles | platform::FileHelper::eListHidden))
        if (name[0] == '.')
            names.push_back(name);
    return names;
}

// N for a side file ".N_tmp" or ".N_old"; empty for any other name. Only the
// leading "." and the suffix are removed: N may hold "_old" itself.
std::string archiveNameOf(const std::string& fileName)
{
    for (const char* suffix : {kTemporarySuffix, kBackupSuffix})
    {
        const std::string end(suffix);
        if (fileName.size() > end.size() + 1 && utilities::endsWith(fileName, end))
            return fileName.substr(1, fileName.size() - end.size() - 1);
    }
    return std::string();
}

// A save that ran to its end: the metadata parses and the scene reads whole.
bool isComplete(const std::string& path)
{
    Project probe;
    std::string scene;
    return probe.loadMetaData(path) &&
           platform::FileHelper::readFileFromArchive(path, Project::kSceneEntry, scene, true,
                                                     Project::kMaxSceneBytes);
}
} // namespace

std::vector<std::string> restoreInterruptedSaves(const std::string& folder)
{
    std::set<std::string> names;
    for (const std::string& fileName : hiddenFileNames(folder))
    {
        const std::string name = archiveNameOf(fileName);
        if (!name.empty())
            names.insert(name);
    }

    std::vector<std::string> restored;
    for (const std::string& name : names)
    {
        const std::string archive = folder + "/" + name + ".cblk";
        if (platform::FileHelper::fileExists(archive))
            continue;
        bool done = false;
        // The temporary file is the newer save: it wins when it is whole.
        for (const std::string& side : {Project::temporaryPath(archive), Project::backupPath(archive)})
        {
            if (!platform::FileHelper::fileExists(side) || !isComplete(side))
                continue;
            if (platform::FileHelper::moveFile(side, archive))
            {
                utilities::log(eLogLevelInfo, __FILE__, __LINE__, "Restored '%s' from '%s'", archive.c_str(),
                               side.c_str());
                restored.push_back(archive);
            }
            done = true;
            break;
        }
        if (!done)
            utilities::log(eLogLevelWarning, __FILE__, __LINE__, "No complete save to restore '%s' from",
                           archive.c_str());
    }
    return restored;
}
} // namespace core
