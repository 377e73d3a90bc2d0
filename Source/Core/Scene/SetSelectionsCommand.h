#pragma once

#include "Core/Scene/SelectionModel.h"
#include "Utilities/UndoCommandGroup.h"

namespace core
{
// An undoable change of the selection, pushed by the selection model into the
// open command group of the architecture. As a group it may hold children:
// they are redone before the new selection is applied, and undone after the
// old one is restored.
class SetSelectionsCommand : public utilities::UndoCommandGroup
{
public:
    SetSelectionsCommand(SelectionModel* model, const SelectionModel::Selections& oldSelections,
                         const SelectionModel::Selections& newSelections);
    ~SetSelectionsCommand() override;

    void undo() override;
    void redo() override;

    const SelectionModel::Selections& oldSelections() const { return mOldSelections; }
    const SelectionModel::Selections& newSelections() const { return mNewSelections; }

private:
    SelectionModel* mSelectionModel;
    SelectionModel::Selections mOldSelections;
    SelectionModel::Selections mNewSelections;
};
} // namespace core
