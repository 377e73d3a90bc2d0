#pragma once

#include "EntityTestSupport.h"
#include "FakeFont.h"
#include "FakePrintExporter.h"
#include "FakeThumbnailManager.h"
#include "RecordingGL.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/RulerEntity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/Entities/TextEntity.h"
#include "Core/Localizer/Localizer.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/SceneNode.h"
#include "Utilities/BasicProperty.h"

#include <memory>
#include <string>

namespace rulertest
{
// The ruler of the print preview in an application with a print exporter,
// a print wrapper showing the scale, a capture manager, a camera manager in
// the preview, a skin naming a font and a localizer whose unit system the
// test switches. On the recording GL table the fonts are the fixed-metric
// fakes and the skin names no strip image; on a real context the test
// chooses both. The ruler hangs on a node of its own once `attach` ran, and
// the application is in the print mode.
class RulerScene
{
public:
    static constexpr const char* kFontName = "TestFont";

    explicit RulerScene(bool recordGL = true)
    {
        if (recordGL)
        {
            gl = std::make_unique<rendertest::RecordingGL>();
            fonts = std::make_unique<entitytest::FakeFontCache>();
            skin.guiFont.set(kFontName);
            // No strip image on the CPU: the texture slot stays empty.
            skin.pathCache[{"3D/ruler.webp", true}] = std::string();
        }
        localizer.setMetricSource([this] { return metric.get(); });
        app.application.setPrintExporter(&exporter);
        app.application.setPrintableObjExporterWrapper(&wrapper);
        app.application.setThumbnailManager(&thumbnails);
        app.application.setEditionModeState(core::eEditionModeStatePrint3D);
        camera.setPerspectiveCameraState(core::Print3DPreview);
        ruler = std::make_unique<core::RulerEntity>(nullptr);
    }
    ~RulerScene()
    {
        ruler.reset();
        app.application.setThumbnailManager(nullptr);
        app.application.setPrintableObjExporterWrapper(nullptr);
        app.application.setPrintExporter(nullptr);
    }
    RulerScene(const RulerScene&) = delete;
    RulerScene& operator=(const RulerScene&) = delete;

    void attach() { node.attachObject(ruler.get()); }
    void frame() { ruler->updateApplicationEditionModeState(app.application.getEditionModeState(), 0.016f, 0); }
    core::TextEntity& label(core::RulerEntity::ELabel which) const { return *ruler->label(which); }

    void emptySlot() {}

    std::unique_ptr<rendertest::RecordingGL> gl;
    entitytest::ApplicationWithSceneManager app;
    std::unique_ptr<entitytest::FakeFontCache> fonts;
    core::SkinManager skin;
    core::Localizer localizer;
    core::CameraManager camera;
    core_test::FakeThumbnailManager thumbnails;
    core_test::FakePrintExporter exporter;
    core_test::FakePrintableObjExporterWrapper wrapper;
    utilities::BasicProperty<bool, RulerScene, &RulerScene::emptySlot> metric{this, true};
    engine3D::SceneNode node;
    std::unique_ptr<core::RulerEntity> ruler;
};
} // namespace rulertest
