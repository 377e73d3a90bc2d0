#pragma once

#include "Core/Application/ISelectionTool.h"
#include "Core/Tools/Tool.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Property.h"

#include <memory>
#include <vector>

namespace core
{
class Entity;
class SelectionModel;
class SubEntity;

// The tool that is current whenever the user is not drawing. It owns the
// selection model; everybody else reaches the selection through it. The
// entity the user is holding is an observable value, so bindings that read
// it follow the end of a press.
class SelectionTool : public Tool, public ISelectionTool
{
public:
    SelectionTool();
    ~SelectionTool() override;
    SelectionTool(const SelectionTool&) = delete;
    SelectionTool& operator=(const SelectionTool&) = delete;

    // Clears the selection unless told to keep it, and lets go of the
    // pressed sub-entity.
    void finish() override;
    // Forgets the entity: it is no longer one of the recent taps, and no
    // longer held.
    void entityRemoved(ElementEntity* entity) override;

    SelectionModel& selectionModel() const { return *mSelectionModel; }
    // The model's clearSelection; the cycle of taps at one spot starts again.
    void clearSelection() override;
    bool isMultiSelectionActive() const override;
    void setMultiSelection(bool multiSelection) override;
    Entity* pressedEntity() const override { return mPressedEntity.get(); }

    // While set, finish leaves the selection alone.
    void setKeepSelectionOnFinish(bool keep) { mKeepSelectionOnFinish = keep; }
    const std::vector<Entity*>& tappedEntities() const { return mTappedEntities; }

    void emptySlot() {}

    // The sub-entity under the pointer when the current pan began; null
    // otherwise.
    utilities::BasicProperty<SubEntity*, SelectionTool, &SelectionTool::emptySlot> pressedSubEntity{this, nullptr};

private:
    SubEntity* pressedSubEntityPropertyBinding() const { return pressedSubEntity.get(); }
    Entity* pressedEntityBinding() const;

    std::unique_ptr<SelectionModel> mSelectionModel;
    std::vector<Entity*> mTappedEntities;
    bool mKeepSelectionOnFinish = false;
    bool mMultiSelection = false;

public:
    utilities::Property<SubEntity*, SelectionTool, &SelectionTool::pressedSubEntityPropertyBinding,
                        &SelectionTool::emptySlot>
        pressedSubEntityProperty{this};

private:
    utilities::Property<Entity*, SelectionTool, &SelectionTool::pressedEntityBinding, &SelectionTool::emptySlot>
        mPressedEntity{this};
};
} // namespace core
