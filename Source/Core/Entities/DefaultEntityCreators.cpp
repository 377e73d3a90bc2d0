#include "Core/Entities/DefaultEntityCreators.h"

#include "Architecture/Object.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Entities/StoreyNode.h"

namespace core
{
void registerDefaultEntityCreators(StoreyNode& node)
{
    // Every entity class of a drawn element kind registers its creator here.
    node.setEntityCreator(arch::eElementTypeObject, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        arch::Object* object = element ? element->asObject() : nullptr;
        return object ? new ObjectEntity(object, owner) : nullptr;
    });
}
} // namespace core
