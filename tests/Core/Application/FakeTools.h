#pragma once

#include "Core/Application/IPrintExporter.h"
#include "Core/Application/ISelectionTool.h"
#include "Core/Application/IToolManager.h"
#include "Utilities/BasicProperty.h"

#include <string>
#include <vector>

namespace apptest
{
// The journal's entries as one line separated by blanks; the journal is
// emptied.
inline std::string takeJournalLine(std::vector<std::string>& journal)
{
    std::string text;
    for (const std::string& entry : journal)
        text += (text.empty() ? "" : " ") + entry;
    journal.clear();
    return text;
}

// Stand-ins for the tool manager, the selection tool and the print exporter
// that write each request into a shared journal: "tool:<state>",
// "3d:<state>", "clear" and "print".

class FakeToolManager : public core::IToolManager
{
public:
    explicit FakeToolManager(std::vector<std::string>& journal) : journal(journal) {}

    int toolState() const override { return state; }
    void setToolState(int value) override
    {
        journal.push_back("tool:" + std::to_string(value));
        state = value;
    }
    int toolState3D() const override { return state3D; }
    void setToolState3D(int value) override
    {
        journal.push_back("3d:" + std::to_string(value));
        state3D = value;
    }

    std::vector<std::string>& journal;
    int state = 0;
    int state3D = 0;
};

class FakeSelectionTool : public core::ISelectionTool
{
public:
    explicit FakeSelectionTool(std::vector<std::string>& journal) : journal(journal) {}

    void clearSelection() override { journal.push_back("clear"); }
    core::Entity* pressedEntity() const override { return mPressed.get(); }

    // A press on an entity begins or ends. The entity is a marker that the
    // application never dereferences.
    void press() { mPressed.set(pressedMarker()); }
    void release() { mPressed.set(nullptr); }

    void emptySlot() {}

    std::vector<std::string>& journal;

private:
    static core::Entity* pressedMarker()
    {
        static int marker = 0;
        return reinterpret_cast<core::Entity*>(&marker);
    }

    utilities::BasicProperty<core::Entity*, FakeSelectionTool, &FakeSelectionTool::emptySlot> mPressed{this,
                                                                                                      nullptr};
};

class FakePrintExporter : public core::IPrintExporter
{
public:
    explicit FakePrintExporter(std::vector<std::string>& journal) : journal(journal) {}

    void enterPrintMode() override { journal.push_back("print"); }

    std::vector<std::string>& journal;
};
} // namespace apptest
