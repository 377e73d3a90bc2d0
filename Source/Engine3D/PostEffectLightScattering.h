#pragma once

#include "Engine3D/PostEffect.h"

namespace engine3D
{
class Camera;
class Light;

// Light shafts radiating from the sun's place on the screen through the sky
// pixels of the picture (those at the far end of the depth buffer).
class PostEffectLightScattering : public PostEffect
{
public:
    // Acquires the program at once: the GL context must be current.
    PostEffectLightScattering();
    ~PostEffectLightScattering() override;

    void applyPrepass(int32_t sampleCount) override;
    void apply(uint32_t colour, uint32_t depth, uint32_t objectId, uint32_t intermediate, int32_t pass,
               int32_t sampleCount) override;
    int32_t getRequiredBuffers() const override;
    // Only with a camera and a light.
    bool isEnabled() const override;
    std::string getName() const override;

    void setCamera(Camera* camera) { mCamera = camera; }

    // The sun; not owned, assigned by the owner.
    Light* mLight = nullptr;
    Camera* mCamera = nullptr;
    ShaderProgram* mProgram = nullptr;

private:
    int32_t mExposure = -2;
    int32_t mDecay = -2;
    int32_t mDensity = -2;
    int32_t mWeight = -2;
    int32_t mLightScreenPos = -2;
    int32_t mLightColor = -2;
    int32_t mRatio = -2;
};
} // namespace engine3D
