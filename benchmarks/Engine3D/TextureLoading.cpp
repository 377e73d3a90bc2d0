// Loading 200 textures of 1024 x 1024 through the texture manager on llvmpipe:
// from the packed DXT5 form (envelope unpacked, the chain of 11 levels handed
// to GL as it is) against decoding a WebP image and generating its mip levels.
#include "Engine3D/Texture.h"
#include "Engine3D/TextureManager.h"

#include "LzhamPackedFiles.h"
#include "SoftwareGLContext.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace
{
constexpr int kTextureCount = 200;
constexpr uint32_t kSide = 1024;

// A folder holding one texture in both forms: "wood.webp" (a noisy gradient)
// and the packed "wood.png.dxtc.lzham", whose image itself is absent.
struct TextureFolder
{
    QTemporaryDir dir;
    std::string webp;
    std::string packed;

    TextureFolder()
    {
        std::mt19937 random(7);
        QImage image(kSide, kSide, QImage::Format_RGB888);
        for (uint32_t y = 0; y < kSide; ++y)
        {
            uchar* row = image.scanLine(int(y));
            for (uint32_t x = 0; x < kSide; ++x)
            {
                row[3 * x] = uchar(x / 4 + random() % 16);
                row[3 * x + 1] = uchar(y / 4 + random() % 16);
                row[3 * x + 2] = uchar((x + y) / 8 + random() % 16);
            }
        }
        webp = dir.filePath("wood.webp").toStdString();
        image.save(QString::fromStdString(webp), "webp", 90);

        std::vector<uint8_t> chain;
        for (uint32_t side = kSide;; side /= 2)
        {
            const size_t size = lzhamfixtures::dxtLevelSize(lzhamfixtures::DxtFormat::Dxt5, side, side);
            for (size_t i = 0; i < size; ++i)
                chain.push_back(uint8_t(random()));
            if (side == 1)
                break;
        }
        packed = dir.filePath("wood.png").toStdString();
        lzhamfixtures::writeFileAtomically(
            packed + ".dxtc.lzham",
            lzhamfixtures::packTextureFile(
                lzhamfixtures::buildPvrV3(lzhamfixtures::DxtFormat::Dxt5, kSide, kSide, 11, chain)));
    }
};

void loadTwoHundred(benchmark::State& state, bool packed)
{
    if (!benchsupport::softwareContext())
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    static TextureFolder folder;
    engine3D::TextureManager* manager = engine3D::TextureManager::getInstance();
    const std::string& path = packed ? folder.packed : folder.webp;
    for (auto _ : state)
    {
        for (int i = 0; i < kTextureCount; ++i)
        {
            // The texture dies at the end of each turn, so every request loads.
            const std::shared_ptr<engine3D::Texture> texture =
                manager->getTexture(path, std::string(), engine3D::Texture::kFilterLinearMipmapLinear,
                                    engine3D::Texture::kFilterLinear, engine3D::Texture::kWrapRepeat);
            if (!texture || (packed && texture->getPixelFormat() != engine3D::Texture::kFormatDXT5))
            {
                state.SkipWithError("texture not loaded");
                return;
            }
            benchmark::DoNotOptimize(texture->getGLName());
        }
        engine3D::gl().finish();
    }
    state.counters["textures/s"] =
        benchmark::Counter(double(kTextureCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TexturesPackedDxt5(benchmark::State& state)
{
    loadTwoHundred(state, true);
}
void BM_TexturesWebP(benchmark::State& state)
{
    loadTwoHundred(state, false);
}
BENCHMARK(BM_TexturesPackedDxt5)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TexturesWebP)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
