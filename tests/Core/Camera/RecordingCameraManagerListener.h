#pragma once

#include "Core/Camera/CameraManagerListener.h"
#include "Math/Transform3.h"

#include <functional>
#include <string>
#include <vector>

namespace cameratest
{
// Writes each callback to the shared journal ("orthoZoom", "moved",
// "transiting:0|1", "perspective:N") and keeps the last transform it was
// told and every transform it was told. `onMoved`, when set, runs inside
// onCameraMoved.
class RecordingCameraManagerListener : public core::CameraManagerListener
{
public:
    explicit RecordingCameraManagerListener(std::vector<std::string>& journal, std::string name = std::string())
        : journal(journal), prefix(name.empty() ? std::string() : name + ".")
    {
    }

    void onOrthoZoomChanged(float factor) override
    {
        journal.push_back(prefix + "orthoZoom");
        lastZoomFactor = factor;
    }
    void onCameraMoved(const math::Transform3& transform) override
    {
        journal.push_back(prefix + "moved");
        lastMoved = transform;
        moves.push_back(transform);
        if (onMoved)
            onMoved();
    }
    void onTransitingChanged(core::CameraManager*, bool isTransiting) override
    {
        journal.push_back(prefix + "transiting:" + (isTransiting ? "1" : "0"));
    }
    void onPerspectiveCameraStateChanged(core::CameraManager*, int state) override
    {
        journal.push_back(prefix + "perspective:" + std::to_string(state));
    }

    std::vector<std::string>& journal;
    std::string prefix;
    math::Transform3 lastMoved;
    std::vector<math::Transform3> moves;
    float lastZoomFactor = 0.0f;
    std::function<void()> onMoved;
};
} // namespace cameratest
