/*
 * Renders a storey from above into an in-memory PNG. A first pass over nodes and object boxes
 * gathers the bounds, which fix the single scale and centre used by every later drawing step.
 * Floors, objects and walls are then painted in that order, so walls cover whatever lies beneath
 * them. An empty string is returned both when there is nothing to measure and when encoding fails.
 */
#include "PlanThumbnail.h"

#include "Architecture/ENodeAnchor.h"
#include "Architecture/Node.h"
#include "Architecture/NodeAnchor.h"
#include "Architecture/NodeAnchorSide.h"
#include "Architecture/NodeList.h"
#include "Architecture/Object.h"
#include "Architecture/Room.h"
#include "Architecture/Storey.h"
#include "Core/Projects/Project.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace sampleproject
{
namespace
{
constexpr int kHeight = core::Project::kThumbnailHeight;
// Integer arithmetic, multiplied before dividing: a height of 355 gives 1420 / 3 = 473.
constexpr int kWidth = kHeight * 4 / 3;
// The share of each side left around the house.
constexpr double kMargin = 0.08;

// The plan's bounds: every node and every object's box.
struct Bounds
{
    // The limits start inverted, so the first point added replaces all four and untouched bounds
    // read as empty.
    double left = 1e30;
    double bottom = 1e30;
    double right = -1e30;
    double top = -1e30;

    void add(double x, double y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    // A single point is not empty, since its left equals its right; its zero span is dealt with by
    // the caller.
    bool empty() const { return left > right || bottom > top; }
};

std::vector<arch::Node*> nodesOf(const arch::NodeList& list)
{
    std::vector<arch::Node*> nodes;
    list.nodes(nodes);
    return nodes;
}

// The wall's thickness from a node onward: both sides of its next anchor.
double wallThickness(const arch::Node& node)
{
    const arch::NodeAnchor* anchor = node.anchor(arch::eNodeAnchorNext);
    if (!anchor)
        return 0.2;
    const double thickness = anchor->side(arch::eNodeAnchorSideLeft)->thickness() +
                             anchor->side(arch::eNodeAnchorSideRight)->thickness();
    // A sum of zero falls back to 0.2 as a missing anchor does, so the wall still shows.
    return thickness > 0.0 ? thickness : 0.2;
}
} // namespace

std::string planThumbnailPng(const arch::Storey& storey)
{
    Bounds bounds;
    for (const arch::Node* node : storey.nodes())
        bounds.add(node->position().x, node->position().y);
    for (const arch::Object* object : storey.objects())
    {
        const math::AABB3 box = object->computeWorldAABB();
        bounds.add(box.minimum.x, box.minimum.y);
        bounds.add(box.maximum.x, box.maximum.y);
    }
    if (bounds.empty())
        return std::string();

    // One scale for both axes, the plan centred; the plan's y goes up.
    const double spanX = std::max(bounds.right - bounds.left, 1.0);
    // Spans of at least 1 keep the divisions below defined when all points share an x or a y.
    const double spanY = std::max(bounds.top - bounds.bottom, 1.0);
    // The tighter axis decides. For a plan 8 wide and 7.5 high, 473 * 0.84 / 8 = 49.7 and 355 *
    // 0.84 / 7.5 = 39.8, so 39.8 pixels per unit is used and the height fills its share.
    const double scale = std::min(kWidth * (1.0 - 2.0 * kMargin) / spanX, kHeight * (1.0 - 2.0 * kMargin) / spanY);
    const double centreX = (bounds.left + bounds.right) / 2.0;
    const double centreY = (bounds.bottom + bounds.top) / 2.0;
    const auto toPicture = [&](const math::Vector2<float>& point) {
        return QPointF(kWidth / 2.0 + (point.x - centreX) * scale, kHeight / 2.0 - (point.y - centreY) * scale);
    };

    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    picture.fill(QColor(250, 250, 247));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);

    // The floors, one colour per room so that rooms side by side differ.
    const QColor floors[] = {QColor(236, 214, 178), QColor(200, 222, 206), QColor(214, 206, 232),
                             QColor(238, 200, 190)};
    size_t roomIndex = 0;
    for (const arch::Room* room : storey.rooms())
    {
        if (!room->contour())
            continue;
        QPolygonF outline;
        for (const arch::Node* node : nodesOf(*room->contour()))
            outline << toPicture(node->position());
        painter.setPen(Qt::NoPen);
        // The index advances only for rooms with a contour, and the fifth one drawn takes the
        // first colour again.
        painter.setBrush(floors[roomIndex++ % (sizeof floors / sizeof floors[0])]);
        painter.drawPolygon(outline);
    }

    // The objects, seen from above as their boxes.
    painter.setPen(QPen(QColor(70, 90, 120), 1.5));
    painter.setBrush(QColor(150, 172, 204));
    for (const arch::Object* object : storey.objects())
    {
        const math::AABB3 box = object->computeWorldAABB();
        const QPointF low = toPicture({box.minimum.x, box.minimum.y});
        const QPointF high = toPicture({box.maximum.x, box.maximum.y});
        // Flipping y puts the box's minimum corner below its maximum, giving a negative height
        // that must be normalised.
        painter.drawRect(QRectF(low, high).normalized());
    }

    // The walls, segment by segment at their thickness.
    for (const arch::NodeList* list : storey.nodeLists())
    {
        const std::vector<arch::Node*> nodes = nodesOf(*list);
        // Four nodes give four segments when closed, the last joining node 3 to node 0, and three
        // when open. The empty case is tested first because size_t 0 - 1 would wrap to a huge
        // count.
        const size_t segments = list->closed() ? nodes.size() : (nodes.empty() ? 0 : nodes.size() - 1);
        for (size_t i = 0; i < segments && nodes.size() > 1; ++i)
        {
            const arch::Node& from = *nodes[i];
            const arch::Node& to = *nodes[(i + 1) % nodes.size()];
            // Each segment is a separate line, so the square caps, half a pen width beyond each
            // end, fill the corners. Thin walls keep at least 2 pixels.
            painter.setPen(QPen(QColor(60, 60, 64), std::max(2.0, wallThickness(from) * scale), Qt::SolidLine,
                                Qt::SquareCap, Qt::MiterJoin));
            painter.drawLine(toPicture(from.position()), toPicture(to.position()));
        }
    }
    // Painting must be finished before the image is saved.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return std::string();
    // PNG data contains zero bytes, so the length is passed explicitly.
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
} // namespace sampleproject
