#pragma once

namespace core
{
// What the application asks of the current project before the project class
// exists here. Each default gives the "nothing known" answer.
class IProject
{
public:
    virtual ~IProject() = default;

    // Renders the scene thumbnail again and stores it in the project's archive.
    virtual void saveThumbnail() {}
};
} // namespace core
