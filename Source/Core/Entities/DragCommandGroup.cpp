#include "Core/Entities/DragCommandGroup.h"

#include "Core/Application/Application.h"
#include "Core/CommandGroupController.h"
#include "Utilities/Log.h"

namespace core
{
namespace
{
// The group is the one the application would close or cancel next.
bool isInnermost(const Application& application, const utilities::UndoCommandGroup* group)
{
    return application.commandGroupController().currentCommandGroup() == group;
}
} // namespace

void DragCommandGroup::begin(const char* label, bool nested)
{
    if (Application* application = Application::instance())
        mGroup = application->beginCommandGroup(label, nested);
}

void DragCommandGroup::undoCurrent()
{
    if (Application* application = Application::instance())
        application->commandGroupController().undoCurrentCommandGroup();
}

void DragCommandGroup::undoRecorded()
{
    Application* application = Application::instance();
    if (mGroup && application && isInnermost(*application, mGroup))
        application->commandGroupController().undoCurrentCommandGroup();
}

bool DragCommandGroup::finish(bool commit)
{
    if (!mGroup)
        return false;
    Application* application = Application::instance();
    if (!application || !isInnermost(*application, mGroup))
    {
        // Someone else closed or cancelled it, or opened a group inside it
        // that is still open: closing now would close the wrong group.
        utilities::log(eLogLevelWarning, __FILE__, __LINE__,
                       "The drag's command group is no longer the innermost open one");
        mGroup = nullptr;
        return false;
    }
    mGroup = nullptr;
    if (commit)
        application->endCommandGroup();
    else
        application->cancelCommandGroup();
    return commit;
}

void DragCommandGroup::cancel()
{
    finish(false);
}
} // namespace core
