// The view's keyboard shortcuts, pressed and released through the GUI layer
// of a running engine.
#include "EngineHarness.h"

#include "Architecture/WireSnapshot.h"
#include "Core/Application/IContextualMenuInterface.h"
#include "Core/Localizer/Localizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace keyboardshortcutstest
{
// Qt key codes and modifier bits.
constexpr int kKeyC = 0x43;
constexpr int kKeyY = 0x59;
constexpr int kKeyZ = 0x5A;
constexpr int kKeyEscape = 0x1000000;
constexpr int kKeyReturn = 0x1000004;
constexpr int kKeyF6 = 0x1000035;
constexpr int kKeyF9 = 0x1000038;
constexpr int kControl = engine3D::eGUIModifierControl;
constexpr int kAlt = engine3D::eGUIModifierAlt;

// A contextual menu that counts its copies.
class CopyCountingMenu : public core::IContextualMenuInterface
{
public:
    void copyObject() override { ++copies; }
    int copies = 0;
};

// The engine with a recording application listener and, when asked, a
// counting contextual menu.
class KeyScene : public enginetest::EngineHarness
{
public:
    KeyScene() { application().addListener(&listener); }
    ~KeyScene()
    {
        if (application().contextualMenuInterface() == &menu)
            application().setContextualMenuInterface(nullptr);
        application().removeListener(&listener);
    }

    // A wire from the origin to (2, 0), one undo step.
    void drawWire()
    {
        application().beginCommandGroup("wire", false);
        arch::WireSnapshot snapshot;
        snapshot.endPoint = math::Vector3<float>(2.0f, 0.0f, 0.0f);
        storey().createWire(snapshot);
        application().endCommandGroup();
    }
    bool hasWire() { return storey().wiresLength() > 0.0f; }
    std::string translated(const char* key) { return application().localizer()->translate(key); }
    // What the user interface was told about feedback, tools, browsers and
    // the full screen, as one line.
    std::string told()
    {
        std::string line;
        for (const std::string& entry : journal)
            for (const char* kind :
                 {"app:feedback", "app:display", "app:tool", "app:browser", "app:null:fullScreen"})
                if (entry.rfind(kind, 0) == 0)
                {
                    // Without the listener's name, and the full-screen
                    // slot's mark of a null application.
                    std::string text = entry.substr(4);
                    if (text.rfind("null:", 0) == 0)
                        text = text.substr(5);
                    line += (line.empty() ? "" : " ") + text;
                    break;
                }
        return line;
    }

    std::vector<std::string> journal;
    apptest::RecordingListener listener{"app", journal};
    CopyCountingMenu menu;
};

struct Key
{
    int code;
    int modifiers;
};

// Each row prepares the scene, types keys (press and release each) and
// reads whether the last key was used, what the interface was told, the tool
// state and whether the prepared wire is still there.
TEST(KeyboardShortcuts, KeyTable)
{
    const struct
    {
        const char* name;
        std::function<void(KeyScene&)> prepare;
        std::vector<Key> keys;
        bool pressAccepted;
        bool releaseAccepted;
        // Built from the translated texts: {active} and {inactive} stand for
        // the wall tracer's two feedback texts.
        std::string told;
        int toolState;
        bool wireKept;
    } cases[] = {
        {"Ctrl+Z undoes", [](KeyScene& s) { s.drawWire(); }, {{kKeyZ, kControl}}, true, false, "", 1, false},
        {"Ctrl+Z does nothing while a group is open",
         [](KeyScene& s) {
             s.drawWire();
             s.application().beginCommandGroup("open", false);
         },
         {{kKeyZ, kControl}}, false, false, "", 1, true},
        {"Ctrl+Y redoes",
         [](KeyScene& s) {
             s.drawWire();
             s.application().undo();
         },
         {{kKeyY, kControl}}, true, false, "", 1, true},
        {"Ctrl+Y does nothing while a group is open",
         [](KeyScene& s) {
             s.drawWire();
             s.application().undo();
             s.application().beginCommandGroup("open", false);
         },
         {{kKeyY, kControl}}, false, false, "", 1, false},
        {"F6 does nothing while a group is open", [](KeyScene& s) { s.application().beginCommandGroup("open", false); },
         {{kKeyF6, 0}}, false, false, "", 1, false},
        {"Alt+Z is not accepted", [](KeyScene& s) { s.drawWire(); }, {{kKeyZ, kAlt}}, false, false, "", 1, true},
        {"Alt+Y is not accepted",
         [](KeyScene& s) {
             s.drawWire();
             s.application().undo();
         },
         {{kKeyY, kAlt}}, false, false, "", 1, false},
        // Z alone is the camera's forward key, pressed and released.
        {"Z alone is accepted and undoes nothing", [](KeyScene& s) { s.drawWire(); }, {{kKeyZ, 0}}, true, true, "", 1,
         true},
        {"F6 selects the wall tracer", nullptr, {{kKeyF6, 0}}, true, false,
         "feedback:{active} display:0 display:1 tool:4", 4, false},
        {"F6 twice returns to the selection tool", nullptr, {{kKeyF6, 0}, {kKeyF6, 0}}, true, false,
         "feedback:{active} display:0 display:1 tool:4 feedback:{inactive} display:0 display:1 tool:1", 1, false},
        {"F9 in the plan opens no browser", nullptr, {{kKeyF9, 0}}, true, false, "", 1, false},
        {"F9 in 3D opens browser 4",
         [](KeyScene& s) { s.application().setEditionModeState(core::eEditionModeState3D); }, {{kKeyF9, 0}}, true,
         false, "browser:4", 1, false},
        {"Escape from a tracer returns to the selection tool",
         [](KeyScene& s) { s.application().setSelectedTool(5); }, {{kKeyEscape, 0}}, false, true, "tool:1", 1, false},
        {"Escape with the selection tool changes nothing", nullptr, {{kKeyEscape, 0}}, false, true, "", 1, false},
        {"Alt+Return toggles the full screen", nullptr, {{kKeyReturn, kAlt}}, false, false, "fullScreen:1", 1, false},
        {"Ctrl+C without a menu", nullptr, {{kKeyC, kControl}}, true, false, "", 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KeyScene scene;
        if (c.prepare)
            c.prepare(scene);
        scene.journal.clear();
        enginetest::EngineHarness::KeyResult result;
        for (const Key& key : c.keys)
            result = scene.key(key.code, key.modifiers);

        EXPECT_EQ(result.pressAccepted, c.pressAccepted);
        EXPECT_EQ(result.releaseAccepted, c.releaseAccepted);
        std::string told = c.told;
        for (const auto& [mark, key] : {std::pair<std::string, const char*>{"{active}", "TRACER_MUR_ACTIVE"},
                                        std::pair<std::string, const char*>{"{inactive}", "TRACER_MUR_DESACTIVE"}})
            for (size_t at = told.find(mark); at != std::string::npos; at = told.find(mark))
                told.replace(at, mark.size(), scene.translated(key));
        EXPECT_EQ(scene.told(), told);
        EXPECT_EQ(scene.toolManager().toolState(), c.toolState);
        EXPECT_EQ(scene.hasWire(), c.wireKept);
        if (scene.application().hasCommandGroup())
            scene.application().cancelCommandGroup();
    }
}

// The copy shortcut reaches the installed contextual menu with Control only.
TEST(KeyboardShortcuts, CopyGoesToTheContextualMenu)
{
    KeyScene scene;
    scene.application().setContextualMenuInterface(&scene.menu);
    EXPECT_TRUE(scene.key(kKeyC, 0).pressAccepted);
    EXPECT_EQ(scene.menu.copies, 0);
    EXPECT_TRUE(scene.key(kKeyC, kControl).pressAccepted);
    EXPECT_EQ(scene.menu.copies, 1);
}
} // namespace keyboardshortcutstest
