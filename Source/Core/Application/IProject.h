#pragma once

#include <string>

namespace core
{
// What the application and the exports ask of the current project. Each
// default gives the "nothing known" answer.
class IProject
{
public:
    virtual ~IProject() = default;

    // Renders the scene thumbnail again and stores it in the project's
    // archive; true when it was stored.
    virtual bool saveThumbnail() { return false; }
    // The project's display name.
    virtual std::string getName() const { return std::string(); }
    // The path of the project's archive; empty while it has none.
    virtual std::string getFilePath() const { return std::string(); }
    // Why the last save of the project failed, in plain words; empty after
    // a save that succeeded.
    virtual std::string getLastSaveError() const { return std::string(); }
};
} // namespace core
