#pragma once

#include "Core/Entities/Entity.h"
#include "Utilities/Property.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine3D
{
class SceneNode;
}

namespace core
{
class ArchitectureSite;
class TextEntity;

// The printed scale of the 3D-print preview: four graduated strips, one
// along each side of the print area, and four labels giving the printed
// width and length in centimetres or inches. Sizes are in printed units: at
// the small print scale a world unit prints as a centimetre, the large scale
// doubles it, and in imperial display everything is converted to inches. The
// strip texture repeats once per printed unit.
//
// The site creates one ruler per environment and hangs it on its
// environment node. The geometry is built only in the print preview and
// shown only when the print wrapper asks for the scale.
class RulerEntity : public Entity
{
public:
    // The labels in their order: width above and below, length right and left.
    enum ELabel
    {
        eLabelWidthAbove = 0,
        eLabelWidthBelow = 1,
        eLabelLengthRight = 2,
        eLabelLengthLeft = 3,
        eLabelCount = 4,
    };

    explicit RulerEntity(ArchitectureSite* site);
    // Each label leaves the scene and is deleted with its node.
    ~RulerEntity() override;
    RulerEntity(const RulerEntity&) = delete;
    RulerEntity& operator=(const RulerEntity&) = delete;

    void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags) override;

    ArchitectureSite* site() const { return mSite; }
    SubEntity* meshSubEntity() const { return mMesh; }
    TextEntity* label(ELabel which) const { return mLabels[size_t(which)]; }
    // The label's node, child of the ruler's node; null before the first update.
    engine3D::SceneNode* labelNode(ELabel which) const { return mLabelNodes[size_t(which)]; }

    // The text of a printed length: two decimals and " cm" in metric
    // display, or a space and the inch mark otherwise.
    static std::string printedLengthText(float printedLength, bool metric);

    uint32_t subEntititesVisibleDirtyBinding();
    uint32_t rulerSubEntityDirtyBinding();

private:
    void createSubEntities();
    // Creates the label nodes under the ruler's node; false while the ruler
    // hangs on no node.
    bool createLabelNodes();
    void rebuild();

    ArchitectureSite* mSite;
    SubEntity* mMesh = nullptr;
    std::array<TextEntity*, eLabelCount> mLabels{};
    std::array<engine3D::SceneNode*, eLabelCount> mLabelNodes{};

public:
    utilities::Property<uint32_t, RulerEntity, &RulerEntity::subEntititesVisibleDirtyBinding,
                        &RulerEntity::emptySlot>
        subEntititesVisibleDirty{this};
    utilities::Property<uint32_t, RulerEntity, &RulerEntity::rulerSubEntityDirtyBinding, &RulerEntity::emptySlot>
        rulerSubEntityDirty{this};
};
} // namespace core
