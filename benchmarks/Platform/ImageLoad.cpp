// Loading 1024 by 1024 pictures from memory with FileHelper::loadImage, which
// decodes JPEGs with libjpeg and checks flat PNGs' data before Qt reads them,
// against Qt's decode with the same conversion and bottom-up copy.

#include "Platform/FileHelper.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Four encoded pictures are made once by picture() and then decoded repeatedly by both benchmarks,
// which select a picture and its label with the same index from 0 to 3. Both end with a pixel
// buffer owned by a unique_ptr, so each iteration also pays for freeing it. Encoding happens on
// the first call to picture(), before any timed loop starts.
const int kSide = 1024;

// Photo-like detail: gradients with noise.
QImage photo()
{
    QImage image(kSide, kSide, QImage::Format_RGB888);
    // The fixed seed makes each call produce the same pixels, so the two JPEGs and the photo PNG
    // encode one identical picture.
    uint32_t state = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            state = state * 1664525u + 1013904223u;
            unsigned char* p = image.scanLine(y) + 3 * x;
            // The sum may pass 255 and wraps in the cast: at x = 1023 the gradient gives 255, and
            // noise of 15 makes 270, stored as 14. The noise spans 0 to 15 here, 0 to 7 in green
            // and 0 to 3 in blue.
            p[0] = static_cast<unsigned char>(x / 4 + (state >> 28));
            p[1] = static_cast<unsigned char>(y / 4 + (state >> 29));
            p[2] = static_cast<unsigned char>((x + y) / 8 + (state >> 30));
        }
    return image;
}

QImage flat()
{
    QImage image(kSide, kSide, QImage::Format_RGB888);
    image.fill(QColor(200, 100, 50));
    return image;
}

// The writer appends to bytes through the buffer, which must be open first. The quality setting
// costs the JPEGs detail, while PNG stays lossless.
std::string encoded(const QImage& image, const char* format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes.toStdString();
}

const std::string& picture(int kind)
{
    // The order must match kNames, since one index picks both the bytes and the label.
    static const std::string pictures[] = {
        encoded(photo(), "jpg", false),
        encoded(photo(), "jpg", true),
        encoded(photo(), "png", false),
        encoded(flat(), "png", false),
    };
    return pictures[kind];
}

const char* const kNames[] = {"baseline JPEG", "progressive JPEG", "photo PNG", "flat PNG"};

void BM_LoadImage(benchmark::State& state)
{
    const std::string& bytes = picture(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
    {
        int width = 0, height = 0;
        bool hasAlpha = false;
        // loadImage hands over a raw array; the unique_ptr frees it with delete[] at the end of
        // each iteration.
        std::unique_ptr<unsigned char[]> rows(
            platform::FileHelper::loadImage("bench", bytes, width, height, hasAlpha));
        benchmark::DoNotOptimize(rows.get());
    }
}

void BM_QtDecode(benchmark::State& state)
{
    const std::string& bytes = picture(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    for (auto _ : state)
    {
        QImage image;
        image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        // Alpha is kept only when the decoded picture has it, so opaque ones take 3 bytes per
        // pixel instead of 4.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                              : QImage::Format_RGB888);
        // QImage pads lines to a multiple of 4 bytes, so the stride comes from the image rather
        // than from width times pixel size. Here 1024 * 3 = 3072 needs no padding.
        const size_t rowBytes = static_cast<size_t>(image.bytesPerLine());
        std::unique_ptr<unsigned char[]> rows(new unsigned char[static_cast<size_t>(image.sizeInBytes())]);
        // Rows are stored in reverse: of 1024 rows, row 0 lands at offset 3072 * 1023 and row 1023
        // at offset 0.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(rows.get() + rowBytes * static_cast<size_t>(image.height() - 1 - y),
                        image.constScanLine(y), rowBytes);
        benchmark::DoNotOptimize(rows.get());
    }
}
} // namespace

// DenseRange includes both ends, giving one run for each of the four pictures.
BENCHMARK(BM_LoadImage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
