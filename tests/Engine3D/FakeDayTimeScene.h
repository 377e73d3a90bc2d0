#pragma once

#include "Engine3D/IDayTimeScene.h"
#include "Engine3D/Light.h"
#include "Engine3D/SceneNode.h"
#include "RenderFixture.h"

// The scene a day-time simulation lights, as the architecture scene will
// provide it: a layered scene, a root node, a sun light, and a record of the
// ambient colours it was given.
class FakeDayTimeScene : public engine3D::IDayTimeScene
{
public:
    engine3D::Scene* getScene() override { return &scene; }
    engine3D::SceneNode* getRootNode() override { return &root; }
    engine3D::Light* getSunLight() override { return &sun; }
    void setAmbientColor(const math::Vector3<float>& color) override
    {
        ambientColor = color;
        ++ambientColorCount;
    }
    bool getUseImpostorSun() const override { return useImpostorSun; }

    rendertest::LayeredScene scene;
    engine3D::SceneNode root{"root"};
    engine3D::Light sun;
    math::Vector3<float> ambientColor{-1.0f, -1.0f, -1.0f};
    int ambientColorCount = 0;
    bool useImpostorSun = false;
};
