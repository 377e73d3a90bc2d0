// The upload rewrite of an exported scene of 1,000 and 10,000 materials: the
// MTL read, the merge down to 100 materials (median cut and refinement in
// L*a*b*) and the redirection of the OBJ's material references.

#include "Core/ModelUpload/SketchFabUploader.h"
#include "Platform/DesktopSession.h"
#include "Platform/FileHelper.h"
#include "Platform/PlatformSpecificationsQtPlatforms.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// A resource root of the benchmark's own, holding the colour table.
class MergePlatform : public platform::PlatformSpecificationsQtPlatforms
{
public:
    explicit MergePlatform(std::string root) : mRoot(std::move(root)) {}

protected:
    void computeResourcePath(bool) override { mResourcePath = mRoot; }

private:
    std::string mRoot;
};

const int kTextures = 500;

// Deterministic channel values 0 to 255.
int channel(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 24);
}

std::string colorTable()
{
    uint32_t state = 7;
    std::string table;
    for (int t = 0; t < kTextures; ++t)
    {
        const int r = channel(state);
        const int g = channel(state);
        const int b = channel(state);
        table += "t" + std::to_string(t) + ".jpg;" + std::to_string(r) + ";" + std::to_string(g) + ";" +
                 std::to_string(b) + ";255;" + (t % 10 == 0 ? "1" : "0") + "\n";
    }
    return table;
}

// The MTL and OBJ as the scene exporter writes them: a fifth of the
// materials on walls and rooms, a third textured, the rest plain colours.
void writeScene(int materials, std::string& mtl, std::string& obj)
{
    uint32_t state = 11;
    mtl = "# File produced by an exporter\n\n";
    obj = "mtllib export.mtl\n\nv 0 0 0\nv 1 0 0\nv 0 1 0\n\n";
    for (int m = 0; m < materials; ++m)
    {
        std::string name = "material" + std::to_string(m);
        if (m % 10 == 1)
            name += "_Wall_Entity_Material";
        else if (m % 10 == 2)
            name += "_Room_Entity_Material";
        const int r = channel(state);
        const int g = channel(state);
        const int b = channel(state);
        mtl += "newmtl " + name + "\nKd " + std::to_string(r / 255.0) + " " + std::to_string(g / 255.0) + " " +
               std::to_string(b / 255.0) + "\nd " + (m % 17 == 0 ? "0.5" : "1") + "\nillum 1\n";
        if (m % 3 == 0)
            mtl += "map_Kd t" + std::to_string(m % kTextures) + ".jpg\n";
        mtl += "\n";
        obj += "g mesh" + std::to_string(m) + "\nusemtl " + name + "\nf 1 2 3\n\n";
    }
}

void MaterialMerge(benchmark::State& state)
{
    char folder[] = "/tmp/hd-merge-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("TMPDIR", folder, 1);
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::string root = std::string(folder) + "/resources";
    platform::FileHelper::writeFile(root + "/Database/colorFromTexture.csv", colorTable());
    {
        MergePlatform platform(root);
        SketchFabUploader uploader;
        std::string mtl;
        std::string obj;
        writeScene(static_cast<int>(state.range(0)), mtl, obj);
        for (auto _ : state)
        {
            state.PauseTiming();
            platform::FileHelper::writeFile(uploader.mtlPath(), mtl);
            platform::FileHelper::writeFile(uploader.objPath(), obj);
            state.ResumeTiming();
            uploader.rewriteObjAndMtl();
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(MaterialMerge)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
