#pragma once

#include "Platform/DesktopSession.h"

namespace platform
{
// Where an image goes on the printable area of a page: as large as fits,
// keeping its proportions, from the top-left corner. Sizes in device pixels;
// a rectangle without area when either size is empty.
struct PrintRectangle
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
PrintRectangle fitImageOnPage(double pageWidth, double pageHeight, int imageWidth, int imageHeight);

// The desktop session of a running Qt application: Qt's file and print
// dialogs, the URL opener and file manager of the Linux layer, and the
// system's printers.
class QtDesktopSession : public DesktopSession
{
public:
    std::string chooseOpenFile(const std::string& folder, const std::string& filter) override;
    std::string chooseSaveFile(const std::string& startName, const std::string& filter) override;
    std::string chooseDirectory(const std::string& folder) override;
    bool openUrl(const std::string& url) override;
    void revealFiles(const std::string& folder, const std::vector<std::string>& files) override;
    PrintResult printImage(const std::string& imagePath) override;
};
} // namespace platform
