#pragma once

#include "EntityTestSupport.h"
#include "FakeThumbnailManager.h"
#include "RecordingGL.h"

#include "Core/Camera/CameraManager.h"
#include "Core/Entities/Background.h"
#include "Core/Entities/SubEntity.h"
#include "Core/SkinManager/SkinManager.h"
#include "Engine3D/RenderTarget.h"
#include "Engine3D/Renderable.h"
#include "Engine3D/SceneNode.h"
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"
#include "Engine3D/VertexData.h"
#include "Engine3D/VertexFormat.h"
#include "Math/Transform3.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace backgroundtest
{
using V2 = math::Vector2<float>;
using V3 = math::Vector3<float>;

// One vertex of a renderable: its position, and its texture coordinate when
// the vertex format has one.
struct QuadVertex
{
    V3 position;
    V2 texCoord;
    bool textured = false;
};

inline std::vector<QuadVertex> verticesOf(const engine3D::Renderable* renderable)
{
    std::vector<QuadVertex> vertices;
    const engine3D::VertexData* data = renderable ? renderable->getVertexData() : nullptr;
    if (!data || data->getVertexCount() == 0)
        return vertices;
    const engine3D::VertexFormat& format = data->getFormat();
    const bool textured = format.hasAttribute(engine3D::eVertexAttributeTexCoord0);
    for (uint32_t n = 0; n < data->getVertexCount(); ++n)
    {
        QuadVertex vertex;
        float xyz[3] = {};
        format.readAttribute(data->getVertex(0), n, engine3D::eVertexAttributePosition3D, xyz);
        vertex.position = V3(xyz[0], xyz[1], xyz[2]);
        if (textured)
        {
            float uv[2] = {};
            format.readAttribute(data->getVertex(0), n, engine3D::eVertexAttributeTexCoord0, uv);
            vertex.texCoord = V2(uv[0], uv[1]);
            vertex.textured = true;
        }
        vertices.push_back(vertex);
    }
    return vertices;
}

// A square image of the side whose left half is `left` and right half
// `right`, encoded as PNG.
inline std::string twoColourImage(int side, const QColor& left, const QColor& right)
{
    QImage image(side, side, QImage::Format_RGBA8888);
    image.fill(right);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side / 2; ++x)
            image.setPixelColor(x, y, left);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The background on a node of its own in an application with a render
// target whose size changes reach it, a camera manager, a skin and a capture
// manager; the textures load on the recording GL table, or on a real
// context made current before the fixture.
class BackgroundScene
{
public:
    // The image every test may name: 22 pixels square, so that a tile covers
    // 25 screen pixels.
    static constexpr int kImageSide = 22;
    static constexpr const char* kImageName = "/skin/paper.png";

    explicit BackgroundScene(bool recordGL = true)
    {
        if (recordGL)
            gl = std::make_unique<rendertest::RecordingGL>();
        app.application.setThumbnailManager(&thumbnails);
        app.application.setRenderTarget(&target);
        app.application.setEditionModeState(core::eEditionModeState2D);
        target.setBackgroundSizeCallback(
            [this](int width, int height) { background.onRenderTargetSizeChanged(width, height); });
        node.attachObject(&background);
        image = engine3D::TextureManager::getInstance()->getTexture(
            kImageName, twoColourImage(kImageSide, Qt::red, Qt::blue), engine3D::Texture::kFilterLinear,
            engine3D::Texture::kFilterLinear, engine3D::Texture::kWrapRepeat);
    }
    ~BackgroundScene()
    {
        node.detachObject(&background);
        app.application.setRenderTarget(nullptr);
        app.application.setThumbnailManager(nullptr);
    }
    BackgroundScene(const BackgroundScene&) = delete;
    BackgroundScene& operator=(const BackgroundScene&) = delete;

    // A window of the pixel size showing `zoom` metres across.
    void window(int width, int height, float zoom)
    {
        target.setSize(width, height);
        camera.onViewportSizeChanged(width, height);
        camera.setOrthoZoom(zoom);
    }
    void look(float x, float y)
    {
        math::Transform3 transform = camera.getCameraTransform();
        transform.position = V3(x, y, 50.0f);
        camera.setCameraTransform(transform);
    }
    void useImage(const std::string& name, bool repeat)
    {
        skin.view2DBackgroundImage.set(name);
        skin.view2DBackgroundRepeatImage.set(repeat);
    }
    void frame()
    {
        background.updateApplicationEditionModeState(app.application.getEditionModeState(), 0.016f, 0);
    }

    engine3D::Renderable* quad() const { return background.imageSubEntity()->renderable(0); }
    V3 imageOffset() const { return background.imageSubEntity()->transform.value().position; }
    // Where the point of the image part's frame lands in the world.
    V3 world(const V3& local) const
    {
        const math::Transform3& placed = node.transform.value();
        const V3 inNode = imageOffset() + local;
        return V3(placed.position.x + placed.scale.x * inNode.x, placed.position.y + placed.scale.y * inNode.y,
                  placed.position.z + placed.scale.z * inNode.z);
    }

    std::unique_ptr<rendertest::RecordingGL> gl;
    entitytest::ApplicationWithSceneManager app;
    core::SkinManager skin;
    core::CameraManager camera;
    core_test::FakeThumbnailManager thumbnails;
    engine3D::RenderTarget target;
    std::shared_ptr<engine3D::Texture> image;
    engine3D::SceneNode node;
    core::Background background;
};
} // namespace backgroundtest
