/*
 * Gives a storey node one callback for each of seven element kinds, so that entities can be built
 * from a generic element without the caller naming the concrete class. A callback narrows the
 * element with the matching cast, allocates the entity with its owner node and returns it as the
 * base type. The callbacks capture nothing, so they depend on no state of this function after it
 * returns.
 */
#include "Core/Entities/DefaultEntityCreators.h"

#include "Architecture/ControlPoint.h"
#include "Architecture/Element.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Core/Entities/CommentEntity.h"
#include "Core/Entities/ControlPointEntity.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/PlanEntity.h"
#include "Core/Entities/RoomEntity.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Entities/WireEntity.h"

namespace core
{
void registerDefaultEntityCreators(StoreyNode& node)
{
    // Every entity class of a drawn element kind registers its creator here.
    node.setEntityCreator(arch::eElementTypeObject, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        // A null element, or a null result of the cast, gives a null entity, so no ObjectEntity is
        // built around a missing object.
        arch::Object* object = element ? element->asObject() : nullptr;
        return object ? new ObjectEntity(object, owner) : nullptr;
    });
    node.setEntityCreator(arch::eElementTypeWall, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        return new WallEntity(element->asWall(), owner);
    });
    node.setEntityCreator(arch::eElementTypeRoom, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        // Narrowed before the allocation, so that a failed cast costs nothing and yields null.
        arch::Room* room = element ? element->asRoom() : nullptr;
        return room ? new RoomEntity(room, owner) : nullptr;
    });
    node.setEntityCreator(arch::eElementTypeWire, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        return new WireEntity(element->asWire(), owner);
    });
    node.setEntityCreator(arch::eElementTypePlan, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        return new PlanEntity(element->asPlan(), owner);
    });
    node.setEntityCreator(arch::eElementTypeComment, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        return new CommentEntity(element->asComment(), owner);
    });
    node.setEntityCreator(arch::eElementTypeControlPoint,
                          [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
                              // Same null handling as for objects and rooms.
                              arch::ControlPoint* point = element ? element->asControlPoint() : nullptr;
                              return point ? new ControlPointEntity(point, owner) : nullptr;
                          });
}
} // namespace core
