#pragma once

#include "Platform/PlatformSpecifications.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{
class DesktopSession;

// The platform class of this build: the screen, locale, folders, dialogs, mail
// and printing through Qt and the Linux layer. The start-up creates the only
// one after the Qt application object.
class PlatformSpecificationsQtPlatforms : public PlatformSpecifications
{
public:
    // Without a session, Qt's own dialogs, URL opener and printers are used.
    explicit PlatformSpecificationsQtPlatforms(std::unique_ptr<DesktopSession> session = nullptr);
    ~PlatformSpecificationsQtPlatforms() override;

    // Installs the function that receives the answers of checkRuntimePermission.
    static void setPlatformCallback(PlatformCallback callback);

    // Every permission is granted at once through the platform callback.
    void checkRuntimePermission(int32_t request) override;
    std::string applicationDirectory() override;
    bool usesImperialUnits() override;
    // Sizes of the primary screen; 0 (and a ratio of 1) without a screen.
    void screenSize(int32_t& width, int32_t& height) override;
    double devicePixelRatio() override;
    int32_t smallestScreenSide() override;
    std::string deviceName() override;
    void initAdManager() override;
    void killApp() override;

    // The file the user picks in a dialog that starts in the folder and
    // offers the filter (Qt's form, ";;" between filters); empty when the
    // user cancels.
    std::string chooseOpenFile(const std::string& folder, const std::string& filter);
    // The file the user names in a save dialog that starts at `start` (a
    // folder, or a file name in it) and offers the filter; it need not exist.
    // Empty when the user cancels.
    std::string chooseSaveFile(const std::string& start, const std::string& filter);
    // A project archive ("*.cblk", suffix in lower case) that exists, from a
    // dialog that starts in the download folder; empty otherwise.
    std::string openProjectFileDialog() override;
    // Lets the user pick the target file (one source) or folder (several) and
    // copies the sources there. Each target is replaced whole or left as it
    // was; a source is removed (when asked) only once its copy is complete.
    // A cancelled dialog removes the sources when asked.
    void saveFilesAs(const std::vector<std::string>& files, bool removeSources) override;
    // Opens a mailto: URL with the percent-encoded subject and body. Nothing is
    // attached and the attachment files are left where they are.
    void sendMail(const std::string& subject, const std::vector<std::string>& recipients,
                  const std::string& body, const std::vector<std::string>& attachments,
                  bool flag) override;
    void printImage(const std::string& imagePath) override;

    // The folder of the last export, where the next save dialog starts.
    std::string lastExportFolder() const { return mLastExportFolder; }

    // The mailto: text sendMail opens.
    static std::string mailtoText(const std::string& subject, const std::vector<std::string>& recipients,
                                  const std::string& body);

protected:
    void computeUserPath() override;
    void computeUserLanguage() override;
    void computeDpi() override;
    void computeVersion() override;
    void computeInternalStoragePath() override;

private:
    // Copies source over target through a temporary file in the target's
    // folder; the target is untouched when anything fails.
    static bool replaceFileWith(const std::string& source, const std::string& target);

    std::unique_ptr<DesktopSession> mSession;
    std::string mLastExportFolder;
};
} // namespace platform
