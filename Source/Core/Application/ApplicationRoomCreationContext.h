#pragma once

#include "Core/AutoRoomCreation/Context.h"

#include <string>

namespace core
{
class Application;

// The application's answers to the automatic room creation: the current
// site's current storey, and the first free default room or terrain name.
class ApplicationRoomCreationContext : public AutoRoomCreation::Context
{
public:
    explicit ApplicationRoomCreationContext(const Application& application) : mApplication(application) {}

    arch::Storey* currentStorey() override;
    std::string createRoomLabel(bool isTerrain) override;

private:
    const Application& mApplication;
};
} // namespace core
