#pragma once

#include "Core/Application/Application.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/Scene.h"
#include "FakeSceneManager.h"
#include "PlatformTestSupport.h"
#include "Utilities/DirtySlotProperty.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace entitytest
{
// A platform whose device pixel ratio a test sets.
class PixelRatioPlatform : public testsupport::TestPlatform
{
public:
    double devicePixelRatio() override { return ratio; }
    double ratio = 1.0;
};

// A render scene that keeps the list of renderables registered in it: one
// entry per registration, whatever the layers.
class RecordingScene : public engine3D::Scene
{
public:
    void render(const engine3D::ViewportRect&) override {}
    int32_t getRenderLayerCount() const override { return 1; }
    uint16_t getRenderLayerMask(int32_t) const override { return 0x7FFF; }
    void addRenderable(engine3D::Renderable* renderable, uint16_t) override { listed.push_back(renderable); }
    void removeRenderable(engine3D::Renderable* renderable, uint16_t) override
    {
        const auto found = std::find(listed.begin(), listed.end(), renderable);
        if (found != listed.end())
            listed.erase(found);
    }

    size_t count() const { return listed.size(); }
    bool lists(const engine3D::Renderable* renderable) const
    {
        return std::find(listed.begin(), listed.end(), renderable) != listed.end();
    }

    std::vector<engine3D::Renderable*> listed;
};

// An entity that writes the selection calls it receives into a journal.
class RecordingEntity : public core::Entity
{
public:
    RecordingEntity() : core::Entity(eKindElement) {}
    void selected() override { calls.push_back("selected"); }
    void deselected() override { calls.push_back("deselected"); }

    std::vector<std::string> calls;
};

// A renderable with a local box, registered in the scene when one is given.
inline engine3D::Renderable* boxRenderable(const math::Vector3<float>& minimum, const math::Vector3<float>& maximum,
                                           RecordingScene* scene = nullptr)
{
    auto* renderable = new engine3D::Renderable();
    renderable->setAABB(math::AABB3(minimum, maximum));
    renderable->setScene(scene);
    return renderable;
}

// A new part of the entity drawn by `count` unit-box renderables, registered
// in the scene.
inline core::SubEntity* partInScene(core::Entity& entity, const std::string& name, RecordingScene& scene,
                                    size_t count = 1)
{
    core::SubEntity* part = entity.createSubEntity(name);
    for (size_t index = 0; index < count; ++index)
        part->addRenderable(boxRenderable(math::Vector3<float>(0.0f), math::Vector3<float>(1.0f), &scene));
    return part;
}

// A binding that reads a value through `read` and counts its evaluations and
// the times it is told that the value may have changed. It reads once at
// construction, so it follows what `read` looked at from then on.
class Watcher
{
public:
    explicit Watcher(std::function<int()> read) : mRead(std::move(read)) { value.get(); }

    int binding()
    {
        ++evaluations;
        return mRead();
    }
    void changed() {}
    void dirtied() { ++notifications; }

    int evaluations = 0;
    int notifications = 0;

private:
    std::function<int()> mRead;

public:
    utilities::DirtySlotProperty<int, Watcher, &Watcher::binding, &Watcher::changed, &Watcher::dirtied> value{
        this};
};

// An application, in a temporary home, holding the recording scene manager.
// It runs without a platform object (it logs that once and carries on): the
// entities need nothing of the platform.
class ApplicationWithSceneManager
{
public:
    ApplicationWithSceneManager() { application.setSceneManager(&sceneManager); }
    ~ApplicationWithSceneManager() { application.setSceneManager(nullptr); }

private:
    testsupport::TemporaryFolder mHome;
    testsupport::ScopedEnvironment mHomeVariable{"HOME", mHome.path()};
    testsupport::ScopedEnvironment mStateHome{"XDG_STATE_HOME"};
    testsupport::ScopedEnvironment mTemporary{"TMPDIR", mHome.path()};

public:
    core::Application application;
    core_test::FakeSceneManager sceneManager;
};
} // namespace entitytest
