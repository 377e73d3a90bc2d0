#pragma once

#include "Core/Application/IPrintExporter.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"

namespace core_test
{
// A print exporter whose print area, scale, included rooms and room-exclusion
// counter a test sets; the counter is observable.
class FakePrintExporter : public core::IPrintExporter
{
public:
    int getPrintScale() const override { return printScale; }
    math::Vector2<float> getCurrentRoomSetSize() const override { return roomSetSize; }
    math::Vector2<float> getCurrentRoomSetCenter() const override { return roomSetCenter; }
    int countIncludedRooms() const override { return includedRooms.get(); }
    int roomExclusionCounter() const override { return exclusionCounter.get(); }
    bool isObjectPrinted(const core::ObjectEntity* /*object*/) const override { return objectsPrinted.get(); }

    // Changes the print area or the scale and moves the counter, as an
    // exclusion does, so that readers rebuild.
    void setArea(const math::Vector2<float>& size, const math::Vector2<float>& center, int scale)
    {
        roomSetSize = size;
        roomSetCenter = center;
        printScale = scale;
        exclusionCounter.set(exclusionCounter.value() + 1);
    }

    void emptySlot() {}

    int printScale = 0;
    math::Vector2<float> roomSetSize{10.0f, 10.0f};
    math::Vector2<float> roomSetCenter{0.0f, 0.0f};
    utilities::BasicProperty<int, FakePrintExporter, &FakePrintExporter::emptySlot> includedRooms{this, 1};
    utilities::BasicProperty<int, FakePrintExporter, &FakePrintExporter::emptySlot> exclusionCounter{this, 0};
    // Every object printed, or none.
    utilities::BasicProperty<bool, FakePrintExporter, &FakePrintExporter::emptySlot> objectsPrinted{this, false};
};

// A print wrapper whose scale flag a test sets; readers follow it.
class FakePrintableObjExporterWrapper : public core::IPrintableObjExporterWrapper
{
public:
    bool scaleVisible() const override { return visible.get(); }

    void emptySlot() {}
    utilities::BasicProperty<bool, FakePrintableObjExporterWrapper, &FakePrintableObjExporterWrapper::emptySlot>
        visible{this, true};
};
} // namespace core_test
