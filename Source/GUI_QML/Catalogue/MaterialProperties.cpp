#include "GUI_QML/Catalogue/MaterialProperties.h"

#include <algorithm>
#include <cmath>

namespace qml
{
namespace material_view
{
// A record value cut to an integer as the interface shows it, kept within
// [low, high] (a float beyond an int's range cannot be converted); a value
// that is not a number counts as 0.
int truncated(float value, int low, int high)
{
    if (std::isnan(value))
        return std::clamp(0, low, high);
    return int(std::clamp(std::trunc(value), float(low), float(high)));
}
} // namespace material_view

MaterialProperties::MaterialProperties(const core::MaterialInformation& record)
    : mRecord(record), mId(QString::fromStdString(record.id)),
      mFileName(QString::fromStdString(record.thumbnailPath(true))),
      mCategory(QString::fromStdString(record.categoryId()))
{
    const float* color = mRecord.overlayColor;
    if (color[0] >= 0.0f)
        mOverlayColor = QColor(material_view::truncated(color[0], 0, 255), material_view::truncated(color[1], 0, 255),
                               material_view::truncated(color[2], 0, 255), 255);
    else
        mOverlayColor = QColor(255, 255, 255, 255);
    // Indexes far beyond any palette are kept within what an int holds.
    constexpr int kIndexLimit = 1 << 24;
    mOverlayColorIndexes = QPoint(material_view::truncated(mRecord.overlayColorIndexes[0], -kIndexLimit, kIndexLimit),
                                  material_view::truncated(mRecord.overlayColorIndexes[1], -kIndexLimit, kIndexLimit));
}

MaterialProperties::~MaterialProperties() = default;
} // namespace qml
