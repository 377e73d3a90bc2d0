#pragma once

#include "PopupRecordingPlatform.h"

#include <string>
#include <vector>

namespace cameratest
{
// The test platform object with a chosen device pixel ratio; analytics
// events without parameters go to the shared journal as "analytics:<id>".
class AnalyticsRecordingPlatform : public testsupport::PopupRecordingPlatform
{
public:
    explicit AnalyticsRecordingPlatform(std::vector<std::string>& journal) : journal(journal) {}

    double devicePixelRatio() override { return ratio; }
    using PlatformSpecifications::analyticsLogEvent;
    void analyticsLogEvent(const std::string& eventId, bool) override { journal.push_back("analytics:" + eventId); }

    std::vector<std::string>& journal;
    double ratio = 1.0;
};
} // namespace cameratest
