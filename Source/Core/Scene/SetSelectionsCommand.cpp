/*
 * Holds copies of the selection before and after a change and restores either through
 * applySelections, which pushes no further command during undo or redo.
 */
#include "Core/Scene/SetSelectionsCommand.h"

namespace core
{
// The model is not owned and has to outlive the command.
SetSelectionsCommand::SetSelectionsCommand(SelectionModel* model, const SelectionModel::Selections& oldSelections,
                                           const SelectionModel::Selections& newSelections)
    : utilities::UndoCommandGroup(-1), mSelectionModel(model), mOldSelections(oldSelections),
      mNewSelections(newSelections)
{
}

SetSelectionsCommand::~SetSelectionsCommand() = default;

void SetSelectionsCommand::undo()
{
    mSelectionModel->applySelections(mOldSelections);
    utilities::UndoCommandGroup::undo();
}

void SetSelectionsCommand::redo()
{
    utilities::UndoCommandGroup::redo();
    mSelectionModel->applySelections(mNewSelections);
}
} // namespace core
