// The program's entry point: console switch, crash reports, and the
// application wrapper's run inside the last line of defence.
#include "GUI_QML/Application/ApplicationWrapper.h"
#include "GUI_QML/Shell/ProgramEntry.h"
#include "Platform/CrashHandler.h"

int main(int argc, char** argv)
{
    platform::CrashHandler::install();
    qml::openConsoleIfRequested(argc, argv);
    return qml::runProtected([argc, argv] {
        qml::ApplicationWrapper wrapper(argc, argv);
        return wrapper.run();
    });
}
