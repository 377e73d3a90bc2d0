#pragma once

#include "PlatformTestSupport.h"

#include <string>
#include <vector>

namespace testsupport
{
// A test platform object that records the error popups as "title|text"
// instead of showing them, the mails it is asked to compose and the pictures
// it is asked to print, and whose backup folder is the one given (a
// temporary folder of the test).
class PopupRecordingPlatform : public TestPlatform
{
public:
    explicit PopupRecordingPlatform(std::string backup = std::string()) : backup(std::move(backup)) {}
    void errorPopup(const char*, int32_t, const std::string& title, const std::string& message) override
    {
        popups.push_back(title + "|" + message);
    }
    struct Mail
    {
        std::string subject;
        std::vector<std::string> recipients;
        std::string body;
        std::vector<std::string> attachments;
        bool flag;
    };
    void sendMail(const std::string& subject, const std::vector<std::string>& recipients, const std::string& body,
                  const std::vector<std::string>& attachments, bool flag) override
    {
        mails.push_back({subject, recipients, body, attachments, flag});
    }
    // The picture's path and its bytes at the time of the request: the
    // caller may delete the picture once printed.
    struct Print
    {
        std::string path;
        std::string bytes;
    };
    void printImage(const std::string& imagePath) override { prints.push_back({imagePath, readText(imagePath)}); }

    std::string backup;
    std::vector<std::string> popups;
    std::vector<Mail> mails;
    std::vector<Print> prints;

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
