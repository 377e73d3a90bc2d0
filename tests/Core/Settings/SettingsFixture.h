/*
 * Builds a core::Settings whose effects can be observed from a test. make() hands the settings
 * lambdas that read and write the fixture's own members, and a listener given the fixture's
 * journal adds its lines to the same list, so callbacks and file writes appear there in the order
 * they happened. Files pass through protoc in both directions, which checks the stored format
 * independently of the settings code. The settings must be destroyed before the fixture, since the
 * lambdas hold its address.
 */
#pragma once

#include "Core/Settings/Settings.h"
#include "Core/Settings/SettingsListener.h"
#include "Engine3D/ShadowMapPool.h"

#include "PopupRecordingPlatform.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace settingstest
{
// Writes each callback as "name:value" into a shared journal.
class RecordingListener : public core::SettingsListener
{
public:
    // Keeps a reference, so the journal must outlive the listener.
    explicit RecordingListener(std::vector<std::string>& journal) : journal(journal) {}

    void onCameraControlChanged(core::Settings*, const std::string& v) override { note("cameraControl", v); }
    void onSkinChanged(core::Settings*, const std::string& v) override { note("skin", v); }
    void onInMetersChanged(core::Settings*, bool v) override { note("inMeters", v); }
    void onRoomNameDisplayedChanged(core::Settings*, bool v) override { note("roomNameDisplayed", v); }
    void onWallCotationsDisplayedChanged(core::Settings*, bool v) override { note("wallCotations", v); }
    void onSnapChanged(core::Settings*, bool v) override { note("snap", v); }
    void onMultiSelectionChanged(core::Settings*, bool v) override { note("multiSelection", v); }
    void onGraphicalQualityChanged(core::Settings*, int v) override { note("graphicalQuality", v); }
    void onCELShadingChanged(core::Settings*, int v) override { note("CELShading", v); }
    void onLightScatteringChanged(core::Settings*, bool v) override { note("lightScattering", v); }
    void onSSAOChanged(core::Settings*, bool v) override { note("ssao", v); }
    void onMaxShadowsChanged(core::Settings*, int v) override { note("maxShadows", v); }
    void onFovChanged(core::Settings*, float v) override { note("fov", v); }
    void onNbMSAASamplesChanged(core::Settings*, int v) override { note("nbMSAASamples", v); }
    void onGalleryUserLoggedChanged(core::Settings*, bool v) override { note("galleryUserLogged", v); }

    std::vector<std::string>& journal;

private:
    template <typename T>
    void note(const char* name, const T& value)
    {
        // A default stream prints bool as 0 or 1 and float with up to six significant digits, so
        // false under "snap" becomes "snap:0" and 72.9f under "fov" becomes "fov:72.9". Expected
        // journals rely on these spellings.
        std::ostringstream text;
        text << name << ":" << value;
        journal.push_back(text.str());
    }
};

// Settings over a temporary backup folder with recording services: every
// successful file write asks for a repaint, which the journal notes as "write".
struct SettingsFixture
{
    // folder is declared before platform, so its path exists when the platform is built from it.
    SettingsFixture() : platform(folder.path()) {}

    // The high preset takes the shadow-map pool's maximum.
    std::unique_ptr<core::Settings> make()
    {
        // The maximum goes to the shared pool here, so maxShadowMaps must be set before make().
        // The flags below are read through this at call time, so a test may still change them
        // afterwards.
        engine3D::ShadowMapPool::instance().setMaxShadowMaps(maxShadowMaps);
        core::SettingsServices services;
        services.isApplicationInitialized = [this] { return initialized; };
        services.isMSAAAvailable = [this] { return msaaAvailable; };
        services.isCELShadingAvailable = [this](int level) { return level <= celLevel; };
        services.requestRepaint = [this] { journal.push_back("write"); };
        services.isMultiSelectionActive = [this] { return multiSelection; };
        services.setMultiSelection = [this](bool active) { multiSelection = active; };
        return std::make_unique<core::Settings>(std::move(services));
    }
    int writes() const
    {
        // Listener lines contain a colon, so none of them can equal the bare word "write".
        int count = 0;
        for (const std::string& entry : journal)
            count += entry == "write" ? 1 : 0;
        return count;
    }

    std::string path() const { return folder / "settings.proto"; }
    // The settings file from its text format, encoded by the outside tool.
    void writeFile(const std::string& text) const
    {
        const std::string textPath = folder / "settings.txt";
        testsupport::writeText(textPath, text);
        // A failed ASSERT_EQ leaves just this function, not the test that called it.
        ASSERT_EQ(protoc("--encode", textPath, path()), 0);
    }
    // The settings file in text format, decoded by the outside tool.
    std::string decodedFile() const
    {
        const std::string out = folder / "decoded.txt";
        EXPECT_EQ(protoc("--decode", path(), out), 0);
        return testsupport::readText(out);
    }

    testsupport::TemporaryFolder folder;
    testsupport::PopupRecordingPlatform platform;
    std::vector<std::string> journal;
    bool initialized = true;
    bool msaaAvailable = true;
    int celLevel = 1;
    int maxShadowMaps = 8;
    bool multiSelection = false;

private:
    static int protoc(const char* mode, const std::string& in, const std::string& out)
    {
        // With mode "--encode" the option becomes --encode=proto.core.Settings, and the shell
        // connects in and out to protoc. The single quotes keep paths with spaces whole. Zero
        // means that the command succeeded.
        const std::string command = std::string("'") + HD_PROTOC + "' --proto_path='" + HD_SCHEMA_ROOT + "' " +
                                    mode + "=proto.core.Settings Core/core.proto < '" + in + "' > '" + out + "'";
        return std::system(command.c_str());
    }
};

// The fields every settings file must carry.
inline std::string requiredFields()
{
    // The closing newline lets a test append further fields directly.
    return "camera_control: \"Arrow\" skin: \"AlderThemeMilli\" room_name_displayed: false "
           "wall_cotations_displayed: true snap: true window_x: 10 window_y: 20 window_width: 800 "
           "window_height: 500\n";
}
} // namespace settingstest
