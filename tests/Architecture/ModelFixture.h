#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/Storey.h"
#include "Utilities/UndoCommandGroup.h"
#include "Utilities/UndoStack.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace arch_test
{
// An architecture with its storey and environment, made as the application
// makes them, and the undo history as the application keeps it: begin()
// opens a group on the stack and makes it the architecture's current group,
// end() closes it, undo() and redo() step through the history. The storey is
// cleared at the end, as the application does before it lets the model go.
class ModelFixture : public testing::Test
{
protected:
    ModelFixture() { architecture.createDefaultEnvironment(); }
    ~ModelFixture() override { architecture.clearCurrentStorey(); }

    utilities::UndoCommandGroup* begin()
    {
        group = new utilities::UndoCommandGroup();
        stack.push(group);
        architecture.setCurrentCommandGroup(group);
        return group;
    }
    void end() { architecture.setCurrentCommandGroup(nullptr); }
    void undo() { stack.undo(); }
    void redo() { stack.redo(); }
    // Commands recorded in the last group opened.
    size_t commandCount() const { return group ? group->commands().size() : 0; }

    arch::Architecture architecture{9};
    arch::Storey& storey = *architecture.createStorey();
    utilities::UndoStack stack;
    utilities::UndoCommandGroup* group = nullptr;
};
} // namespace arch_test
