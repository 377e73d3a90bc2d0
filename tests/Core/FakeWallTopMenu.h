#pragma once

#include "Core/Application/IContextualMenuInterface.h"
#include "Utilities/BasicProperty.h"

#include <limits>

namespace core_test
{
// A contextual menu editing a wall top at an altitude the test sets (the
// lowest float: no wall top edited); readers follow it.
class FakeWallTopMenu : public core::IContextualMenuInterface
{
public:
    float wallTopSnappedAltitude() const override { return altitude.get(); }
    float wallTopAltitude() const override { return topAltitude.get(); }
    void emptySlot() {}
    utilities::BasicProperty<float, FakeWallTopMenu, &FakeWallTopMenu::emptySlot> altitude{
        this, std::numeric_limits<float>::lowest()};
    // The unsnapped value, set apart from the snapped one.
    utilities::BasicProperty<float, FakeWallTopMenu, &FakeWallTopMenu::emptySlot> topAltitude{
        this, std::numeric_limits<float>::lowest()};
};
} // namespace core_test
