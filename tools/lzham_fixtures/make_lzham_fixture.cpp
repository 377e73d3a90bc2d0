// Writes LZHAM-packed fixture files from raw payloads:
//   make_lzham_fixture stream IN OUT          bare LZHAM stream of IN
//   make_lzham_fixture pack IN OUT            packed file (".mod" or ".dxtc.lzham") of IN
//   make_lzham_fixture texture dxt1|dxt5 WIDTH HEIGHT MIPS IN OUT
//                                             packed texture: PVR container of the
//                                             level data in IN, then packed
// Every output is written whole or not at all.

#include "LzhamPackedFiles.h"
#include "LzhamRawStreamWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{
// The iterators read the stream's buffer directly, so white space and line ends are kept. An empty
// file succeeds with no bytes.
bool readAll(const char* path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Returns the exit code for a wrong command line, 2, so that main can return it directly; failed
// reads and writes give 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: make_lzham_fixture stream IN OUT\n"
                 "       make_lzham_fixture pack IN OUT\n"
                 "       make_lzham_fixture texture dxt1|dxt5 WIDTH HEIGHT MIPS IN OUT\n");
    return 2;
}

// Accepts 1 to 65536 and leaves value alone otherwise. The test of end refuses trailing text such
// as "12px", and "-1" wraps to a huge number that the upper limit refuses.
bool parseCount(const char* text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || v == 0 || v > 65536)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Guards the indexing from the end below: the shortest valid call has the program, the mode,
    // IN and OUT.
    if (argc < 4)
        return usage();
    const std::string mode = argv[1];
    const char* inPath = argv[argc - 2];
    const char* outPath = argv[argc - 1];
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;

    if ((mode == "stream" || mode == "pack") && argc == 4)
    {
        if (!readAll(inPath, input))
        {
            std::fprintf(stderr, "make_lzham_fixture: cannot read %s\n", inPath);
            return 1;
        }
        output = mode == "stream" ? lzhamfixtures::writeRawStream(input.data(), input.size())
                                  : lzhamfixtures::packFile(input.data(), input.size());
    }
    else if (mode == "texture" && argc == 8)
    {
        const std::string fmt = argv[2];
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t mips = 0;
        if ((fmt != "dxt1" && fmt != "dxt5") || !parseCount(argv[3], width) ||
            !parseCount(argv[4], height) || !parseCount(argv[5], mips))
            return usage();
        if (!readAll(inPath, input))
        {
            std::fprintf(stderr, "make_lzham_fixture: cannot read %s\n", inPath);
            return 1;
        }
        const auto format = fmt == "dxt1" ? lzhamfixtures::DxtFormat::Dxt1 : lzhamfixtures::DxtFormat::Dxt5;
        // Adds up the whole chain, each side halved per level but kept at 1 or more. An 8 x 8 dxt1
        // texture with 4 levels needs 32 + 8 + 8 + 8 = 56 bytes, as the levels below 4 x 4 still
        // fill a block.
        size_t expected = 0;
        for (uint32_t level = 0; level < mips; ++level)
            expected += lzhamfixtures::dxtLevelSize(format, std::max(1U, width >> level),
                                                    std::max(1U, height >> level));
        // The container's header records no level sizes, so input of another length would
        // contradict the dimensions written beside it.
        if (input.size() != expected)
        {
            std::fprintf(stderr, "make_lzham_fixture: %s holds %zu bytes, the levels need %zu\n",
                         inPath, input.size(), expected);
            return 1;
        }
        output = lzhamfixtures::packTextureFile(lzhamfixtures::buildPvrV3(format, width, height, mips, input));
    }
    else
    {
        // A known mode with the wrong number of arguments ends here too.
        return usage();
    }

    // The output path is first touched here, so every earlier error leaves an existing file as it
    // was. The folder must exist already, since this call makes none.
    if (!lzhamfixtures::writeFileAtomically(outPath, output))
    {
        std::fprintf(stderr, "make_lzham_fixture: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
