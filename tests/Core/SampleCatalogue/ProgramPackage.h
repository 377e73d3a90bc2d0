#pragma once

#include "Platform/CSV.h"
#include "Platform/PackageFile.h"
#include "Platform/PackageManager.h"
#include "Platform/ResourceLocator.h"
#include "Platform/ResourcesEngineHandler.h"

#include "PlatformTestSupport.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace samplecataloguetest
{
// The program's resource package as the build made it, mounted as
// /resources.obb with a resource locator over it while the object lives.
class ProgramPackage
{
public:
    ProgramPackage()
    {
        mManager = std::make_unique<platform::PackageManager>();
        mounted = mManager->mount(HD_PROGRAM_PACKAGE, true) == "/resources.obb";
        EXPECT_TRUE(mounted) << "cannot mount " << HD_PROGRAM_PACKAGE;
        mHandler = std::make_unique<qml::ResourcesEngineHandler>();
    }
    ~ProgramPackage()
    {
        // Qt must stop asking the handler before the manager goes.
        mHandler.reset();
        mManager.reset();
    }

    // True when the package holds a file entry of exactly this name (case
    // included) at the path relative to its root.
    bool holds(const std::string& path) const
    {
        // The listing gives the names as stored, whatever the case of the question.
        const std::string full = "/resources.obb/" + path;
        for (const platform::PackageDirectoryEntry& entry : mManager->listDirectory(full.substr(0, full.rfind('/'))))
            if (entry.isFile() && entry.name() == full)
                return true;
        return false;
    }

    // The bytes of the entry at the path relative to the package root; empty,
    // with a failure, when it cannot be read.
    std::string read(const std::string& path) const
    {
        platform::PackageFile file;
        std::string bytes;
        EXPECT_TRUE(file.open("/resources.obb/" + path) && file.readAll(bytes)) << "cannot read " << path;
        return bytes;
    }

    utilities::CSVTable table(const std::string& path) const
    {
        utilities::CSVTable rows;
        utilities::parseCSV(read(path), rows);
        return rows;
    }

    bool mounted = false;
    platform::ResourceLocator locator{"/resources.obb", "/home/tester", "/nonexistent"};

private:
    std::unique_ptr<platform::PackageManager> mManager;
    std::unique_ptr<qml::ResourcesEngineHandler> mHandler;
};

// The entry path of a resolved catalogue path ("/resources.obb//Database/a.webp").
inline std::string entryPath(const std::string& resolved)
{
    const std::string root = "/resources.obb/";
    if (resolved.compare(0, root.size(), root) != 0)
        return resolved;
    return resolved.substr(resolved.find_first_not_of('/', root.size()));
}

// An 8-bit RGB picture decoded by the outside WebP decoder.
struct DecodedPicture
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // rows from the top

    const unsigned char* pixel(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Where the outside decoder is; the tests that need it skip without it,
// except in CI, where it is installed and its absence is a failure.
inline bool haveDwebp()
{
    return std::string(HD_DWEBP).size() > 0 && access(HD_DWEBP, X_OK) == 0;
}

#define HD_REQUIRE_DWEBP()                                                                  \
    if (!::samplecataloguetest::haveDwebp())                                                \
    {                                                                                       \
        if (::testsupport::testDataRequired())                                              \
            FAIL() << "dwebp (Debian package webp) is required in CI";                      \
        else                                                                                \
            GTEST_SKIP() << "dwebp (Debian package webp) is not installed";                 \
    }

// Decodes WebP bytes with dwebp into an 8-bit RGB picture; false when dwebp
// refuses them.
inline bool decodeWebp(const std::string& webp, const testsupport::TemporaryFolder& folder, DecodedPicture& picture)
{
    const std::string in = folder / "picture.webp";
    const std::string out = folder / "picture.ppm";
    testsupport::writeText(in, webp);
    const std::string command = std::string("'") + HD_DWEBP + "' -quiet -ppm '" + in + "' -o '" + out + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    const std::string ppm = testsupport::readText(out);
    // "P6", width, height, 255, one white-space byte, then the pixels.
    size_t pos = 0;
    std::vector<int> fields;
    while (fields.size() < 4 && pos < ppm.size())
    {
        while (pos < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[pos])))
            ++pos;
        const size_t start = pos;
        while (pos < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[pos])))
            ++pos;
        const std::string field = ppm.substr(start, pos - start);
        if (fields.empty() && field != "P6")
            return false;
        fields.push_back(fields.empty() ? 0 : std::atoi(field.c_str()));
    }
    if (fields.size() != 4 || fields[3] != 255)
        return false;
    picture.width = fields[1];
    picture.height = fields[2];
    ++pos;
    const size_t size = static_cast<size_t>(picture.width) * picture.height * 3;
    if (ppm.size() - pos != size)
        return false;
    picture.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(pos), ppm.end());
    return true;
}
} // namespace samplecataloguetest
