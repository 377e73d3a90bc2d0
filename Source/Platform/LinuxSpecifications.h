#pragma once

#include <string>
#include <vector>

namespace platform
{
// What the platform object needs of the desktop session directly: the user's
// Documents and application-data folders. One process-wide object, created and
// deleted by the platform object.
class LinuxSpecifications
{
public:
    LinuxSpecifications();
    ~LinuxSpecifications();
    LinuxSpecifications(const LinuxSpecifications&) = delete;
    LinuxSpecifications& operator=(const LinuxSpecifications&) = delete;

    // The object registered by its constructor, or null.
    static LinuxSpecifications* instance();

    // The user's Documents folder (XDG user directories, else the home folder)
    // + "/" + the application name; empty when the folder cannot be found.
    std::string documentsAppPath() const;
    // $XDG_DATA_HOME (default ~/.local/share, created when missing) + "/" +
    // organisation + "/" + application; empty when the folder cannot be found
    // or created.
    std::string localAppDataPath() const;

    // Sharing does not exist on this platform.
    void shareFiles(const std::vector<std::string>& items, int kind);
};
} // namespace platform
