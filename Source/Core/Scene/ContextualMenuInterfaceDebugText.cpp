/*
 * Gives the menu's selection debug text, which is always empty.
 */
#include "Core/Scene/ContextualMenuInterface.h"

namespace core
{
std::string ContextualMenuInterface::selectionDebugTextBinding() const
{
    return std::string();
}
} // namespace core
