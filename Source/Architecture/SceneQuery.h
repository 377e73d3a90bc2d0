#pragma once

namespace arch
{
class Object;
class Room;
class Wall;

// What the scene and the application know of the model that the model
// itself does not: whether an element's scene entity is shown, the edition
// mode and the altitude of the storey level being viewed. The scene installs
// one with Architecture::setSceneQuery; the model only reads it.
class SceneQuery
{
public:
    // A wall entity's display state.
    enum WallVisibility
    {
        VisibleAndDisplayed = 0,
        NotDisplayed = 1,
        Invisible = 2
    };
    // The 2D edition; every other value is a 3D mode or a transition.
    static constexpr int EDITION_MODE_2D = 0;

    virtual ~SceneQuery() = default;

    virtual WallVisibility wallVisibility(const Wall& wall) const = 0;
    virtual bool isObjectVisible(const Object& object) const = 0;
    virtual bool isRoomVisible(const Room& room) const = 0;
    // The room entity shows its ceiling, respectively the top of its top slab.
    virtual bool isRoomCeilingVisible(const Room& room) const = 0;
    virtual bool isRoomTopSlabTopVisible(const Room& room) const = 0;
    virtual int editionMode() const = 0;
    virtual float currentStoreyAltitude() const = 0;
};
} // namespace arch
