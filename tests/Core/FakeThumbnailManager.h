#pragma once

#include "Core/Application/IThumbnailManager.h"
#include "Utilities/BasicProperty.h"

#include <cstdint>

namespace core_test
{
// A capture manager whose mode a test sets; readers follow it.
class FakeThumbnailManager : public core::IThumbnailManager
{
public:
    int32_t getCapturingMode() const override { return capturingMode.get(); }
    void setCapturingMode(int32_t mode) override { capturingMode.set(mode); }

    void emptySlot() {}
    utilities::BasicProperty<int32_t, FakeThumbnailManager, &FakeThumbnailManager::emptySlot> capturingMode{this, 0};
};
} // namespace core_test
