#pragma once

// The running engine used as a user uses it: walls drawn with the wall tool
// by mouse drags, catalogue objects dragged from the catalogue and dropped
// where the user aims them. Its picks are made by the scene itself, so that
// a drag finds the walls drawn.
#include "EngineHarness.h"

#include "Architecture/Object.h"
#include "Core/DatabaseManager/DatabaseManager.h"
#include "Core/DatabaseManager/ObjectInformation.h"
#include "Core/Entities/ObjectEntity.h"
#include "Core/Tools/GUIInteractionComponent.h"
#include "Engine3D/GUIDragAndDropEvent.h"
#include "Engine3D/GUILayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace samplecatalogue
{
struct Pixel
{
    int x;
    int y;
};

class UserDrawnScene : public enginetest::EngineHarness
{
public:
    static constexpr int kKeyF6 = 0x1000035;

    // A drag of the left button in eight moves, a frame after each.
    void dragInSteps(const Pixel& from, const Pixel& to)
    {
        press(from.x, from.y);
        frame();
        for (int k = 1; k <= 8; ++k)
        {
            move(from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8);
            frame();
        }
        release(to.x, to.y);
        frame();
    }
    // One wall from each corner to the next, each drawn with the wall tool
    // (F6) and ending back in the selection tool; a path that closes makes
    // its room.
    void drawWalls(const std::vector<Pixel>& corners)
    {
        for (size_t i = 0; i + 1 < corners.size(); ++i)
        {
            key(kKeyF6);
            dragInSteps(corners[i], corners[i + 1]);
        }
    }
    // Four walls around a rectangle of 400 x 400 pixels.
    void drawRoom() { drawWalls({{300, 200}, {700, 200}, {700, 600}, {300, 600}, {300, 200}}); }
    // The catalogue object dragged in from `from` and dropped where the
    // object itself (not the pointer) lies on the pixel's point, as a user
    // aims it: a new object hangs from its move grip, off the pointer, so
    // the drop point is shifted by that offset.
    void dropOn(const std::string& id, const Pixel& at, const Pixel& from = {500, 400})
    {
        const core::ObjectInformation* record = application().databaseManager()->getObjectById(id);
        ASSERT_NE(record, nullptr) << id;
        const engine3D::GUIDragAndDropData data{"Object", record};
        layer().dragEntered(data, from.x, from.y);
        frame();
        layer().dragMoved(data, from.x + 4, from.y);
        frame();
        core::ObjectEntity* dragged = interaction().draggedEntity();
        ASSERT_NE(dragged, nullptr);
        const math::Vector3<float> grab = dragged->getObject()->transform().position - groundPoint(from.x + 4, from.y);
        // Pixels per metre of the plan (its y axis points up the screen).
        const float scale = 100.0f / (groundPoint(100, 0).x - groundPoint(0, 0).x);
        const Pixel end{at.x - int(std::lround(grab.x * scale)), at.y + int(std::lround(grab.y * scale))};
        for (int k = 1; k <= 8; ++k)
        {
            layer().dragMoved(data, from.x + (end.x - from.x) * k / 8, from.y + (end.y - from.y) * k / 8);
            frame();
        }
        layer().dropped(data, end.x, end.y);
        frame();
        frame();
    }
};
} // namespace samplecatalogue
