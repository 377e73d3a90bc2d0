#include "Core/Scene/ContextualMenuInterface.h"

namespace core
{
void ContextualMenuInterface::copyObject()
{
    // filled by the actions
}
} // namespace core
