#pragma once

#include "Engine3D/ISkyDome.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"

#include <memory>
#include <string>

// A sky dome of five real renderables, each with its own material, on the
// sky-dome layer (render flag 1), without meshes or GL. It counts the scenes
// it is given. A piece can be left out, or left without a material, as when
// the real dome could not be built whole.
class FakeSkyDome : public engine3D::ISkyDome
{
public:
    enum EPiece
    {
        eSky,
        eGround,
        eStars,
        eSunDome,
        eSunDisk,
        ePieceCount
    };

    FakeSkyDome()
    {
        const char* names[ePieceCount] = {"SkyDome::Sky", "SkyDome::Ground", "SkyDome::Stars", "SkyDome::SunDome",
                                          "SkyDome::SunDisk"};
        for (int piece = 0; piece < ePieceCount; ++piece)
        {
            pieces[piece] = std::make_unique<engine3D::Renderable>(names[piece]);
            pieces[piece]->setMaterial(std::make_shared<engine3D::Material>());
            pieces[piece]->setRenderFlags(1);
        }
    }

    engine3D::Renderable* getSky() const override { return pieces[eSky].get(); }
    engine3D::Renderable* getGround() const override { return pieces[eGround].get(); }
    engine3D::Renderable* getStars() const override { return pieces[eStars].get(); }
    engine3D::Renderable* getSunDome() const override { return pieces[eSunDome].get(); }
    engine3D::Renderable* getSunDisk() const override { return pieces[eSunDisk].get(); }

    void setScene(engine3D::Scene* scene) override
    {
        ++setSceneCount;
        lastScene = scene;
        for (const auto& piece : pieces)
        {
            if (piece)
                piece->setScene(scene);
        }
    }
    void setVisible(bool value) override
    {
        visible = value;
        for (const auto& piece : pieces)
        {
            if (piece)
                piece->setVisible(value);
        }
    }

    engine3D::Material* material(EPiece piece) const
    {
        return pieces[piece] ? pieces[piece]->getMaterial().get() : nullptr;
    }

    std::unique_ptr<engine3D::Renderable> pieces[ePieceCount];
    int setSceneCount = 0;
    engine3D::Scene* lastScene = nullptr;
    bool visible = true;
};
