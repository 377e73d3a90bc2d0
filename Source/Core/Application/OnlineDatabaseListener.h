#pragma once

#include <string>

namespace core
{
// Observes the online catalogue updater. Every notification does nothing by
// default. The updater is switched off in this program, so none is ever sent.
class OnlineDatabaseListener
{
public:
    virtual ~OnlineDatabaseListener() = default;

    // Fraction of a catalogue download, 0 to 1.
    virtual void onlineDatabaseProgress(float) {}
    virtual void onlineDatabaseAvailabilityChanged(bool) {}
    // False: the catalogue on disk changed and must be read again.
    virtual void onlineDatabaseChanged(bool) {}
    virtual void onlineDatabaseError(std::string) {}
};
} // namespace core
