#pragma once

#include "Architecture/Architecture.h"
#include "Core/CommandGroupHost.h"

namespace core_test
{
// The application's part: hands the open group to a real architecture,
// as the application does for the editing tools.
class ArchitectureHost : public core::CommandGroupHost
{
public:
    explicit ArchitectureHost(arch::Architecture& architecture) : mArchitecture(architecture) {}
    void setArchitectureCommandGroup(utilities::UndoCommandGroup* group) override
    {
        mArchitecture.setCurrentCommandGroup(group);
    }
    void markProjectModified() override {}
    void notifyIsUndoableChanged() override {}
    void notifyIsRedoableChanged() override {}
    void notifyHasCommandGroupChanged(bool) override {}
    void notifyRepaintRequested(int32_t) override {}

private:
    arch::Architecture& mArchitecture;
};

} // namespace core_test
