#pragma once

#include "TextureFixtures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <string>
#include <utility>
#include <vector>

namespace skytest
{
// An image of width x height pixels given row by row from the top, encoded
// as PNG: the loader goes by content, so it serves under a ".webp" name and
// keeps every colour exact.
inline texturetest::Bytes image(int width, int height, const std::vector<QColor>& pixels)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y, pixels[size_t(y * width + x) % pixels.size()]);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return texturetest::Bytes(bytes.begin(), bytes.end());
}

inline texturetest::Bytes plain(QColor colour)
{
    return image(4, 4, {colour});
}

using Files = std::vector<std::pair<std::string, texturetest::Bytes>>;

// The files without the one named.
inline Files without(Files files, const std::string& name)
{
    for (auto it = files.begin(); it != files.end(); ++it)
    {
        if (it->first == name)
        {
            files.erase(it);
            break;
        }
    }
    return files;
}
} // namespace skytest
