/*
 * Mounts package files and answers questions about the entries in them. mount derives the mount
 * name and calls openPackage, which checks the header, reads the index and adds it to mPackages;
 * when the file itself does not open, numbered parts are tried under the same name. Lookups split
 * a path into mount root and entry name, then search the packages of that mount in the order they
 * were added. PackageFile uses findEntry to learn where the contents lie. The free functions at
 * the end go through the process-wide instance and treat its absence as nothing mounted.
 */
#include "Platform/PackageManager.h"

#include "Utilities/Md5.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace platform
{
namespace
{
PackageManager* gPackageManager = nullptr;

const char kMagic[6] = {'R', 'e', 'v', 'I', 'v', 'a'};
const uint8_t kVersion = 3;
// 6 bytes of magic, the version, a reserved byte and 16 digest bytes make 24.
const std::streamoff kDigestEnd = 24; // the digest covers every byte from here to the end

// A run of slashes counts as one.
std::string collapseSlashes(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path)
    {
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        result += c;
    }
    return result;
}

// The names the package builder writes: relative paths whose parts are not
// empty, "." or "..". Lookups collapse repeated slashes, so any other name would
// be listed under a path that opens something else or nothing.
bool isPackageName(const std::string& name)
{
    size_t start = 0;
    for (;;)
    {
        // For "qml/" the first part is "qml"; the second starts at 4, the end of the name, and is
        // empty, so a trailing slash is refused. A leading slash fails on the first part.
        const size_t slash = name.find('/', start);
        const size_t end = slash == std::string::npos ? name.size() : slash;
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

bool readBytes(std::istream& stream, void* bytes, size_t count)
{
    stream.read(static_cast<char*>(bytes), static_cast<std::streamsize>(count));
    return static_cast<size_t>(stream.gcount()) == count;
}

bool readU16(std::istream& stream, uint32_t& value)
{
    uint8_t b[2];
    if (!readBytes(stream, b, 2))
        return false;
    // Low byte first: 0x34 0x12 gives 0x1234. Built from single bytes, so the result does not
    // depend on the machine's byte order.
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8);
    return true;
}

bool readU32(std::istream& stream, uint32_t& value)
{
    uint8_t b[4];
    if (!readBytes(stream, b, 4))
        return false;
    value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
            (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

// MD5 of everything from the stream's position to its end, read in 1 KiB chunks.
void digestRest(std::istream& stream, uint8_t digest[16])
{
    utilities::Md5Context context;
    utilities::md5Init(context);
    char chunk[1024];
    // The last short read sets eof and fail, but its bytes are hashed before the loop tests the
    // stream again: 2500 bytes go in as 1024, 1024 and 452.
    while (stream)
    {
        stream.read(chunk, sizeof(chunk));
        utilities::md5Update(context, chunk, static_cast<uint32_t>(stream.gcount()));
    }
    utilities::md5Final(digest, context);
}

// Directory entries are listed as kind 2, files as kind 1, anything else as 0.
int kindOf(const PackageEntry& entry)
{
    switch (entry.mType)
    {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}
} // namespace

PackageManager::PackageManager()
{
    gPackageManager = this;
}

PackageManager::~PackageManager()
{
    // An older manager destroyed after a newer one was constructed must not clear the newer one's
    // registration.
    if (gPackageManager == this)
        gPackageManager = nullptr;
}

PackageManager* PackageManager::instance()
{
    return gPackageManager;
}

std::string PackageManager::mount(const std::string& path, bool verify)
{
    mLastError = ePackageErrorSuccess;

    const size_t slash = path.rfind('/');
    // "/opt/app/resources.obb" is mounted as "/resources.obb", so two files of the same name from
    // different folders cannot both be mounted.
    const std::string mountName = "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
    if (mPackages.count(mountName) != 0)
        return std::string();

    if (openPackage(mountName, path, verify))
        return mountName;
    // Kept because each part tried below overwrites mLastError.
    const int mainError = mLastError;

    // Numbered parts are looked for beside the file: only a "." in the file name
    // counts, so a dotted folder name never sends the search to another folder.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    {
        mLastError = ePackageErrorCannotOpen;
        return std::string();
    }

    const std::string stem = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    // "resources.obb" leads to resources-00.obb, resources-01.obb and so on, each added under the
    // same mount name. The first part that does not open ends the search, so the numbers must
    // start at 00 and have no gap.
    for (unsigned part = 0;; ++part)
    {
        char number[16];
        std::snprintf(number, sizeof(number), "-%02u", part);
        if (openPackage(mountName, stem + number + extension, verify))
            continue;
        if (part > 0)
            return mountName;
        // No parts either: a main file that exists but is damaged reports its own
        // fault rather than the absence of a part file.
        if (mLastError == ePackageErrorCannotOpen && mainError != ePackageErrorCannotOpen)
            mLastError = mainError;
        return std::string();
    }
}

bool PackageManager::openPackage(const std::string& mountName, const std::string& path, bool verify)
{
    auto fail = [this](int code) {
        mLastError = code;
        return false;
    };

    std::error_code error;
    // Opening a directory as a stream can succeed on Linux, so it is ruled out before the open.
    if (std::filesystem::is_directory(path, error))
        return fail(ePackageErrorCannotOpen);
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    if (!stream.is_open())
        return fail(ePackageErrorCannotOpen);
    stream.seekg(0, std::ios::end);
    const std::streamoff fileSize = stream.tellg();
    stream.seekg(0, std::ios::beg);
    if (fileSize < 0 || !stream)
        return fail(ePackageErrorCannotOpen);

    char magic[sizeof(kMagic)];
    if (!readBytes(stream, magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0)
        return fail(ePackageErrorUnknownFormat);

    auto header = std::make_unique<PackageHeader>();
    uint8_t versionAndReserved[2];
    if (!readBytes(stream, versionAndReserved, 2) || versionAndReserved[0] != kVersion)
        return fail(ePackageErrorUnsupportedVersion);
    header->mVersion = versionAndReserved[0];
    header->mReserved = versionAndReserved[1];

    uint8_t storedDigest[16];
    if (!readBytes(stream, storedDigest, sizeof(storedDigest)))
        return fail(ePackageErrorBadHeader);
    if (verify)
    {
        uint8_t digest[16];
        digestRest(stream, digest);
        // Digesting ran to the end of the file and left the stream failed; without clear the seek
        // back to byte 24 would do nothing.
        stream.clear();
        stream.seekg(kDigestEnd, std::ios::beg);
        if (std::memcmp(digest, storedDigest, sizeof(digest)) != 0)
            return fail(ePackageErrorCorrupted);
    }

    uint32_t count = 0;
    if (!readU32(stream, count) || !readU32(stream, header->mBase))
        return fail(ePackageErrorBadHeader);
    // This is 32: 24 bytes up to the digest's end plus two 4-byte fields. Contents are placed from
    // here, not from the end of the index: with mBase 100 and offset 20 they start at 32 + 100 +
    // 20 = 152.
    const int64_t headerEnd = stream.tellg();

    std::string name;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t type = 0;
        uint32_t nameLength = 0;
        if (!readBytes(stream, &type, 1) || !readU16(stream, nameLength))
            return fail(ePackageErrorBadHeader);
        name.resize(nameLength);
        if (!readBytes(stream, &name[0], nameLength))
            return fail(ePackageErrorBadHeader);
        name.resize(std::strlen(name.c_str())); // a name ends at a zero byte
        if (!isPackageName(name))
            return fail(ePackageErrorBadHeader);

        PackageEntry entry;
        entry.mType = type;
        // Only file records carry an offset and a size; reading them for another type would
        // consume the start of the next record.
        if (type == 0)
        {
            uint32_t offset = 0;
            uint32_t size = 0;
            if (!readU32(stream, offset) || !readU32(stream, size))
                return fail(ePackageErrorBadHeader);
            // Contents must lie inside the file; positions are summed in 64 bits
            // so that a hostile base or offset cannot wrap around into the header.
            entry.mOffset = headerEnd + header->mBase + offset;
            entry.mSize = size;
            if (entry.mOffset + entry.mSize > fileSize)
                return fail(ePackageErrorBadHeader);
        }
        header->mIndex[name] = entry; // a later record of the same name replaces the earlier one
    }

    header->mPath = path;
    // Reached only after the whole index was read, so a package that fails leaves no trace and a
    // mounted name has at least one package file.
    mPackages[mountName].push_back(std::move(header));
    return true;
}

std::string PackageManager::errorString(int code)
{
    // Indexed by EPackageError, so the order and the count must follow the enum.
    static const char* const texts[8] = {
        "Success",
        "Package not found.",
        "Fail to open package.",
        "Format of the specified package file isn't reconized.",
        "Version of the specified package file isn't supported.",
        "Package file corrupted.",
        "Failed to interpret the header of the package file.",
        "File not found in the package.",
    };
    if (code < 0 || code >= 8)
        return std::string();
    return texts[code];
}

// Answers two questions at once: the return value says whether the mount exists, the entry pointer
// whether the name does, so callers must test both. The pointers stay valid while the manager
// lives, because headers are held by unique_ptr and none is removed.
bool PackageManager::findEntry(const std::string& path, const PackageHeader** header,
                               const PackageEntry** entry) const
{
    if (header)
        *header = nullptr;
    if (entry)
        *entry = nullptr;

    const std::string normalised = collapseSlashes(path);
    const std::string root = mountRoot(normalised);
    // A path must name something below the root: "/resources.obb/" names nothing.
    if (normalised.size() < root.size() + 2)
        return false;
    const std::string name = normalised.substr(root.size() + 1);

    const auto mounted = mPackages.find(root);
    if (mounted == mPackages.end())
        return false;
    // Packages are searched in mount order, so of two parts holding the same name the first one
    // wins.
    for (const std::unique_ptr<PackageHeader>& package : mounted->second)
    {
        const auto found = package->mIndex.find(name);
        if (found != package->mIndex.end())
        {
            if (header)
                *header = package.get();
            if (entry)
                *entry = &found->second;
            break;
        }
    }
    return true;
}

PackageEntryInfo PackageManager::entryType(const std::string& path) const
{
    const PackageEntry* entry = nullptr;
    if (!findEntry(path, nullptr, &entry) || !entry)
        return PackageEntryInfo(0);
    return PackageEntryInfo(kindOf(*entry));
}

bool PackageManager::exists(const std::string& path) const
{
    // Unlike existsInPackages, this also accepts an entry of unknown type, whose kind is 0.
    const PackageEntry* entry = nullptr;
    return findEntry(path, nullptr, &entry) && entry;
}

int64_t PackageManager::entrySize(const std::string& path) const
{
    const PackageEntry* entry = nullptr;
    // -1 also comes back for a directory, whose mSize keeps its default; an empty file gives 0.
    if (!findEntry(path, nullptr, &entry) || !entry)
        return -1;
    return entry->mSize;
}

std::vector<PackageDirectoryEntry> PackageManager::listDirectory(const std::string& path) const
{
    std::vector<PackageDirectoryEntry> result;
    const std::string normalised = collapseSlashes(path);
    const std::string root = mountRoot(normalised);
    std::string directory = normalised.substr(root.size());
    if (!directory.empty() && directory.front() == '/')
        directory.erase(0, 1);
    // The closing slash turns "qml" into "qml/", which keeps out both the directory's own entry
    // and neighbours such as "qml2/a".
    if (!directory.empty() && directory.back() != '/')
        directory += '/';

    const auto mounted = mPackages.find(root);
    if (mounted == mPackages.end())
        return result;
    for (const std::unique_ptr<PackageHeader>& package : mounted->second)
    {
        // Names below the directory follow each other in the index from its prefix on.
        for (auto it = package->mIndex.lower_bound(directory); it != package->mIndex.end(); ++it)
        {
            const std::string& name = it->first;
            // For the mount root the prefix is empty, so the comparison covers no characters and
            // matches every name.
            if (name.compare(0, directory.size(), directory) != 0)
                break;
            // A further slash means a deeper level: under "qml/", "qml/a.qml" is listed and
            // "qml/sub/b.qml" is passed over. The loop goes on, as direct children may still
            // follow.
            if (!directory.empty() && name.find('/', directory.size()) != std::string::npos)
                continue;
            result.emplace_back(kindOf(it->second), root + "/" + name);
        }
    }
    return result;
}

std::vector<std::string> PackageManager::mountPoints() const
{
    std::vector<std::string> names;
    for (const auto& mounted : mPackages)
        names.push_back(mounted.first);
    return names;
}

bool PackageManager::isMounted(const std::string& name) const
{
    return mPackages.count(name) != 0;
}

std::string PackageManager::mountRoot(const std::string& path)
{
    // The search starts at 1 so that the leading slash is not taken for the end; a path without a
    // second slash is its own root.
    const size_t slash = path.find('/', 1);
    return slash == std::string::npos ? path : path.substr(0, slash);
}

bool existsInPackages(const std::string& path)
{
    const PackageManager* manager = PackageManager::instance();
    return manager && manager->entryType(path).exists();
}

std::vector<std::string> listPackageDirectory(const std::string& path)
{
    std::vector<std::string> names;
    const PackageManager* manager = PackageManager::instance();
    if (!manager)
        return names;
    for (const PackageDirectoryEntry& entry : manager->listDirectory(path))
        names.push_back(entry.name());
    return names;
}
} // namespace platform
