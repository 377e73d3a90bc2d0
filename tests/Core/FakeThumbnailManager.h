#pragma once

#include "Core/Application/IThumbnailManager.h"
#include "Platform/FileHelper.h"
#include "Utilities/BasicProperty.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core_test
{
// A capture manager whose mode a test sets; readers follow it. Thumbnails
// come back as a plain colour (or as many bytes as a test asks for), and
// every request is kept. A screenshot is a small JPEG of that colour, or
// nothing at all when the test makes captures fail.
class FakeThumbnailManager : public core::IThumbnailManager
{
public:
    struct Size
    {
        int width;
        int height;
    };

    int32_t getCapturingMode() const override { return capturingMode.get(); }
    void setCapturingMode(int32_t mode) override { capturingMode.set(mode); }
    void renderThumbnail(std::vector<unsigned char>& pixels, int width, int height) override
    {
        thumbnailRequests.push_back({width, height});
        const size_t size = bytesToDeliver >= 0 ? static_cast<size_t>(bytesToDeliver)
                                                : static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        pixels.assign(size, 0);
        for (size_t i = 0; i < size; ++i)
            pixels[i] = colour[i % 4];
    }
    bool takeScreenshot(const std::string& path) override
    {
        screenshots.push_back(path);
        if (failScreenshots)
            return false;
        const int side = 8;
        std::vector<unsigned char> pixels(static_cast<size_t>(side * side * 4));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = colour[i % 4];
        return platform::FileHelper::saveImageToFile(pixels.data(), side, side, side * 4, path, side, side,
                                                     platform::FileHelper::ePixelTypeRgb, false, 90);
    }

    void emptySlot() {}
    utilities::BasicProperty<int32_t, FakeThumbnailManager, &FakeThumbnailManager::emptySlot> capturingMode{this, 0};
    std::vector<Size> thumbnailRequests;
    std::vector<std::string> screenshots;
    bool failScreenshots = false;
    // -1: a whole picture of the asked size.
    long bytesToDeliver = -1;
    unsigned char colour[4] = {40, 120, 200, 255};
};
} // namespace core_test
