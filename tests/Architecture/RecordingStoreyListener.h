#pragma once

#include "Architecture/Architecture.h"
#include "Architecture/Comment.h"
#include "Architecture/Storey.h"
#include "Architecture/StoreyListener.h"
#include "Architecture/Wire.h"

#include <functional>
#include <string>
#include <vector>

namespace arch_test
{
// Journals the comment, wire and element callbacks as "created 5",
// "destroyed 5", "element 5" (the id), and what the model looked like at
// that moment: " listed" when the storey lists the element, " kind" when its
// comment or wire look-up finds it, " registered" when the architecture
// finds it by id.
class RecordingStoreyListener : public arch::StoreyListener
{
public:
    explicit RecordingStoreyListener(arch::Storey& storey) : mStorey(storey) {}

    void commentCreated(arch::Comment* comment) override { record("created", comment); }
    void commentDestroyed(arch::Comment* comment) override { record("destroyed", comment); }
    void wireCreated(arch::Wire* wire) override { record("created", wire); }
    void wireDestroyed(arch::Wire* wire) override { record("destroyed", wire); }
    void elementDestroyed(arch::Element* element) override { record("element", element); }

    std::string take()
    {
        std::string joined;
        for (const std::string& event : events)
            joined += (joined.empty() ? "" : ", ") + event;
        events.clear();
        return joined;
    }

    std::vector<std::string> events;
    // Run after each recorded callback.
    std::function<void()> after;

private:
    void record(const char* what, arch::Element* element)
    {
        std::string event = std::string(what) + " " + std::to_string(element->getId().value());
        if (mStorey.contains(element))
            event += " listed";
        if (mStorey.comment(element->getId()) == element || mStorey.wire(element->getId()) == element)
            event += " kind";
        if (mStorey.architecture()->element(element->getId()) == element)
            event += " registered";
        events.push_back(event);
        if (after)
            after();
    }

    arch::Storey& mStorey;
};
} // namespace arch_test
