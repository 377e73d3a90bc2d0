#pragma once

#include "Core/EEditionModeState.h"
#include "Core/Scene/SceneManager.h"
#include "Utilities/Property.h"

#include <memory>

namespace core
{
class TranslateGripWall;

// The two tabs shown on the faces of the first wall of the selection (later
// walls get none). The set makes and owns both tabs; its placement binding
// hangs them on the wall entity's grip nodes whenever the selection changes.
class SceneManager::WallGrips
{
public:
    // Makes the tabs of index 0 and 1, hidden, and tells each it joined the
    // scene.
    WallGrips();
    // Tells each tab (index 0, then 1) it left the scene and deletes it.
    ~WallGrips();
    WallGrips(const WallGrips&) = delete;
    WallGrips& operator=(const WallGrips&) = delete;

    // The frame step: places the tabs when something they depend on changed,
    // then runs the tabs' own step (index 1, then 0).
    void update(EEditionModeState state, float dt, int flags);

    TranslateGripWall& grip(int index) const { return index == 0 ? *mGrip0 : *mGrip1; }

    unsigned int dirtyBinding();
    void emptySlot() {}

private:
    std::unique_ptr<TranslateGripWall> mGrip1;
    std::unique_ptr<TranslateGripWall> mGrip0;

public:
    utilities::Property<unsigned int, WallGrips, &WallGrips::dirtyBinding, &WallGrips::emptySlot> dirty{this};
};
} // namespace core
