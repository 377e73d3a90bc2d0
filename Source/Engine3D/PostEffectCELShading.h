#pragma once

#include "Engine3D/PostEffect.h"

namespace engine3D
{
// Cartoon outlines where neighbouring pixels of the object-id picture belong
// to different renderables.
class PostEffectCELShading : public PostEffect
{
public:
    PostEffectCELShading() = default;
    ~PostEffectCELShading() override;

    // Acquires the program on first use.
    void applyPrepass(int32_t sampleCount) override;
    void apply(uint32_t colour, uint32_t depth, uint32_t objectId, uint32_t intermediate, int32_t pass,
               int32_t sampleCount) override;
    int32_t getRequiredBuffers() const override;
    bool hasPrepass() const override;
    std::string getName() const override;

    ShaderProgram* mProgram = nullptr;
};
} // namespace engine3D
