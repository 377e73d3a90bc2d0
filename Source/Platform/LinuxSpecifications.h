#pragma once

#include <string>
#include <vector>

namespace platform
{
// What the platform object needs of the desktop session directly: the user's
// Documents and application-data folders, the locale of the environment,
// opening URLs, showing files in the file manager and registering the
// project file type. One process-wide object, created and deleted by the
// platform object.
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

    // The user's locale as the environment gives it (the first entry of
    // LANGUAGE, else LC_ALL, else LANG), without encoding and modifier:
    // "en_US", "de", "zh_TW". Empty for none and for the "C" and "POSIX" locales.
    static std::string environmentLocale();

    // Hands the URL to the desktop's default program and returns at once;
    // false (and an ERROR line) when no program took it.
    bool openURL(const std::string& url);

    // Shows the files selected in the user's file manager; when no file
    // manager answers, opens their folder instead.
    void revealFiles(const std::string& folder, const std::vector<std::string>& files);

    // Registers project files (".cblk") and the order service's payment
    // return addresses ("fabzat:") with the desktop under $XDG_DATA_HOME: a
    // shared-MIME-info type and a desktop entry that opens both with the
    // executable, then the desktop's caches are updated (a missing tool is a
    // warning). False when a file cannot be written.
    bool registerFileAssociation(const std::string& executable);

    // Sharing does not exist on this platform.
    void shareFiles(const std::vector<std::string>& items, int kind);
};
} // namespace platform
