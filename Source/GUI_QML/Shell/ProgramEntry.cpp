#include "GUI_QML/Shell/ProgramEntry.h"

#include "Platform/Logger.h"
#include "Platform/PlatformSpecifications.h"

#include <cstring>
#include <exception>
#include <fstream>

namespace qml
{
bool openConsoleIfRequested(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (argv[i] && std::strcmp(argv[i], "-console") == 0)
        {
            consoleOutputEnabled = true;
            return true;
        }
    }
    return false;
}

void writeCrashLog(const std::string& text)
{
    std::ofstream file("crash.log", std::ios::binary | std::ios::trunc);
    if (file)
        file.write(text.c_str(), std::streamsize(std::strlen(text.c_str())));
}

int runProtected(const std::function<int()>& body)
{
    try
    {
        return body();
    }
    catch (const std::exception& exception)
    {
        const std::string report = exception.what();
        if (Logger* logger = Logger::instance())
            Logger::log(logger, eLogLevelError, __FILE__, __LINE__, "%s", report.c_str());
        else
            writeCrashLog(report);
    }
    catch (...)
    {
    }
    return kCrashExitStatus;
}
} // namespace qml
