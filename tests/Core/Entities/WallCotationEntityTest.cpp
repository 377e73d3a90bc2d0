// Wall dimension lines: how far out from the faces they run, which way their
// label reads, their colours, the edit icon and the click that starts an
// edit, and the slots of the wall entities that share them.

#include "GLTestContext.h"
#include "TestData.h"
#include "WallCotationFixture.h"

#include "Engine3D/DynamicStorage.h"
#include "Engine3D/FontCache.h"
#include "Engine3D/RenderDriver.h"
#include "Engine3D/Texture.h"
#include "Engine3D/VertexFormat.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace wallcotationentitytest
{
using wallcotationtest::positionsOf;
using wallcotationtest::V2;
using wallcotationtest::V3;

// Counts the dimension lines alive, so that a double deletion or a leak
// shows (the sanitizer reports the former too).
class CountedCotation : public core::WallCotationEntity
{
public:
    CountedCotation(core::WallEntity* start, arch::EWallSide startSide, core::WallEntity* end, arch::EWallSide endSide)
        : core::WallCotationEntity(start, arch::eControlPointStart, startSide, end, arch::eControlPointEnd, endSide)
    {
        ++alive;
    }
    ~CountedCotation() override { --alive; }
    static int alive;
};
int CountedCotation::alive = 0;

// A fake font whose lines are 15 pixels high.
class ShortFont : public entitytest::FakeFont
{
public:
    using entitytest::FakeFont::FakeFont;
    void layoutText(const std::string& text, engine3D::DynamicStorage& storage, int32_t horizontal,
                    int32_t vertical, float* width, float* height) override
    {
        entitytest::FakeFont::layoutText(text, storage, horizontal, vertical, width, height);
        if (height && *height > 0.0f)
            *height = 15.0f;
    }
};

void expectColour(const float* actual, const math::Vector4<float>& expected, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(actual[0], expected.x);
    EXPECT_FLOAT_EQ(actual[1], expected.y);
    EXPECT_FLOAT_EQ(actual[2], expected.z);
    EXPECT_FLOAT_EQ(actual[3], expected.w);
}

// Wall entities without walls, enough for their dimension slots.
class WallCotationRegistry : public testing::Test
{
protected:
    WallCotationRegistry()
    {
        plaster->setName("enduit_004");
        engine3D::MaterialManager::getInstance()->registerMaterial(plaster);
    }
    ~WallCotationRegistry() override
    {
        first.reset();
        second.reset();
        engine3D::MaterialManager::getInstance()->unregisterMaterial(plaster);
        EXPECT_EQ(CountedCotation::alive, 0);
    }
    CountedCotation* line(core::WallEntity* start, core::WallEntity* end)
    {
        auto* made = new CountedCotation(start, arch::eWallSideLeft, end, arch::eWallSideLeft);
        made->createSubEntities();
        return made;
    }

    std::shared_ptr<engine3D::Material> plaster = std::make_shared<engine3D::Material>();
    entitytest::ApplicationWithSceneManager app;
    std::unique_ptr<core::WallEntity> first = std::make_unique<core::WallEntity>(nullptr, nullptr);
    std::unique_ptr<core::WallEntity> second = std::make_unique<core::WallEntity>(nullptr, nullptr);
};

class WallCotationEntity : public testing::Test
{
protected:
    wallcotationtest::WallCotationFixture world;
};
} // namespace wallcotationentitytest

using wallcotationentitytest::CountedCotation;
using wallcotationentitytest::expectColour;
using wallcotationentitytest::WallCotationEntity;
using wallcotationentitytest::WallCotationRegistry;
using wallcotationtest::positionsOf;
using wallcotationtest::V2;
using wallcotationtest::V3;
using wallcotationtest::WallCotationFixture;

// The line runs half a label height (12.5 pixels) out from the face; a
// selected run moves out by the wall grip's height while the grip shows,
// and 5 pixels more while the menu changes wall dimensions.
TEST_F(WallCotationEntity, OffsetFromTheFaces)
{
    struct Case
    {
        const char* name;
        bool selected;
        float grip;
        bool changing;
        float offset;
    };
    for (const Case& c : {Case{"unselected", false, 0.3f, true, 0.125f},
                          Case{"selected, grip hidden", true, 0.0f, false, 0.125f},
                          Case{"selected, grip shown", true, 0.3f, false, 0.425f},
                          Case{"selected, changing wall dimensions", true, 0.3f, true, 0.475f}})
    {
        SCOPED_TRACE(c.name);
        WallCotationFixture fresh;
        core::WallEntity* wall = fresh.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
        core::WallCotationEntity* line = fresh.lineOf(*wall, arch::eWallSideLeft);
        fresh.settle(*line);
        fresh.app.sceneManager.gripHeight = c.grip;
        fresh.menu.changingWallDimension.set(c.changing);
        if (c.selected)
            fresh.selection.select(wall);
        fresh.settle(*line);

        EXPECT_EQ(line->selected.get(), c.selected);
        EXPECT_NEAR(line->labelOffset().x, 0.0f, 1e-4f);
        // Outwards from the face, 0.1 m off the axis on its side.
        const float side = line->labelNode()->transform.value().position.y < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(line->labelOffset().y, side * c.offset / WallCotationFixture::kPixel, 1e-2f);
        EXPECT_NEAR(line->labelNode()->transform.value().position.y, side * (0.1f + c.offset), 1e-5f);
        EXPECT_EQ(line->labelNode()->transform.value().position.z, 12.0f);
        const std::vector<V3> points = positionsOf(*line->lineSubEntity()->vertexData(0));
        ASSERT_EQ(points.size(), 4u);
        EXPECT_NEAR(std::fabs(points[1].y), 0.1f + c.offset, 1e-3f);
    }
}

// A run over two straight chunks, one of them thickened on the measured
// side, stays parallel to the wall, off the outermost face: both ends of
// its line stand as far out, and it measures the run's length along the
// wall. Thickening either chunk gives the same line.
TEST_F(WallCotationEntity, RunOverChunksOfTwoThicknessesStaysParallelOffTheOuterFace)
{
    for (const size_t thick : {size_t(0), size_t(1)})
    {
        SCOPED_TRACE(thick == 0 ? "first chunk thick" : "second chunk thick");
        WallCotationFixture fresh;
        std::vector<core::WallEntity*> walls = fresh.draw({{0.0f, 0.0f}, {2.0f, 0.0f}, {4.0f, 0.0f}});
        ASSERT_EQ(walls.size(), 2u);
        core::WallEntity* first = walls.front();
        const arch::Wall::CotationRunEnd end =
            first->wall()->getCotationRunEnd(arch::eWallSideLeft, arch::eControlPointEnd);
        ASSERT_EQ(end.wall, walls.back()->wall()) << "the two chunks make one run";
        core::WallCotationEntity* line = fresh.lineOf(*first, arch::eWallSideLeft);
        fresh.settle(*line);
        const std::vector<V3> before = positionsOf(*line->lineSubEntity()->vertexData(0));
        ASSERT_EQ(before.size(), 4u);
        const float side = before[1].y < 0.0f ? -1.0f : 1.0f;

        fresh.site.architecture()->setCurrentCommandGroup(
            fresh.app.application.beginCommandGroup("WallCotationTest", false));
        walls[thick]->wall()->setWallThickness(side > 0.0f ? arch::eWallSideLeft : arch::eWallSideRight, 0.3f);
        fresh.site.architecture()->setCurrentCommandGroup(nullptr);
        fresh.app.application.endCommandGroup();
        fresh.settle(*line);
        const std::vector<V3> points = positionsOf(*line->lineSubEntity()->vertexData(0));
        ASSERT_EQ(points.size(), 4u);
        // Half a label height (12.5 pixels) off the thick chunk's face.
        for (const V3& point : points)
            EXPECT_NEAR(point.y, side * (0.3f + 0.125f), 1e-3f);
        // The free run's faces end at the wall's ends, 4 m apart.
        EXPECT_NEAR(line->length(), 4.0f, 1e-3f);
    }
}

// The run counts as selected when a selected wall has one of its run ends
// on it, and not for an unrelated wall.
TEST_F(WallCotationEntity, SelectedWithAWallOfItsRun)
{
    core::WallEntity* own = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    const std::vector<core::WallEntity*> walls = world.draw({{0.0f, 5.0f}, {4.0f, 5.0f}});
    ASSERT_EQ(walls.size(), 2u);
    core::WallEntity* other = walls[0] == own ? walls[1] : walls[0];
    core::WallCotationEntity* line = world.lineOf(*own, arch::eWallSideRight);
    world.settle(*line);
    EXPECT_FALSE(line->selected.get());
    world.selection.select(other);
    EXPECT_FALSE(line->selected.get());
    world.selection.select(own);
    EXPECT_TRUE(line->selected.get());
}

// A selected room selects the runs along its own side of its walls, and
// only those.
TEST_F(WallCotationEntity, SelectedWithARoomOnItsSide)
{
    arch::Room* room = nullptr;
    world.drawRoom({{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 4.0f}, {0.0f, 4.0f}}, room);
    ASSERT_NE(room, nullptr);
    auto* roomEntity = static_cast<core::ElementEntity*>(room->getEntity());
    ASSERT_NE(roomEntity, nullptr);
    ASSERT_NE(roomEntity->asRoomEntity(), nullptr);
    std::vector<core::WallEntity*> walls;
    roomEntity->asRoomEntity()->wallEntities(walls);
    ASSERT_EQ(walls.size(), 4u);
    core::WallEntity& wall = *walls.front();
    const arch::EWallSide inside =
        wall.wall()->getRoomByWallSide(arch::eWallSideLeft) == room ? arch::eWallSideLeft : arch::eWallSideRight;
    const arch::EWallSide outside = inside == arch::eWallSideLeft ? arch::eWallSideRight : arch::eWallSideLeft;
    ASSERT_EQ(wall.wall()->getRoomByWallSide(inside), room);
    core::WallCotationEntity* inner = world.lineOf(wall, inside);
    core::WallCotationEntity* outer = world.lineOf(wall, outside);
    world.settle(*inner);
    world.settle(*outer);
    EXPECT_FALSE(inner->selected.get());
    world.selection.select(roomEntity);
    EXPECT_TRUE(inner->selected.get());
    EXPECT_FALSE(outer->selected.get());
}

// The label turns with the line but never reads upside down; an exactly
// vertical line is always turned the other way, so one drawn upwards reads
// from top to bottom and one drawn downwards from bottom to top.
TEST_F(WallCotationEntity, LabelReadingDirection)
{
    struct Case
    {
        const char* name;
        V2 direction;
        V3 reading;
    };
    const float h = std::sqrt(0.5f);
    for (const Case& c : {Case{"left to right", V2(1.0f, 0.0f), V3(1.0f, 0.0f, 0.0f)},
                          Case{"right to left", V2(-1.0f, 0.0f), V3(1.0f, 0.0f, 0.0f)},
                          Case{"up and right", V2(h, h), V3(h, h, 0.0f)},
                          Case{"down and left", V2(-h, -h), V3(h, h, 0.0f)},
                          Case{"up", V2(0.0f, 1.0f), V3(0.0f, -1.0f, 0.0f)},
                          Case{"down", V2(0.0f, -1.0f), V3(0.0f, 1.0f, 0.0f)}})
    {
        SCOPED_TRACE(c.name);
        const V3 reading = core::WallCotationEntity::labelRotation(c.direction).rotate(V3(1.0f, 0.0f, 0.0f));
        EXPECT_NEAR(reading.x, c.reading.x, 1e-5f);
        EXPECT_NEAR(reading.y, c.reading.y, 1e-5f);
    }

    // A wall drawn from right to left: its left run's label reads along +x.
    core::WallEntity* wall = world.draw({{4.0f, 0.0f}, {0.0f, 0.0f}}).front();
    core::WallCotationEntity* line = world.lineOf(*wall, arch::eWallSideLeft);
    world.settle(*line);
    const V3 reading = line->labelNode()->transform.value().rotation.rotate(V3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(reading.x, 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(line->labelNode()->transform.value().position.y), 0.1f + 0.125f, 1e-5f);
}

// Plain colours from the skin; in a print image or screenshot dark grey
// lines and text over a box that is not drawn at all.
TEST_F(WallCotationEntity, ColoursUnselectedAndCaptured)
{
    core::WallEntity* wall = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    core::WallCotationEntity* line = world.lineOf(*wall, arch::eWallSideLeft);
    world.settle(*line);
    const auto colourOf = [](const core::SubEntity* part) { return part->material()->getDiffuseColor(); };
    core::SubEntity* text = line->labelText()->textSubEntity();
    expectColour(colourOf(line->lineSubEntity()), WallCotationFixture::colour(1), "line");
    expectColour(colourOf(line->arrowSubEntity()), WallCotationFixture::colour(1), "arrows");
    expectColour(colourOf(line->frameFillSubEntity()), WallCotationFixture::colour(3), "fill");
    expectColour(colourOf(line->frameBorderSubEntity()), WallCotationFixture::colour(5), "outline");
    expectColour(colourOf(text), WallCotationFixture::colour(7), "text");
    EXPECT_EQ(text->material()->getLineWidth(), 20.0f);
    EXPECT_TRUE(line->labelText()->isVisible());
    EXPECT_FALSE(line->editIconSubEntity()->isVisible());
    EXPECT_FALSE(line->frameFillSubEntity()->testFlags(core::SubEntity::ePropertyPickable));
    EXPECT_EQ(line->frameFillSubEntity()->material()->getTransparencyType(), 2);

    world.thumbnails.capturingMode.set(2);
    world.settle(*line);
    const math::Vector4<float> grey{0.1f, 0.1f, 0.1f, 0.7f};
    expectColour(colourOf(line->lineSubEntity()), grey, "captured line");
    expectColour(colourOf(line->arrowSubEntity()), grey, "captured arrows");
    expectColour(colourOf(text), grey, "captured text");
    EXPECT_EQ(colourOf(line->frameFillSubEntity())[3], 0.0f);
    EXPECT_EQ(colourOf(line->frameBorderSubEntity())[3], 0.0f);
    EXPECT_EQ(text->material()->getLineWidth(), 20.0f);
    EXPECT_FALSE(line->editIconSubEntity()->isVisible());
}

// A selected run while the menu changes wall dimensions: the selected skin
// colours, 30-point text, and the skin's edit icon (a 2 x 2 picture, loaded
// on the GL test context) shown and pickable with the box; leaving the mode
// takes the icon away again.
TEST_F(WallCotationEntity, EditModeColoursAndIcon)
{
    HD_REQUIRE_GL_CONTEXT(gltest::makeGLContextCurrent());
    engine3D::RenderDriver::setGLFunctions(gltest::contextGL());
    engine3D::RenderDriver::reset();
    engine3D::RenderDriver::detectExtensions();
    testsupport::TemporaryFolder folder;
    const std::string icon = folder.path() + "/dimensionEditIcon.png";
    QImage picture(2, 2, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, QColor(255, 0, 0));
    picture.setPixelColor(1, 0, QColor(0, 255, 0));
    picture.setPixelColor(0, 1, QColor(0, 0, 255));
    picture.setPixelColor(1, 1, QColor(255, 255, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(icon)));
    world.skin.dimensionEditIcon.set(icon);

    core::WallEntity* wall = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    core::WallCotationEntity* line = world.lineOf(*wall, arch::eWallSideLeft);
    world.settle(*line);
    world.selection.select(wall);
    world.menu.changingWallDimension.set(true);
    world.settle(*line);

    const auto colourOf = [](const core::SubEntity* part) { return part->material()->getDiffuseColor(); };
    core::SubEntity* text = line->labelText()->textSubEntity();
    expectColour(colourOf(line->lineSubEntity()), WallCotationFixture::colour(2), "line");
    expectColour(colourOf(line->arrowSubEntity()), WallCotationFixture::colour(2), "arrows");
    expectColour(colourOf(line->frameFillSubEntity()), WallCotationFixture::colour(4), "fill");
    expectColour(colourOf(line->frameBorderSubEntity()), WallCotationFixture::colour(6), "outline");
    expectColour(colourOf(text), WallCotationFixture::colour(8), "text");
    EXPECT_EQ(text->material()->getLineWidth(), 30.0f);
    core::SubEntity* editIcon = line->editIconSubEntity();
    EXPECT_TRUE(editIcon->isVisible());
    EXPECT_TRUE(editIcon->testFlags(core::SubEntity::ePropertyPickable));
    EXPECT_TRUE(line->frameFillSubEntity()->testFlags(core::SubEntity::ePropertyPickable));
    const std::shared_ptr<engine3D::Texture>& texture = editIcon->material()->getDiffuseTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getName(), world.skin.resolvePath(icon, true));
    EXPECT_EQ(texture->getWidth(), 2u);

    world.menu.changingWallDimension.set(false);
    world.settle(*line);
    EXPECT_FALSE(editIcon->isVisible());
    EXPECT_FALSE(editIcon->testFlags(core::SubEntity::ePropertyPickable));
    EXPECT_FALSE(line->frameFillSubEntity()->testFlags(core::SubEntity::ePropertyPickable));
    EXPECT_EQ(editIcon->material()->getDiffuseTexture(), nullptr);
    expectColour(colourOf(line->lineSubEntity()), WallCotationFixture::colour(1), "line after the mode");
}

// With 15-pixel text the icon is a 20-pixel square whose centre lies 12.5
// pixels after the label box, along the line; each corner takes the texture
// corner in the same turning order, so the picture is not mirrored.
TEST_F(WallCotationEntity, EditIconSizeAndTextureCorners)
{
    engine3D::FontCache::instance().setFactory([](const std::string& name, float size, float scale) {
        return std::make_unique<wallcotationentitytest::ShortFont>(name, size, scale);
    });
    core::WallEntity* wall = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    core::WallCotationEntity* line = world.lineOf(*wall, arch::eWallSideLeft);
    world.settle(*line);
    ASSERT_EQ(line->labelText()->textHeight(), 15.0f);

    const engine3D::VertexData& icon = *line->editIconSubEntity()->vertexData(0);
    const std::vector<V3> corners = positionsOf(icon);
    ASSERT_EQ(corners.size(), 6u);
    const engine3D::VertexFormat& format = icon.getFormat();
    for (uint32_t n = 0; n < icon.getVertexCount(); ++n)
    {
        SCOPED_TRACE(n);
        // Half the side is 10 pixels; the icon's transform scales pixels.
        EXPECT_FLOAT_EQ(std::fabs(corners[n].x), 10.0f);
        EXPECT_FLOAT_EQ(std::fabs(corners[n].y), 10.0f);
        float uv[3] = {-1.0f, -1.0f, -1.0f};
        format.readAttribute(icon.getVertices(), n, engine3D::eVertexAttributeTexCoord0, uv);
        EXPECT_FLOAT_EQ(uv[0], corners[n].x > 0.0f ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(uv[1], corners[n].y > 0.0f ? 1.0f : 0.0f);
    }
    const math::Transform3& placed = line->editIconSubEntity()->transform.value();
    // "4.00 m" is 60 pixels wide: the box ends 32.5 pixels after the middle.
    EXPECT_NEAR(placed.position.x, 2.0f + 0.325f + 0.125f, 1e-5f);
    EXPECT_NEAR(std::fabs(placed.position.y), 0.1f + 0.1f, 1e-5f);
    EXPECT_NEAR(placed.scale.x, WallCotationFixture::kPixel, 1e-7f);
}

// A click on the line asks the application to edit the run's length at
// the label; deleting the line ends that edit.
TEST_F(WallCotationEntity, ClickStartsTheEdit)
{
    core::WallEntity* wall = world.draw({{0.0f, 0.0f}, {4.0f, 0.0f}}).front();
    core::WallCotationEntity* line = world.lineOf(*wall, arch::eWallSideLeft);
    world.settle(*line);
    EXPECT_TRUE(line->released(line->frameFillSubEntity(), V3(0.0f, 0.0f, 0.0f), nullptr));

    const core::Application::EditedWallCotation& edited = world.app.application.editedWallCotation();
    EXPECT_EQ(edited.entity, line);
    EXPECT_FLOAT_EQ(edited.length, 4.0f);
    EXPECT_EQ(edited.maximum, 10.0f);
    EXPECT_TRUE(edited.shown);
    EXPECT_NEAR(edited.position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(edited.position.y), 0.225f, 1e-5f);
    EXPECT_EQ(edited.position.z, 12.0f);

    line->destroyOnce();
    EXPECT_EQ(wall->leftDimensionEntity(), nullptr);
    EXPECT_EQ(world.app.application.editedWallCotation().entity, nullptr);
}

// A line whose two ends lie on one wall entity takes its slot once and
// gives it back once.
TEST_F(WallCotationRegistry, BothEndsOnOneWallEntity)
{
    CountedCotation* made = line(first.get(), first.get());
    EXPECT_EQ(first->leftDimensionEntity(), made);
    EXPECT_EQ(first->rightDimensionEntity(), nullptr);
    made->destroyOnce();
    EXPECT_EQ(CountedCotation::alive, 0);
    EXPECT_EQ(first->leftDimensionEntity(), nullptr);
}

// A line shared by two wall entities goes exactly once, with whichever of
// them goes first, and leaves the other's slot empty.
TEST_F(WallCotationRegistry, SharedLineGoesOnce)
{
    for (const bool firstGoes : {true, false})
    {
        SCOPED_TRACE(firstGoes ? "first wall entity goes" : "second wall entity goes");
        first = std::make_unique<core::WallEntity>(nullptr, nullptr);
        second = std::make_unique<core::WallEntity>(nullptr, nullptr);
        CountedCotation* made = line(first.get(), second.get());
        EXPECT_EQ(first->leftDimensionEntity(), made);
        EXPECT_EQ(second->leftDimensionEntity(), made);
        (firstGoes ? first : second).reset();
        EXPECT_EQ(CountedCotation::alive, 0);
        EXPECT_EQ((firstGoes ? second : first)->leftDimensionEntity(), nullptr);
    }
}

// Storing the held line again destroys nothing; a new line replaces (and
// destroys) the old one in every slot it held; removing another line only
// clears the slot.
TEST_F(WallCotationRegistry, SetAndRemove)
{
    CountedCotation* old = line(first.get(), second.get());
    first->setDimensionEntity(arch::eWallSideLeft, old);
    EXPECT_EQ(CountedCotation::alive, 1);
    EXPECT_EQ(first->leftDimensionEntity(), old);

    CountedCotation* replacement = line(first.get(), first.get());
    EXPECT_EQ(CountedCotation::alive, 1);
    EXPECT_EQ(first->leftDimensionEntity(), replacement);
    EXPECT_EQ(second->leftDimensionEntity(), nullptr);

    first->removeDimensionEntity(arch::eWallSideLeft, old);
    EXPECT_EQ(first->leftDimensionEntity(), nullptr);
    EXPECT_EQ(CountedCotation::alive, 1);
    replacement->destroyOnce();
}

// A line taken out of the scene directly (not through destroyOnce) leaves
// its wall entities, which destroy it, without touching it afterwards.
TEST_F(WallCotationRegistry, RemovedFromSceneDirectly)
{
    CountedCotation* made = line(first.get(), second.get());
    made->removedFromScene();
    EXPECT_EQ(CountedCotation::alive, 0);
    EXPECT_EQ(first->leftDimensionEntity(), nullptr);
    EXPECT_EQ(second->leftDimensionEntity(), nullptr);
}
