#pragma once

// The program in this process over a fixture project (one room of four
// walls) that it opens at its start, with a platform object that records
// the popups, the shared and saved files, the mails and the prints instead
// of showing or sending anything.
#include "Core/Projects/Project.h"
#include "Core/Projects/ProjectManager.h"
#include "FixtureProject.h"
#include "PopupRecordingPlatform.h"
#include "WrapperFixture.h"

#include <QCoreApplication>

#include <cstdlib>
#include <string>
#include <utility>

namespace sharing_test
{
inline std::string home()
{
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

class SharingProgram
{
public:
    explicit SharingProgram(std::string project = "House") : mProject(std::move(project))
    {
        ready = archive.size() > 0 && started.started && platform() != nullptr &&
                testsupport::initCollectingWarnings(wrapper, warnings) &&
                testsupport::runEventsUntil([this] { return manager().hasCurrentProject(); });
    }

    core::ProjectManager& manager() { return *core::ProjectManager::instance(); }
    testsupport::PopupRecordingPlatform* platform() const
    {
        return started.platformAs<testsupport::PopupRecordingPlatform>();
    }
    std::string currentArchive() { return manager().getCurrentProject()->getFilePath(); }
    // The popups recorded from the index on.
    std::vector<std::string> popupsFrom(size_t index) const
    {
        const std::vector<std::string>& all = platform()->popups;
        return std::vector<std::string>(all.begin() + std::min(index, all.size()), all.end());
    }
    // Lets queued work run (what the wrapper hands on to the event loop).
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

private:
    std::string mProject;
    // The run's own temporary folder: the screenshots, the export copies and
    // the VR description go there, out of other programs' way.
    testsupport::TemporaryFolder mTemporary;
    testsupport::ScopedEnvironment mTemporaryVariable{"TMPDIR", mTemporary.path()};

public:
    std::string archive;
    testsupport::StartedWrapper started{
        [this] { archive = testsupport::writeFixtureProject(home(), mProject); },
        [] { return testsupport::programPlatform<testsupport::PopupRecordingPlatform>(); }};
    qml::ApplicationWrapper& wrapper = started.wrapper;
    std::string warnings;
    bool ready = false;
};
} // namespace sharing_test
