#pragma once

#include "Core/Application/IPrintExporter.h"
#include "Core/Application/IPrintableObjExporterWrapper.h"
#include "Math/Vector2.h"
#include "Utilities/BasicProperty.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// A print wrapper whose scale flag a test sets; readers follow it. It keeps
// a journal of the exporter's calls, each with the thread it ran on.
class FakePrintableObjExporterWrapper : public core::IPrintableObjExporterWrapper
{
public:
    // A call as "name" or "name:arguments" ("setProgressText:KEY",
    // "askPrice:1,0"), and its thread.
    struct Call
    {
        std::string text;
        std::thread::id thread;
    };

    bool scaleVisible() const override { return visible.get(); }

    void reset() override { note("reset"); }
    void setProgressText(const std::string& key) override { note("setProgressText:" + key); }
    void setNoInternetConnection(bool noConnection) override { note("setNoInternetConnection", noConnection); }
    void setServiceNotConfigured(bool notConfigured) override { note("setServiceNotConfigured", notConfigured); }
    void setUnprintableProject(bool unprintable) override { note("setUnprintableProject", unprintable); }
    void setWallsTooThinSilently(bool tooThin) override { note("setWallsTooThinSilently", tooThin); }
    void syncModelWasCut() override { note("syncModelWasCut"); }
    void updateSizeText() override { note("updateSizeText"); }
    void askPrice(bool exportPrint, bool continueToRecap) override
    {
        note(std::string("askPrice:") + (exportPrint ? "1," : "0,") + (continueToRecap ? "1" : "0"));
    }

    // The journal so far, emptied.
    std::vector<Call> takeCalls()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<Call> calls;
        calls.swap(mCalls);
        return calls;
    }
    // The journal's texts, emptied.
    std::vector<std::string> takeTexts()
    {
        std::vector<std::string> texts;
        for (const Call& call : takeCalls())
            texts.push_back(call.text);
        return texts;
    }

    void emptySlot() {}
    utilities::BasicProperty<bool, FakePrintableObjExporterWrapper, &FakePrintableObjExporterWrapper::emptySlot>
        visible{this, true};

private:
    void note(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back({text, std::this_thread::get_id()});
    }
    void note(const char* name, bool value) { note(std::string(name) + (value ? ":1" : ":0")); }

    // The exporter's thread must not call, but a faulty one would: the
    // journal stays sound enough to show it.
    std::mutex mMutex;
    std::vector<Call> mCalls;
};
} // namespace core_test
