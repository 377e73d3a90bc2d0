// The order upload's body for a 200 MB order archive: the archive's Base64
// text is percent-encoded into the body file piece by piece. Reports the
// build time and how far the resident set grew above where it stood before
// the build (the high-water mark is reset first), which stays near the size
// of one piece however large the archive.

#include "BenchmarkMemory.h"
#include "Core/Print/FabZatWrapper.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace
{
constexpr qint64 kArchiveBytes = 200LL * 1000 * 1000;

void OrderBody200MB(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString archive = folder.filePath("export.zip_base64");
    const QString body = folder.filePath("export_request");
    {
        // Base64 text with every character that the body encodes.
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
        std::string block(1 << 20, 'A');
        for (size_t index = 0; index < block.size(); ++index)
            block[index] = alphabet[(index * 7 + index / 65) % 65];
        std::ofstream out(archive.toStdString(), std::ios::binary);
        for (qint64 written = 0; written < kArchiveBytes; written += static_cast<qint64>(block.size()))
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    long growth = 0;
    for (auto _ : state)
    {
        benchsupport::resetPeak();
        const long before = benchsupport::statusKiB("VmRSS");
        if (!FabZatWrapper::writeOrderBody(archive, body, QStringLiteral("T")))
            state.SkipWithError("the body was not written");
        growth = std::max(growth, benchsupport::statusKiB("VmHWM") - before);
    }
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(growth) / 1024.0;
    state.counters["body_MB"] = static_cast<double>(QFileInfo(body).size()) / 1e6;
}
BENCHMARK(OrderBody200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace
