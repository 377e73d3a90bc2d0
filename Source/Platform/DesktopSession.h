#pragma once

#include <string>
#include <vector>

namespace platform
{
// The interactive services of the desktop that the platform class uses: the
// file dialogs, the program that opens URLs (mail among them), the file
// manager and the printer. The platform class owns one; tests hand it a fake
// so that nothing waits for a user.
class DesktopSession
{
public:
    enum PrintResult
    {
        ePrintNoPrinter,
        ePrintCancelled,
        ePrintFailed,
        ePrinted,
    };

    virtual ~DesktopSession() = default;

    // The file the user picked to open, or empty when cancelled.
    virtual std::string chooseOpenFile(const std::string& folder, const std::string& filter) = 0;
    // The file the user picked to save to, or empty when cancelled.
    virtual std::string chooseSaveFile(const std::string& startName, const std::string& filter) = 0;
    // The folder the user picked, or empty when cancelled.
    virtual std::string chooseDirectory(const std::string& folder) = 0;
    // Hands an (already encoded) URL to the desktop's default program.
    virtual bool openUrl(const std::string& url) = 0;
    // Shows the files, in their folder, in the file manager.
    virtual void revealFiles(const std::string& folder, const std::vector<std::string>& files) = 0;
    // Asks the user for a printer and prints the image on one A4 page.
    virtual PrintResult printImage(const std::string& imagePath) = 0;
};
} // namespace platform
