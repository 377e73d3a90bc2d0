#pragma once

#include <string>

namespace engine3D
{
// The folders and the open project that the material code searches, given by
// the project layer above the engine, which installs its implementation.
class IProjectPaths
{
public:
    virtual ~IProjectPaths() = default;

    // The user's materials folder: the imported textures + "/Materials".
    virtual std::string getMaterialsFolder() const = 0;
    // The folder of the textures the user imported.
    virtual std::string getImportedTexturesFolder() const = 0;
    // The archive path of the open project; empty when none is open.
    virtual std::string getOpenProjectArchive() const = 0;

    // The installed paths (not owned; null to remove them).
    static void install(IProjectPaths* paths);
    // The installed paths, or null.
    static IProjectPaths* installed();
    // The installed paths; without them one ERROR line, the first time only,
    // says that no user folder and no open project are known.
    static IProjectPaths* required();
};
} // namespace engine3D
