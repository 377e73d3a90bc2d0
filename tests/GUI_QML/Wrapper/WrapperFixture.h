#pragma once

#include "GUI_QML/ApplicationWrapper.h"
#include "GUI_QML/ApplicationWrapperListener.h"
#include "PackageTestSupport.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport
{
// The user's folders of one test, set in the environment for its life time.
class PrivateHome
{
public:
    PrivateHome()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR"})
        {
            const std::string folder = mFolder / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            setenv(name, folder.c_str(), 1);
        }
    }
    const std::string& path() const { return mFolder.path(); }

private:
    testsupport::TemporaryFolder mFolder;
};

// The program's wrapper in a private home, its Qt application made and the
// instance lock taken (start() true), not yet initialised.
class StartedWrapper
{
public:
    StartedWrapper() : wrapper(1, mArgv) { started = wrapper.start(); }

private:
    PrivateHome mHome;
    char mProgram[11] = "homedesign";
    char* mArgv[2] = {mProgram, nullptr};

public:
    qml::ApplicationWrapper wrapper;
    bool started = false;
};
// Runs the event loop (the program's own frames) until the condition holds,
// for at most two minutes; whether it holds.
template <typename Condition>
bool runEventsUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

// Records what the wrapper asks of its items.
class RecordingItem : public qml::ApplicationWrapperListener
{
public:
    explicit RecordingItem(std::string& journal, char name) : journal(journal), name(name) {}
    void onTickRequested() override { journal += std::string(1, name) + "t "; }
    void onUpdateRequested() override { journal += std::string(1, name) + "u "; }
    void onForceRepaintRequested() override { journal += std::string(1, name) + "f "; }
    std::string& journal;
    char name;
};
} // namespace testsupport
