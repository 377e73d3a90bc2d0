#pragma once

#include <QString>

namespace qml
{
// What the project list model needs of the project manager's QML wrapper:
// the sort mode the user chose and the folder that is open in the list. The
// wrapper installs itself while it lives; without one the list sorts newest
// first with the open project leading, and no folder is open. GUI thread only.
class IProjectManagerWrapper
{
public:
    virtual ~IProjectManagerWrapper();

    // The installed wrapper, or null.
    static IProjectManagerWrapper* instance();
    // Replaces the installed wrapper (null removes it); not owned.
    static void install(IProjectManagerWrapper* wrapper);

    // 0 oldest first, 1 the open project then newest first, 2 by name,
    // 3 by name descending.
    virtual int sorting() const = 0;
    // The open folder, relative to the projects folder with "/" separators;
    // empty when none is open.
    virtual QString projectsCurrentPath() const = 0;

    // Told by the project list whenever an entry's selection mark was set
    // or the selection cleared, also when nothing changed: the wrapper's
    // properties about the selection must be read again.
    virtual void folderSelectedChanged() = 0;
    virtual void hasSelectionChanged() = 0;
};
} // namespace qml
