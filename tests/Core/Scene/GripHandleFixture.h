#pragma once

#include "EntityTestSupport.h"
#include "FakeThumbnailManager.h"
#include "Camera/RecordingCameraManagerHost.h"
#include "RecordingGL.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Entity.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/Material.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexData.h"
#include "Math/Transform3.h"
#include "Platform/ResourceLocator.h"
#include "PlatformTestSupport.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace griphandletest
{
using V3 = math::Vector3<float>;

// The skin images of the handles, exactly as the program names them.
inline const std::vector<std::string>& handleImages()
{
    static const std::vector<std::string> images = {"controlPoint_arrowCircle.webp", "gripWall.webp",
                                                     "controlPoint.webp", "controlPoint_move.webp"};
    return images;
}

// The positions of the vertices of the part's first renderable, read from
// their CPU copy.
inline std::vector<V3> quadCornersOf(const core::SubEntity& part)
{
    std::vector<V3> corners;
    const engine3D::VertexData* data = part.vertexData(0);
    if (!data)
        return corners;
    for (uint32_t n = 0; n < data->getVertexCount(); ++n)
        corners.emplace_back(reinterpret_cast<const float*>(data->getVertex(n)));
    return corners;
}

// The smallest box holding the points, as (minimum, maximum).
inline std::pair<V3, V3> boundsOf(const std::vector<V3>& points)
{
    V3 low(0.0f);
    V3 high(0.0f);
    if (!points.empty())
        V3::computeBounds(points.size(), points.data(), low, high);
    return {low, high};
}

// The handles' world: an application holding the recording scene manager,
// a recording architecture scene, a capture manager whose mode the test sets,
// a camera manager over an 800 x 600 view looking down from 30 m, the
// recording GL table for the textures, and a skin whose tree holds tiny
// WebP placeholders of the handle images, written at set-up into the
// downloaded-content folder that overlays the packaged skin.
class GripHandleScene
{
public:
    GripHandleScene()
    {
        for (const std::string& image : handleImages())
            placeholdersWritten = writePlaceholder(folder / ("DLC/GUI/Common/" + image)) && placeholdersWritten;
        platform::ResourceLocator::setOverrideProbe([] { return true; });
        app.application.setArchitectureScene(&scene);
        app.application.setThumbnailManager(&thumbnails);
        host.viewport.width = 800;
        host.viewport.height = 600;
        host.points = 1.0f;
        host.manager = &cameras;
        lookFrom(30.0f);
        root.setPosition(V3(1.0f, 2.0f, 0.5f));
    }
    ~GripHandleScene()
    {
        app.application.setThumbnailManager(nullptr);
        app.application.setArchitectureScene(nullptr);
        platform::ResourceLocator::setOverrideProbe(nullptr);
    }
    GripHandleScene(const GripHandleScene&) = delete;
    GripHandleScene& operator=(const GripHandleScene&) = delete;

    // Places the camera straight above the origin at the height.
    void lookFrom(float height)
    {
        cameras.setCameraTransform(math::Transform3(V3(0.0f, 0.0f, height), math::Quaternion::IDENTITY, V3(1.0f)));
    }

    // The render flags of the renderable without its visible bit.
    static uint16_t layerOf(const engine3D::Renderable& renderable)
    {
        return uint16_t(renderable.getRenderFlags() & ~engine3D::Renderable::kVisibleFlag);
    }

    // The part draws the skin image: its diffuse texture is the image found
    // under the exact name in the skin's common folder.
    void expectSkinTexture(const core::SubEntity& part, const std::string& image) const
    {
        SCOPED_TRACE(part.name());
        ASSERT_TRUE(placeholdersWritten) << "Qt's WebP image plugin is missing";
        const std::shared_ptr<engine3D::Texture>& texture = part.material()->getDiffuseTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getName(), "/GUI/Common/" + image);
    }

    // Zooms out and in; after each update the node's scale is the camera's
    // world scale at the node (growth base 0.98) in all three axes, and its
    // position and rotation are those it had.
    void expectScreenConstantSize(const engine3D::SceneNode& node, const std::function<void()>& update)
    {
        update();
        const math::Transform3 before = node.transform.value();
        std::vector<float> scales;
        for (const float height : {30.0f, 120.0f, 12.0f})
        {
            SCOPED_TRACE(height);
            lookFrom(height);
            update();
            const math::Transform3& placed = node.transform.value();
            const float s = cameras.getWorldScale(node.worldTransform.get().position, 0.98f);
            EXPECT_EQ(placed.scale, V3(s, s, s));
            EXPECT_EQ(placed.position, before.position);
            EXPECT_EQ(placed.rotation, before.rotation);
            scales.push_back(s);
        }
        // Each view changed the scale: the node followed the camera.
        EXPECT_NE(scales[0], scales[1]);
        EXPECT_NE(scales[1], scales[2]);
    }

    // The handle, which its owner wants shown, is drawn; a capture hides every
    // part and its end shows them again, the owner's wish untouched.
    void expectHiddenDuringCapture(const core::Entity& entity, const std::function<void()>& update)
    {
        const auto shownParts = [&entity] {
            size_t shown = 0;
            for (const auto& entry : entity.subEntities())
                shown += entry.second->isVisible() ? 1 : 0;
            return shown;
        };
        const size_t parts = entity.subEntities().size();
        update();
        EXPECT_EQ(shownParts(), parts);
        for (const int mode : {1, 2})
        {
            SCOPED_TRACE(mode);
            thumbnails.setCapturingMode(mode);
            update();
            EXPECT_EQ(shownParts(), 0u);
            thumbnails.setCapturingMode(0);
            update();
            EXPECT_EQ(shownParts(), parts);
        }
    }

    rendertest::RecordingGL gl;
    testsupport::TemporaryFolder folder;
    bool placeholdersWritten = true;
    entitytest::ApplicationWithSceneManager app;
    entitytest::RecordingScene scene;
    core_test::FakeThumbnailManager thumbnails;
    std::vector<std::string> journal;
    cameratest::RecordingCameraManagerHost host{journal};
    core::CameraManager cameras{&host};
    platform::ResourceLocator locator{"/resources.obb", folder.path(), folder.path()};
    core::SkinManager skin;
    // A parent node away from the origin, for the handles' nodes.
    engine3D::SceneNode root;

private:
    static bool writePlaceholder(const std::string& path)
    {
        testsupport::writeText(path, "");
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image.save(QString::fromStdString(path), "WEBP");
    }
};
} // namespace griphandletest
