// The print preview's ruler drawn on the software renderer with the
// program's shaders, strip image and a real font: strips and labels on all
// four sides of the print area, nothing inside it.
#include "ProgramShadersGL.h"
#include "RulerSceneFixture.h"
#include "TestData.h"

#include "Engine3D/FontCache.h"
#include "Engine3D/Material.h"
#include "Engine3D/VertexData.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace printrulergltest
{
// The free font Debian's fonts-dejavu-core installs.
const char* const kRulerGLFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// 160 pixels for 20 world units: the 10 x 10 print area covers 40 to 120.
constexpr int kRulerGLSize = 160;
constexpr float kRulerGLAcross = 20.0f;
constexpr int kPixelsPerUnit = 8;

struct Band
{
    const char* name;
    // Pixel rectangle, columns x0..x1 and rows y0..y1 from the bottom, ends included.
    int x0, x1, y0, y1;
};

const unsigned char* pixelOf(const std::vector<unsigned char>& picture, int x, int y)
{
    return &picture[(size_t(y) * kRulerGLSize + size_t(x)) * 4];
}

// The strip image's light yellow, however much it is minified.
bool isStrip(const unsigned char* p)
{
    return p[0] > 170 && p[1] > 150 && p[2] < 200 && p[0] > p[2] + 40;
}

bool isDark(const unsigned char* p)
{
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

int count(const std::vector<unsigned char>& picture, const Band& band, bool (*test)(const unsigned char*))
{
    int found = 0;
    for (int y = band.y0; y <= band.y1; ++y)
        for (int x = band.x0; x <= band.x1; ++x)
            found += test(pixelOf(picture, x, y));
    return found;
}
} // namespace printrulergltest

using namespace printrulergltest;

TEST(PrintRulerGL, StripsAndLabelsFrameThePrintArea)
{
    HD_REQUIRE_GL_CONTEXT(entitygltest::ProgramShadersGL::useTestContext());
    const int fontId = QFontDatabase::addApplicationFont(kRulerGLFontFile);
    const QStringList families = fontId < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty())
    {
        if (testsupport::testDataRequired())
            FAIL() << kRulerGLFontFile << " is missing (required in CI)";
        GTEST_SKIP() << kRulerGLFontFile << " is missing";
    }

    rulertest::RulerScene scene(false);
    entitygltest::ProgramShadersGL program(kRulerGLSize);
    ASSERT_TRUE(program.mounted());
    scene.skin.guiFont.set(families.first().toStdString());
    // Made again once the package is there, so that its programs load.
    scene.ruler = std::make_unique<core::RulerEntity>(nullptr);
    scene.attach();
    scene.frame();

    core::SubEntity& strips = *scene.ruler->meshSubEntity();
    ASSERT_NE(strips.renderable(0), nullptr);
    ASSERT_TRUE(strips.isVisible());
    ASSERT_NE(strips.material()->getDiffuseTexture(), nullptr) << "3D/ruler.webp is not in the package";
    std::vector<engine3D::Renderable*> drawn{strips.renderable(0)};
    for (int which = 0; which < core::RulerEntity::eLabelCount; ++which)
    {
        core::TextEntity* label = scene.ruler->label(core::RulerEntity::ELabel(which));
        ASSERT_NE(label->textSubEntity()->renderable(0), nullptr) << which;
        EXPECT_EQ(label->text(), "10.00 cm");
        drawn.push_back(label->textSubEntity()->renderable(0));
    }
    const std::vector<unsigned char> picture =
        program.draw(drawn, entitygltest::squareView(kRulerGLAcross), 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(picture.size(), size_t(kRulerGLSize * kRulerGLSize * 4));

    // In pixels from the view's centre: the area's sides at 40, the strips
    // from 46 to 50, the labels' centres at 52.
    const int c = kRulerGLSize / 2;
    const int side = 5 * kPixelsPerUnit;
    const int stripIn = side + 6;
    const int stripOut = side + 10;
    const Band stripBands[] = {
        {"strip above", c - side, c + side - 1, c + stripIn, c + stripOut - 1},
        {"strip below", c - side, c + side - 1, c - stripOut, c - stripIn - 1},
        {"strip right", c + stripIn, c + stripOut - 1, c - side, c + side - 1},
        {"strip left", c - stripOut, c - stripIn - 1, c - side, c + side - 1},
    };
    for (const Band& band : stripBands)
        EXPECT_GT(count(picture, band, isStrip), 80) << band.name;
    const Band labelBands[] = {
        {"label above", c - 20, c + 20, c + stripOut + 1, kRulerGLSize - 1},
        {"label below", c - 20, c + 20, 0, c - stripOut - 2},
        {"label right", c + stripOut + 1, kRulerGLSize - 1, c - 20, c + 20},
        {"label left", 0, c - stripOut - 2, c - 20, c + 20},
    };
    for (const Band& band : labelBands)
        EXPECT_GT(count(picture, band, isDark), 5) << band.name;

    const Band area{"print area", c - side + 1, c + side - 2, c - side + 1, c + side - 2};
    EXPECT_EQ(count(picture, area, isStrip), 0);
    EXPECT_EQ(count(picture, area, isDark), 0);
    scene.ruler.reset();
    engine3D::FontCache::instance().setFactory({});
}
