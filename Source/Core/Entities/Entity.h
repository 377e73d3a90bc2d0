#pragma once

#include "Core/EEditionModeState.h"
#include "Engine3D/MovableObject.h"
#include "Math/AABB3.h"
#include "Math/Vector3.h"
#include "Utilities/BasicProperty.h"
#include "Utilities/Flags.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine3D
{
class GUIEvent;
class Light;
class Material;
} // namespace engine3D

namespace core
{
class SubEntity;

// What a drag over the scene carries.
enum EDraggedDataType : int32_t
{
    eDraggedDataTypeMaterial = 0,
};

// The base of everything shown in the scene. An entity hangs on a scene node
// and draws nothing itself: its drawable parts are the named sub-entities it
// creates, owns and destroys. It carries a kind mask, two plain flags and an
// observable state, and defines the operations through which the storey
// node, the tools, the per-frame update, the light assignment and the
// exporters reach every entity.
//
// Operations on all sub-entities walk them in byte-wise ascending name order.
class Entity : public engine3D::MovableObject
{
public:
    enum EKind : uint32_t
    {
        eKindElement = 1,
        eKindGrip = 2,
        eKindText = 4,
        eKindBackground = 8,
        eKindGrid = 16,
        eKindGround = 32,
        eKindDimension = 256,
        eKindTranslateGrip = 512,
        eKindControlPoint = 1024,
        eKindMoveGrip = 2048,
        eKindWire = 4096,
    };
    enum EFlag : uint32_t
    {
        eFlagSelectable = 1,
        eFlagHighlighted = 2,
    };
    enum EState : int32_t
    {
        eStateSelected = 1,
        eStateDraggedIn = 4,
    };
    using StateFlags = util::Flags<EState>;
    using SubEntityMap = std::map<std::string, std::unique_ptr<SubEntity>>;

    explicit Entity(uint32_t kind);
    // Deletes every sub-entity (with its renderables), then leaves the scene node.
    ~Entity() override;

    // Called by the storey node after the entity was added, and before it is
    // removed; both tell the scene manager.
    virtual void addedToScene();
    virtual void removedFromScene();

    virtual void setSubEntitiesVisible(bool on);
    // True when some sub-entity is visible; the flags are read with
    // dependency recording up to the first visible part, so a binding that
    // asks follows every part it looked at.
    virtual bool isVisible() const;
    // The same without dependency recording.
    virtual bool hasVisibleSubEntity() const;

    // Lights, passed to every sub-entity.
    virtual void addLight(engine3D::Light* light);
    virtual void removeLight(engine3D::Light* light);
    virtual void addSecondaryLight(engine3D::Light* light);
    virtual void removeSecondaryLight(engine3D::Light* light);
    virtual void clearLights();

    // Pointer and drag operations. The drag ones receive the part under the
    // pointer, the pointer position in the scene (two floats), the dragged
    // material and the dragged data type.
    virtual bool acceptsInteraction(SubEntity* subEntity, const float* position,
                                    const std::shared_ptr<engine3D::Material>& material, int32_t dataType);
    // The selected state bit, read with dependency recording.
    virtual bool isSelected() const;
    virtual void pressed(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event);
    virtual bool released(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event);
    virtual bool dragged(SubEntity* subEntity, const math::Vector3<float>& point, engine3D::GUIEvent* event);
    // The entity left the scene while one of its parts was the pressed one.
    virtual void pressCancelled();
    virtual bool dragEntered(SubEntity* subEntity, const float* position,
                             const std::shared_ptr<engine3D::Material>& material, int32_t dataType);
    virtual void dragExited(SubEntity* subEntity, const float* position,
                            const std::shared_ptr<engine3D::Material>& material, int32_t dataType);
    // Records the dropped material among the recently used textures: its
    // diffuse texture's file name without folders and image extension, or
    // the material's own name when it has no diffuse texture.
    virtual void dropped(SubEntity* subEntity, const float* position,
                         const std::shared_ptr<engine3D::Material>& material, int32_t dataType);
    virtual void dragMoved(SubEntity* subEntity, const float* position,
                           const std::shared_ptr<engine3D::Material>& material, int32_t dataType);
    // The pixel size of the part's diffuse texture; -1 by -1 and false
    // without one.
    virtual bool subEntityTextureSize(SubEntity* subEntity, float& width, float& height);
    // The per-frame update: brings every renderable's drawing state up to
    // date with its world transform.
    virtual void updateApplicationEditionModeState(EEditionModeState state, float dt, int flags);
    // Called by setSelectedFlag on every call, whether or not the state changed.
    virtual void selected();
    virtual void deselected();

    // Sub-entities.
    // Creates a part under the name. A part already registered under that
    // name is destroyed first.
    SubEntity* createSubEntity(const std::string& name);
    // Hides the part, clears its owner and deletes it. A part that is not
    // registered here under its name is left alone, with a WARNING.
    void destroySubEntity(SubEntity* subEntity);
    void destroyAllSubEntities();
    bool hasSubEntity(const SubEntity* subEntity) const;
    // The visible parts, each flag read with dependency recording.
    std::vector<SubEntity*> visibleSubEntities() const;
    const SubEntityMap& subEntities() const { return mSubEntities; }
    // The local box becomes the union of the parts' boxes, each rebuilt first.
    void updateAABB();
    // The world box of the entity's scene node (empty without one), read with
    // dependency recording.
    math::AABB3 sceneNodeWorldAABB() const;

    // Kind, flags and state.
    uint32_t kind() const { return mKind; }
    void setKind(uint32_t kind) { mKind = kind; }
    uint32_t flags() const { return mFlags; }
    void setSelectable(bool on);
    void setHighlighted(bool on);
    // The state, read with dependency recording.
    const StateFlags& state() const { return mState.get(); }
    // Stores the bit when it differs; observers are told only of a change.
    void setState(EState bit, bool on);
    // Nothing unless the entity is selectable; otherwise sets the selected
    // bit and calls selected or deselected.
    void setSelectedFlag(bool on);
    void setDraggedIn(bool on) { setState(eStateDraggedIn, on); }

    // Passed to every sub-entity's setter of the same meaning.
    void setAmbientRatio(float value);
    void setShadowIntensityFactor(float value);
    void setSunLightAmbientRatio(float value);
    void setSubEntitiesOpacity(float value);
    void setSubEntitiesOpacityFactor(float value);
    void setSubEntitiesShadowCosTheta(float value);
    void setSubEntitiesFlag1(bool on);
    void setSubEntitiesFlag7(bool on);
    void setSubEntitiesSunLightEnabled(bool on);

    // Classification of the mesh-part names of catalogue models: 1 to 7 are
    // boolean parts, 8 inner parts, 9 top-view parts, 10 bay top-view parts,
    // 0 anything else.
    static int meshPartKind(const std::string& name);
    static bool isBooleanPartKind(int kind) { return kind >= 1 && kind <= 7; }
    static bool isTopViewPartKind(int kind) { return kind == 9; }
    static bool isBayTopViewPartKind(int kind) { return kind == 10; }

private:
    template <typename Call>
    void forEachSubEntity(Call&& call) const;

    uint32_t mKind;
    SubEntityMap mSubEntities;
    uint32_t mFlags = 0;
    utilities::BasicProperty<StateFlags, Entity, &Entity::emptySlot> mState{this};
};
} // namespace core
