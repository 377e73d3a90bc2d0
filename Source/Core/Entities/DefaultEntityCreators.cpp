#include "Core/Entities/DefaultEntityCreators.h"

#include "Core/Entities/StoreyNode.h"

namespace core
{
void registerDefaultEntityCreators(StoreyNode&)
{
    // Every entity class of a drawn element kind registers its creator here.
}
} // namespace core
