#pragma once

// The scripted fake of the online services as the program tests serve it:
// from a thread of the test, named to the program by the deployment file in
// its private home.
#include "ScriptedService.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace programtest
{
// The scripted fake, answering from an event loop of its own thread while
// the test waits on the program. It is scripted before it serves; what it
// received is copied out through its thread.
class ServedFake : public QThread
{
public:
    using Scripting = std::function<void(testsupport::ScriptedService&)>;

    explicit ServedFake(Scripting scripting) : mScripting(std::move(scripting)) {}
    ~ServedFake() override
    {
        quit();
        wait();
    }

    // Serves; the base address, ending in "/".
    std::string serve()
    {
        start();
        mReady.acquire();
        return mBase;
    }
    // The base without its trailing "/", as an origin.
    std::string origin() const { return mBase.substr(0, mBase.size() - 1); }

    std::vector<testsupport::HttpRequest> requests(const QByteArray& method, const QByteArray& route)
    {
        std::vector<testsupport::HttpRequest> found;
        QMetaObject::invokeMethod(
            mContext,
            [&] {
                for (const testsupport::HttpRequest& request : mService->requests())
                    if (request.method == method && testsupport::routeOf(request) == route)
                        found.push_back(request);
            },
            Qt::BlockingQueuedConnection);
        return found;
    }
    // "METHOD path" of every request so far, query included.
    std::vector<std::string> log()
    {
        std::vector<std::string> lines;
        QMetaObject::invokeMethod(
            mContext, [&] { lines = mService->log(); }, Qt::BlockingQueuedConnection);
        return lines;
    }

protected:
    void run() override
    {
        testsupport::ScriptedService service;
        QObject context;
        mScripting(service);
        mService = &service;
        mContext = &context;
        mBase = service.base();
        mReady.release();
        exec();
    }

private:
    Scripting mScripting;
    QSemaphore mReady;
    std::string mBase;
    testsupport::ScriptedService* mService = nullptr;
    QObject* mContext = nullptr;
};

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out && (out << bytes) && out.flush();
}

// The deployment file of the program run in that home: its internal
// storage folder below the XDG data home.
inline bool writeServices(const std::string& home, const std::string& text)
{
    const std::filesystem::path folder = std::filesystem::path(home) / ".local/share/Velmor Interactive/Casabloc";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return writeBytes((folder / "services.conf").string(), text);
}

// The Qt application the fake's event loop needs, for the test's length.
class QtForTheFake
{
public:
    QtForTheFake() : mApplication(mArgc, mArgv) {}

private:
    char mName[13] = "ProgramTests";
    char* mArgv[2] = {mName, nullptr};
    int mArgc = 1;
    QCoreApplication mApplication;
};
} // namespace programtest
