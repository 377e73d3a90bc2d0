#include "Core/Tools/SelectionTool.h"

#include "Core/Entities/ElementEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Scene/SelectionModel.h"

#include <algorithm>

namespace core
{
SelectionTool::SelectionTool() : mSelectionModel(std::make_unique<SelectionModel>()) {}

SelectionTool::~SelectionTool() = default;

Entity* SelectionTool::pressedEntityBinding() const
{
    const SubEntity* pressed = pressedSubEntityProperty.get();
    return pressed ? pressed->entity() : nullptr;
}

void SelectionTool::finish()
{
    if (!mKeepSelectionOnFinish)
        clearSelection();
    pressedSubEntity.set(nullptr);
}

void SelectionTool::entityRemoved(ElementEntity* entity)
{
    Entity* removed = entity;
    mTappedEntities.erase(std::remove(mTappedEntities.begin(), mTappedEntities.end(), removed),
                          mTappedEntities.end());
    const SubEntity* pressed = pressedSubEntity.get();
    if (pressed && pressed->entity() == removed)
        pressedSubEntity.set(nullptr);
}

void SelectionTool::clearSelection()
{
    mSelectionModel->clearSelection();
    mTappedEntities.clear();
}

bool SelectionTool::isMultiSelectionActive() const
{
    // Control held in the view counts too once the view's input layer asks
    // the keyboard; until then only the setting does.
    return mMultiSelection;
}

void SelectionTool::setMultiSelection(bool multiSelection)
{
    mMultiSelection = multiSelection;
    clearSelection();
}
} // namespace core
