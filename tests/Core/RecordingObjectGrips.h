#pragma once

#include "Core/Scene/IObjectGrips.h"
#include "Core/Scene/RotateGrip.h"
#include "Core/Scene/ScaleGrip.h"
#include "Math/Vector3.h"

#include <string>
#include <vector>

namespace core_test
{
// Object grips that write every report of their handles into a journal,
// with the handle's drag state as it stood when the report arrived.
class RecordingObjectGrips : public core::IObjectGrips
{
public:
    struct Report
    {
        // "rotatePressed", "rotateMoved", "rotateReleased", "scalePressed",
        // "scaleMoved" or "scaleReleased".
        std::string call;
        const void* grip = nullptr;
        float angle = 0.0f;
        math::Vector3<float> projected{0.0f, 0.0f, 0.0f};
        math::Vector3<float> raw{0.0f, 0.0f, 0.0f};
        // The rotate handle's isActive, or whether the scale handle held a
        // press point.
        bool active = false;
    };

    void rotateGripPressed(core::RotateGrip* grip) override { reports.push_back(rotate("rotatePressed", grip)); }
    void rotateGripMoved(core::RotateGrip* grip, float angle) override
    {
        Report report = rotate("rotateMoved", grip);
        report.angle = angle;
        reports.push_back(report);
    }
    void rotateGripReleased(core::RotateGrip* grip) override { reports.push_back(rotate("rotateReleased", grip)); }

    void scaleGripPressed(core::ScaleGrip* grip) override { reports.push_back(scale("scalePressed", grip)); }
    void scaleGripMoved(core::ScaleGrip* grip, const math::Vector3<float>& projected,
                        const math::Vector3<float>& raw) override
    {
        Report report = scale("scaleMoved", grip);
        report.projected = projected;
        report.raw = raw;
        reports.push_back(report);
    }
    void scaleGripReleased(core::ScaleGrip* grip) override { reports.push_back(scale("scaleReleased", grip)); }

    // The calls in order.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> names;
        for (const Report& report : reports)
            names.push_back(report.call);
        return names;
    }

    std::vector<Report> reports;

private:
    static Report rotate(const char* call, core::RotateGrip* grip)
    {
        Report report;
        report.call = call;
        report.grip = grip;
        report.active = grip->isActive();
        return report;
    }
    static Report scale(const char* call, core::ScaleGrip* grip)
    {
        Report report;
        report.call = call;
        report.grip = grip;
        report.active = grip->pressPoint() != core::GripParts::kNoDrag;
        return report;
    }
};
} // namespace core_test
