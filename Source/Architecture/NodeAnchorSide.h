#pragma once

#include "Architecture/ENodeAnchor.h"
#include "Utilities/BasicProperty.h"

#include <string>

namespace proto
{
namespace arch
{
class NodeAnchorSide;
}
} // namespace proto

namespace arch
{
class Node;
class NodeAnchor;
struct NodeAnchorSideSnapshot;

// One side of a node anchor: the wall data of that half of the segment.
// `thickness` runs from the node list's line to the wall face on this side.
class NodeAnchorSide
{
public:
    NodeAnchorSide(NodeAnchor* anchor, ENodeAnchorSide index);
    NodeAnchorSide(const NodeAnchorSide&) = delete;
    NodeAnchorSide& operator=(const NodeAnchorSide&) = delete;

    NodeAnchor* anchor() const { return mAnchor; }
    ENodeAnchorSide index() const { return mIndex; }
    // The node that owns the anchor.
    Node* node() const;

    float height() const { return mHeight.get(); }
    float thickness() const { return mThickness.get(); }
    bool isVisible() const { return mVisible.get(); }
    bool isForTerrain() const { return mForTerrain.get(); }
    const std::string& material() const { return mMaterial.get(); }

    void setHeightWithoutCommand(float height) { mHeight.set(height); }
    void setThicknessWithoutCommand(float thickness) { mThickness.set(thickness); }
    void setVisibleWithoutCommand(bool visible) { mVisible.set(visible); }
    void setForTerrainWithoutCommand(bool forTerrain) { mForTerrain.set(forTerrain); }
    void setMaterialWithoutCommand(const std::string& material) { mMaterial.set(material); }

    // Undoable. setHeight adds no command for the current height; the others
    // add one whatever the value.
    void setHeight(float height);
    void setThickness(float thickness);
    void setVisible(bool visible);
    void setForTerrain(bool forTerrain);
    void setMaterial(const std::string& material);
    // Undoable: not for terrain, no material.
    void resetMetaData();

    // Undoable: resetMetaData, then thickness, height, visibility, terrain
    // flag and material from the snapshot, respectively the other side.
    void restoreSnapshot(const NodeAnchorSideSnapshot& snapshot);
    void copyFrom(const NodeAnchorSide& other);
    // Direct: each value stored when it differs.
    void applySnapshot(const NodeAnchorSideSnapshot& snapshot);
    void copyFromWithoutCommand(const NodeAnchorSide& other);

    // Writes height, thickness, visible and exactly two meta-data entries,
    // "forTerrain" then "material".
    void save(proto::arch::NodeAnchorSide& message) const;
    // Keeps the visibility when the message has none; a material starting
    // with '@' loads as none; other meta-data keys are ignored.
    void load(const proto::arch::NodeAnchorSide& message);

    void emptySlot() {}

private:
    template <typename Value, typename Stored>
    void pushChange(void (NodeAnchorSide::*setter)(Value), const Stored& current, const Stored& value);

    NodeAnchor* mAnchor;
    ENodeAnchorSide mIndex;
    utilities::BasicProperty<float, NodeAnchorSide, &NodeAnchorSide::emptySlot> mHeight;
    utilities::BasicProperty<float, NodeAnchorSide, &NodeAnchorSide::emptySlot> mThickness;
    utilities::BasicProperty<bool, NodeAnchorSide, &NodeAnchorSide::emptySlot> mVisible;
    utilities::BasicProperty<bool, NodeAnchorSide, &NodeAnchorSide::emptySlot> mForTerrain;
    utilities::BasicProperty<std::string, NodeAnchorSide, &NodeAnchorSide::emptySlot> mMaterial;
};
} // namespace arch
