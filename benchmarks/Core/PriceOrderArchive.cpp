// A 100 MB printable model on its way to the order service: the export
// folder zipped into the line archive, that one zipped into the order
// archive, the order archive's Base64 text, and the upload body made from
// the text. Each step is timed on its own and the whole chain once more;
// each reports how far the resident set grew above where it stood before
// the step (the high-water mark is reset first).

#include "BenchmarkMemory.h"
#include "Core/Print/FabZatWrapper.h"
#include "Platform/FileHelper.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace
{
constexpr long long kModelBytes = 100LL * 1000 * 1000;

// The folders and files of one chain, the model written once.
struct Chain
{
    Chain()
    {
        exportFolder = folder.filePath("Cblk_export3Dprint").toStdString();
        lineFolder = exportFolder + "Line";
        QDir().mkpath(QString::fromStdString(exportFolder));
        QDir().mkpath(QString::fromStdString(lineFolder));
        // Vertex, texture and face lines with changing numbers, as a
        // written model has them.
        std::ofstream out(exportFolder + "/export.obj", std::ios::binary);
        char line[96];
        long long written = 0;
        for (long long index = 0; written < kModelBytes; ++index)
        {
            const int length =
                index % 3 == 0   ? std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", double(index % 9973) * 0.001,
                                                 double(index % 7919) * 0.002, double(index % 613) * 0.01)
                : index % 3 == 1 ? std::snprintf(line, sizeof(line), "vt %.6f %.6f\n", double(index % 1009) / 1009.0,
                                                 double(index % 997) / 997.0)
                                 : std::snprintf(line, sizeof(line), "f %lld/%lld %lld/%lld %lld/%lld\n", index / 3 + 1,
                                                 index / 3 + 1, index / 3 + 2, index / 3 + 2, index / 3 + 3,
                                                 index / 3 + 3);
            out.write(line, length);
            written += length;
        }
    }
    bool zipLine() const
    {
        platform::FileHelper::deleteFile(lineArchive());
        return platform::FileHelper::addDirectoryToArchive(lineArchive(), exportFolder, {});
    }
    bool zipOrder() const
    {
        platform::FileHelper::deleteFile(orderArchive());
        return platform::FileHelper::addDirectoryToArchive(orderArchive(), lineFolder, {});
    }
    bool encode() const
    {
        platform::FileHelper::deleteFile(orderText());
        return platform::FileHelper::base64EncodeFile(orderArchive(), orderText());
    }
    bool body() const
    {
        return FabZatWrapper::writeOrderBody(QString::fromStdString(orderText()),
                                             QString::fromStdString(orderText() + "_request"), QStringLiteral("T"));
    }
    std::string lineArchive() const { return lineFolder + "/export_line.zip"; }
    std::string orderArchive() const { return folder.filePath("export.zip").toStdString(); }
    std::string orderText() const { return orderArchive() + "_base64"; }

    QTemporaryDir folder;
    std::string exportFolder;
    std::string lineFolder;
};

Chain& chain()
{
    static Chain made;
    return made;
}

// Times the step and reports the resident set's growth and the file's size.
void measure(benchmark::State& state, const std::function<bool()>& step, const std::string& output)
{
    long growth = 0;
    for (auto _ : state)
    {
        benchsupport::resetPeak();
        const long before = benchsupport::statusKiB("VmRSS");
        if (!step())
            state.SkipWithError("the step failed");
        growth = std::max(growth, benchsupport::statusKiB("VmHWM") - before);
    }
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(growth) / 1024.0;
    state.counters["output_MB"] = static_cast<double>(QFileInfo(QString::fromStdString(output)).size()) / 1e6;
}

void Model100MBLineZip(benchmark::State& state)
{
    measure(state, [] { return chain().zipLine(); }, chain().lineArchive());
}
void Model100MBOrderZip(benchmark::State& state)
{
    chain().zipLine();
    measure(state, [] { return chain().zipOrder(); }, chain().orderArchive());
}
void Model100MBBase64(benchmark::State& state)
{
    chain().zipLine();
    chain().zipOrder();
    measure(state, [] { return chain().encode(); }, chain().orderText());
}
void Model100MBOrderBody(benchmark::State& state)
{
    chain().zipLine();
    chain().zipOrder();
    chain().encode();
    measure(state, [] { return chain().body(); }, chain().orderText() + "_request");
}
void Model100MBWholeChain(benchmark::State& state)
{
    measure(
        state, [] { return chain().zipLine() && chain().zipOrder() && chain().encode() && chain().body(); },
        chain().orderText() + "_request");
}
BENCHMARK(Model100MBLineZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Model100MBOrderZip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Model100MBBase64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Model100MBOrderBody)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(Model100MBWholeChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
} // namespace
