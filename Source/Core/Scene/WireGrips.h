#pragma once

#include "Core/EEditionModeState.h"
#include "Core/Scene/SceneManager.h"
#include "Math/Vector3.h"
#include "Utilities/Property.h"

#include <memory>

namespace utilities
{
class UndoCommandGroup;
}

namespace core
{
class TranslateGripWire;
class WireEntity;

// The squares on both ends of a wire that is the first entity of the
// selection, and the drag of one end: from the press to the release the
// change of the wire lives in one command group nested in the selection
// tool's, kept when the wire ends valid and cancelled otherwise.
class SceneManager::WireGrips
{
public:
    static constexpr const char* kDragGroupLabel = "SceneManager::WireGrips::translateGripPressed drag begin";

    // Makes the squares of index 0 and 1, hidden, and tells each it joined
    // the scene.
    WireGrips();
    // Tells each square (index 0, then 1) it left the scene and deletes it.
    ~WireGrips();
    WireGrips(const WireGrips&) = delete;
    WireGrips& operator=(const WireGrips&) = delete;

    // The frame step: places the squares when something they depend on
    // changed, then runs the squares' own step (index 0, then 1).
    void update(EEditionModeState state, float dt, int flags);

    // A press on the square: with a wire first in the selection, opens the
    // drag's command group inside the one open.
    void translateGripPressed(TranslateGripWire& grip);
    // The square moved by the world delta since the press: the drag's group
    // is emptied (the wire back as it was at the press) and the square's end
    // of the wire is set to its press position plus the delta, snapped to the
    // end of another wire. False, with nothing done, unless a drag is under
    // way on a selected wire that is first in the selection.
    bool translateGripMoved(TranslateGripWire& grip, const math::Vector3<float>& delta);
    // The end of the drag: its group is kept when the wire is valid and
    // cancelled (the wire restored) otherwise, or when the wire is no longer
    // first in the selection.
    void translateGripReleased(TranslateGripWire& grip);

    TranslateGripWire& grip(int index) const { return index == 0 ? *mGrip0 : *mGrip1; }
    // The group of the drag under way, or null.
    utilities::UndoCommandGroup* commandGroup() const { return mCommandGroup; }

    unsigned int dirtyBinding();
    void emptySlot() {}

private:
    std::unique_ptr<TranslateGripWire> mGrip0;
    std::unique_ptr<TranslateGripWire> mGrip1;
    utilities::UndoCommandGroup* mCommandGroup = nullptr;

public:
    utilities::Property<unsigned int, WireGrips, &WireGrips::dirtyBinding, &WireGrips::emptySlot> dirty{this};
};
} // namespace core
