// The print exporter's work on its cache of printable data: the SHA-1 of
// 1,000 files of 200 KB (each cached model and texture is hashed at every
// print-mode entry and order), beside the sha1sum program over the same
// files (timed by the wall clock, as a child process); and the tint pass
// over 50 textures of 2048 x 2048 RGBA, decoded, tinted and encoded as PNG.
// The files live in a temporary folder removed at the end.

#include "Core/Print/PrintableObjExporter.h"
#include "Platform/FileHelper.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kHashedFiles = 1000;
constexpr size_t kHashedFileSize = 200 * 1024;
constexpr int kTextures = 50;
constexpr int kTextureSide = 2048;

QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// The hashed files, made once: bytes that differ from file to file.
const std::vector<std::string>& hashedFiles()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> made;
        const std::string folder = scratch().path().toStdString() + "/hashed";
        QDir().mkpath(QString::fromStdString(folder));
        std::string bytes(kHashedFileSize, '\0');
        for (int file = 0; file < kHashedFiles; ++file)
        {
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>((i * 131 + size_t(file) * 7) ^ (i >> 9));
            made.push_back(folder + "/model_" + std::to_string(file) + ".mod");
            platform::FileHelper::writeFile(made.back(), bytes);
        }
        return made;
    }();
    return paths;
}

// The textures, made once: smooth RGBA gradients.
const std::vector<std::string>& textureFiles()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> made;
        const std::string folder = scratch().path().toStdString() + "/textures";
        QDir().mkpath(QString::fromStdString(folder));
        for (int texture = 0; texture < kTextures; ++texture)
        {
            QImage image(kTextureSide, kTextureSide, QImage::Format_ARGB32);
            for (int y = 0; y < kTextureSide; ++y)
            {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < kTextureSide; ++x)
                    line[x] = qRgba((x + texture) & 255, y & 255, (x + y) & 255, 255 - (x & 127));
            }
            made.push_back(folder + "/texture_" + std::to_string(texture) + ".png");
            image.save(QString::fromStdString(made.back()), "PNG");
        }
        return made;
    }();
    return paths;
}

void BM_GenerateHash(benchmark::State& state)
{
    const std::vector<std::string>& paths = hashedFiles();
    for (auto _ : state)
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(engine3D::PrintableObjExporter::generateHash(QString::fromStdString(path)));
    state.SetBytesProcessed(int64_t(state.iterations()) * kHashedFiles * int64_t(kHashedFileSize));
}
BENCHMARK(BM_GenerateHash)->Unit(benchmark::kMillisecond);

void BM_Sha1sumProgram(benchmark::State& state)
{
    hashedFiles();
    const std::string command =
        "cd '" + scratch().path().toStdString() + "/hashed' && sha1sum *.mod > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sha1sum did not run");
    state.SetBytesProcessed(int64_t(state.iterations()) * kHashedFiles * int64_t(kHashedFileSize));
}
BENCHMARK(BM_Sha1sumProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TintPass(benchmark::State& state)
{
    const std::vector<std::string>& sources = textureFiles();
    const std::string target = scratch().path().toStdString() + "/tinted.png";
    for (auto _ : state)
        for (const std::string& source : sources)
            if (!engine3D::PrintableObjExporter::tintTexture(source, target, {{1.0f, 0.5f, 0.0f}}))
                state.SkipWithError("a texture could not be tinted");
}
BENCHMARK(BM_TintPass)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
