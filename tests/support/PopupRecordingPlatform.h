#pragma once

#include "PlatformTestSupport.h"

#include <string>
#include <vector>

namespace testsupport
{
// A test platform object that records the error popups as "title|text"
// instead of showing them, and whose backup folder is the one given (a
// temporary folder of the test).
class PopupRecordingPlatform : public TestPlatform
{
public:
    explicit PopupRecordingPlatform(std::string backup = std::string()) : backup(std::move(backup)) {}
    void errorPopup(const char*, int32_t, const std::string& title, const std::string& message) override
    {
        popups.push_back(title + "|" + message);
    }
    std::string backup;
    std::vector<std::string> popups;

protected:
    void computeBackupPath() override
    {
        if (!backup.empty())
            mBackupPath = backup;
        else
            PlatformSpecifications::computeBackupPath();
    }
};
} // namespace testsupport
