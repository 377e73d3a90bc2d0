#pragma once

#include "Utilities/UndoCommand.h"

#include <string>
#include <vector>

namespace testing_support
{
// What the recording commands did, in order: "r<name>" for a redo, "u<name>"
// for an undo, "d<name>" for a deletion; and how many are alive.
struct CommandJournal
{
    std::vector<std::string> events;
    int live = 0;

    std::string text() const
    {
        std::string joined;
        for (const std::string& event : events)
            joined += (joined.empty() ? "" : " ") + event;
        return joined;
    }
    void clearEvents() { events.clear(); }
};

// A command that sets an int of a toy model (when given one) and journals
// every redo, undo and deletion. The journal must outlive it.
class RecordingCommand : public utilities::UndoCommand
{
public:
    RecordingCommand(CommandJournal& journal, std::string name, int* target = nullptr, int value = 0)
        : utilities::UndoCommand(7), mJournal(journal), mName(std::move(name)), mTarget(target), mValue(value)
    {
        ++mJournal.live;
    }
    ~RecordingCommand() override
    {
        mJournal.events.push_back("d" + mName);
        --mJournal.live;
    }
    void redo() override
    {
        mJournal.events.push_back("r" + mName);
        if (mTarget)
        {
            mOld = *mTarget;
            *mTarget = mValue;
        }
    }
    void undo() override
    {
        mJournal.events.push_back("u" + mName);
        if (mTarget)
            *mTarget = mOld;
    }

private:
    CommandJournal& mJournal;
    std::string mName;
    int* mTarget;
    int mValue;
    int mOld = 0;
};
} // namespace testing_support
