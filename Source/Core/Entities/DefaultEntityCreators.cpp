#include "Core/Entities/DefaultEntityCreators.h"

#include "Architecture/Element.h"
#include "Core/Entities/StoreyNode.h"
#include "Core/Entities/WallEntity.h"
#include "Core/Entities/WireEntity.h"

namespace core
{
void registerDefaultEntityCreators(StoreyNode& node)
{
    // Every entity class of a drawn element kind registers its creator here.
    node.setEntityCreator(arch::eElementTypeWall, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        return new WallEntity(element->asWall(), owner);
    });
    node.setEntityCreator(arch::eElementTypeWire, [](arch::Element* element, StoreyNode* owner) -> ElementEntity* {
        return new WireEntity(element->asWire(), owner);
    });
}
} // namespace core
