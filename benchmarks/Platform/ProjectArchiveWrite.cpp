// Archiving a project folder of 200 files of 100 KB: the one-session
// archiveProjectDirectory against adding the same files one call at a time
// (each call rewrites the whole archive) and against the zip program.

#include "Platform/FileHelper.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
// One generated project folder feeds three ways of archiving it, all writing to the same archive
// path. Each iteration therefore deletes the previous archive first, so that every run starts from
// nothing; that deletion is part of the measured time. The folder is built by the first benchmark
// that asks for project(), ahead of its timed loop.
const int kFiles = 200;
const size_t kFileBytes = 100 * 1000;

// The folder is written once per run and removed when the program ends.
struct Project
{
    std::string root;
    std::string folder;
    std::string archive;
    Project()
    {
        // mkdtemp writes the unique name over the X characters in place, so it needs this writable
        // string and not a temporary's constant text.
        std::string pattern = (fs::temp_directory_path() / "hd-zip-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        folder = root + "/project";
        archive = root + "/out.cblk";
        fs::create_directories(folder + "/textures");
        std::string bytes(kFileBytes, '\0');
        // The generator runs on from file to file, so the files differ from each other, yet the
        // fixed seed gives the same folder contents on every run.
        uint32_t state = 12345;
        for (int f = 0; f < kFiles; ++f)
        {
            // Half random, half repetitive: compressible like real project files.
            for (size_t i = 0; i < kFileBytes; ++i)
            {
                state = state * 1664525u + 1013904223u;
                // Even positions cycle through a, c, e, g, b, d, f and repeat every 14 bytes; odd
                // positions take the generator's top byte.
                bytes[i] = i % 2 ? char(state >> 24) : char('a' + i % 7);
            }
            // Every fourth file goes into the subfolder, 50 of the 200: file8.bin lies under
            // textures, file9.bin at the top.
            const std::string name =
                (f % 4 ? "/" : "/textures/") + std::string("file") + std::to_string(f) + ".bin";
            // The temporary stream closes at the end of the statement, so the file is complete
            // before the next one starts.
            std::ofstream(folder + name, std::ios::binary) << bytes;
        }
    }
    ~Project() { fs::remove_all(root); }
};

const Project& project()
{
    static const Project sProject;
    return sProject;
}

void ArchiveProjectDirectory(benchmark::State& state)
{
    const Project& p = project();
    for (auto _ : state)
    {
        fs::remove(p.archive);
        if (!platform::FileHelper::archiveProjectDirectory(p.archive, p.folder))
            state.SkipWithError("archiveProjectDirectory failed");
    }
    // Measures the archive left by the last iteration, in units of 10^6 bytes.
    state.counters["archive_MB"] = double(fs::file_size(p.archive)) / 1e6;
}
BENCHMARK(ArchiveProjectDirectory)->Unit(benchmark::kMillisecond);

void AddFilesOneCallEach(benchmark::State& state)
{
    const Project& p = project();
    for (auto _ : state)
    {
        fs::remove(p.archive);
        platform::FileHelper::addStringToArchive(p.archive, "mimetype", "application/cblk", false,
                                                 true);
        for (const auto& entry : fs::recursive_directory_iterator(p.folder))
        {
            // The recursive walk also yields the textures folder itself, which has no contents to
            // read.
            if (!entry.is_regular_file())
                continue;
            std::string bytes;
            platform::FileHelper::readFile(entry.path().string(), bytes);
            // Names are stored relative to the project folder, such as textures/file8.bin, so the
            // temporary path stays out of the archive.
            platform::FileHelper::addStringToArchive(
                p.archive, fs::relative(entry.path(), p.folder).string(), bytes, true, true);
        }
    }
}
// One iteration is enough: if call n rewrites n files, 200 calls write 200 * 201 / 2 = 20,100
// files' worth of data.
BENCHMARK(AddFilesOneCallEach)->Unit(benchmark::kMillisecond)->Iterations(1);

void ZipProgram(benchmark::State& state)
{
    const Project& p = project();
    // Changing into the folder first makes the entry names relative, and && keeps zip from running
    // elsewhere if that fails. The time includes starting the shell and the program.
    const std::string command = "cd '" + p.folder + "' && zip -q -3 -r '" + p.archive + "' .";
    for (auto _ : state)
    {
        fs::remove(p.archive);
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("zip failed");
    }
}
BENCHMARK(ZipProgram)->Unit(benchmark::kMillisecond);
} // namespace
