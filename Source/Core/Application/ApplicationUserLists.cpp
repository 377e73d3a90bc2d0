#include "Core/Application/ApplicationUserLists.h"

#include "Core/Application/Application.h"

namespace core
{
std::vector<ObjectInformation*> ApplicationUserLists::favoriteObjects() const
{
    return mApplication.favoriteObjects();
}
} // namespace core
