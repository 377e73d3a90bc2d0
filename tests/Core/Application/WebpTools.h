#pragma once

#include <QImage>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The outside WebP decoder, dwebp, reads back what the program wrote.
inline bool haveDwebp()
{
    return std::string(HD_DWEBP).size() > 0 && access(HD_DWEBP, X_OK) == 0;
}

// The WebP file as dwebp decodes it; null when it refuses it.
inline QImage decodeWebP(const std::string& path)
{
    const std::string ppm = path + ".ppm";
    const std::string command = std::string("'") + HD_DWEBP + "' -quiet -ppm '" + path + "' -o '" + ppm + "'";
    QImage image;
    if (std::system(command.c_str()) == 0)
        image.load(QString::fromStdString(ppm));
    std::remove(ppm.c_str());
    return image;
}
