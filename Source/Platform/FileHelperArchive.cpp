// The zip archive routines of FileHelper, on libzip.
#include "Platform/FileHelper.h"

#include "Platform/ArchiveRewriteSource.h"
#include "Platform/HeldArchive.h"
#include "Platform/Logger.h"
#include "Utilities/PathUtils.h"
#include "Utilities/StringUtils.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <new>
#include <string>
#include <vector>

#define ARCHIVE_ERROR(...) \
    Logger::log(Logger::instance(), eLogLevelError, __FILE__, __LINE__, __VA_ARGS__)

namespace platform
{
namespace
{
const char* const kCloseFailed = "Can't close zip archive `%s'/n";
// The type marker of a project archive: its first entry, stored uncompressed.
const char* const kMimetypeEntry = "mimetype";
const char* const kProjectMimetype = "application/cblk";
const size_t kReadChunk = 16384;

// The sessions opened on archive files, for reading and for writing.
std::atomic<long> gReadOpens{0};
std::atomic<long> gWriteOpens{0};

zip_t* openToRead(const std::string& archive, int flags)
{
    ++gReadOpens;
    return zip_open(archive.c_str(), flags, nullptr);
}

// Entry names become paths when a project is unpacked: an absolute name or a
// ".." component would write outside the target folder.
bool isSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Closes an archive opened only for reading or for small edits; a failed
// close still frees the handle.
bool closeArchive(zip_t* zip, const std::string& archive, bool logErrors)
{
    if (zip_close(zip) == 0)
        return true;
    if (logErrors)
        ARCHIVE_ERROR(kCloseFailed, archive.c_str());
    zip_discard(zip);
    return false;
}

zip_t* openForWriting(const std::string& archive, bool logErrors)
{
    ++gWriteOpens;
    zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
    if (!zip)
        zip = zip_open(archive.c_str(), ZIP_CREATE, nullptr);
    if (!zip && logErrors)
        ARCHIVE_ERROR("zip_open failed for '%s'", archive.c_str());
    return zip;
}

// Adds or replaces one entry in an open archive: the one of that name, or,
// with a place, the entry at that index, which keeps its place in the order.
// The bytes are read when the archive is closed, so they must outlive the
// handle. On failure the caller discards the archive, leaving the file on
// disk as it was.
bool addEntry(zip_t* zip, const std::string& archive, const std::string& name, const void* data,
              size_t size, bool compress, bool logErrors, zip_int64_t place = -1)
{
    if (!isSafeEntryName(name))
    {
        if (logErrors)
            ARCHIVE_ERROR("Unsafe entry name '%s' refused for '%s'", name.c_str(),
                          archive.c_str());
        return false;
    }
    zip_source_t* source = zip_source_buffer(zip, data, size, 0);
    zip_int64_t index = -1;
    if (source && place >= 0)
        index = zip_file_replace(zip, static_cast<zip_uint64_t>(place), source, 0) == 0 ? place : -1;
    else if (source)
        index = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0)
    {
        if (source)
            zip_source_free(source);
        if (logErrors)
            ARCHIVE_ERROR("zip_file_add failed for '%s' error: '%s'", archive.c_str(),
                          zip_strerror(zip));
        return false;
    }
    const zip_uint64_t entry = static_cast<zip_uint64_t>(index);
    if (compress)
    {
        // libzip forgets the level asked for a replaced entry when the method
        // is the one it had, and deflates it at its slower default level;
        // the default method, which is deflate, keeps the level.
        const zip_int32_t deflate = place >= 0 ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(zip, entry, deflate, 3) != 0)
        {
            if (logErrors)
                ARCHIVE_ERROR("zip_set_file_compression failed for '%s'", archive.c_str());
            return false;
        }
    }
    else if (zip_set_file_compression(zip, entry, ZIP_CM_STORE, 0) != 0)
    {
        if (logErrors)
            ARCHIVE_ERROR("zip_set_file_compression failed for '%s' error: '%s'",
                          archive.c_str(), zip_strerror(zip));
        return false;
    }
    return true;
}

// Writes the changes: libzip builds the new archive in a temporary file next
// to the old one and renames it over the old one only when it is complete.
bool commitArchive(zip_t* zip, const std::string& archive, bool logErrors)
{
    if (zip_close(zip) == 0)
        return true;
    if (logErrors)
    {
        zip_error_t* error = zip_get_error(zip);
        const char* text = zip_error_strerror(error);
        ARCHIVE_ERROR("Can't close zip archive '%s' - %d,%d,'%s'", archive.c_str(),
                      zip_error_code_zip(error), zip_error_code_system(error), text ? text : "");
    }
    zip_discard(zip);
    return false;
}
// Opens the archive, finds the entry and applies one change to it, logging
// the message of the step that fails: openFailed (archive), statFailed (name,
// archive), editFailed (editSubject, archive). Without statFailed a missing
// entry is no failure: nothing is logged and the archive is left untouched.
bool editEntry(const std::string& archive, const std::string& name,
               const std::string& editSubject, const char* openFailed, const char* statFailed,
               const char* editFailed, const std::function<int(zip_t*, zip_uint64_t)>& edit)
{
    HeldArchive::noteWritten(archive);
    ++gWriteOpens;
    zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
    if (!zip)
    {
        ARCHIVE_ERROR(openFailed, archive.c_str());
        return false;
    }
    zip_stat_t stat;
    if (zip_stat(zip, name.c_str(), 0, &stat) != 0)
    {
        zip_discard(zip);
        if (!statFailed)
            return true;
        ARCHIVE_ERROR(statFailed, name.c_str(), archive.c_str());
        return false;
    }
    if (edit(zip, stat.index) != 0)
    {
        zip_discard(zip);
        ARCHIVE_ERROR(editFailed, editSubject.c_str(), archive.c_str());
        return false;
    }
    return closeArchive(zip, archive, true);
}

// Adds every file below the directory, under its relative path and deflated,
// except those whose file name is excluded. The bytes are kept in held until
// the archive is closed.
bool addDirectoryEntries(zip_t* zip, const std::string& archive, const std::string& directory,
                         const std::vector<std::string>& excluded, std::list<std::string>& held)
{
    for (const std::string& relative :
         FileHelper::listDirectoryRecursively(directory, FileHelper::eListFiles))
    {
        if (std::find(excluded.begin(), excluded.end(), utilities::fileName(relative)) !=
            excluded.end())
            continue;
        held.emplace_back();
        const std::string path = directory + "/" + relative;
        if (!FileHelper::readFile(path, held.back()))
        {
            ARCHIVE_ERROR("Can't read '%s' for zip archive '%s'", path.c_str(), archive.c_str());
            return false;
        }
        if (!addEntry(zip, archive, relative, held.back().data(), held.back().size(), true, true))
            return false;
    }
    return true;
}

// What reading one entry gave: no failure, or the message (a format taking
// the entry's name and the archive's path) and whether it was refused for its
// size.
struct EntryRead
{
    const char* failure = nullptr;
    bool oversized = false;
};

const char* const kEntryStatFailed =
    " FileHelper::readFileFromArchive - zip_stat failed - Cant open file '%s' inside archive '%s'";

// Reads the entry at the index of an open archive whole, into bytes when
// given (without them it is only checked), leaving the archive open. An entry
// announcing more than maxSize bytes is refused before any byte is taken, and
// one that inflates past the size it announces is refused one read chunk
// later.
EntryRead readOpenEntry(zip_t* zip, zip_uint64_t index, size_t maxSize, std::string* bytes)
{
    static const char* const kReadFailed =
        " FileHelper::readFileFromArchive - zip_fread failed - '%s' inside archive '%s'";
    zip_stat_t stat;
    if (zip_stat_index(zip, index, 0, &stat) != 0)
        return {kEntryStatFailed};
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > maxSize)
        return {"Entry '%s' inside archive '%s' announces more bytes than its reader takes: refused",
                true};
    // libzip serves an entry without compressed bytes as empty and never
    // checks its CRC; the CRC of no bytes is 0, so any other value recorded
    // for an empty entry marks it as damaged.
    if ((stat.valid & ZIP_STAT_CRC) && stat.size == 0 && stat.crc != 0)
        return {kReadFailed};
    zip_file_t* file = zip_fopen_index(zip, stat.index, 0);
    if (!file)
        return {" FileHelper::readFileFromArchive - zip_fopen failed - Cant open file '%s' "
                "inside archive '%s'"};
    // The announced size is within the reader's cap: taken at once, so that
    // the bytes do not grow by doubling to near twice their size. Memory that
    // is refused refuses the entry: the exception would otherwise leave the
    // load, and a few bytes of archive may announce the whole cap.
    if (bytes)
    {
        try
        {
            bytes->reserve(bytes->size() + static_cast<size_t>(stat.size));
        }
        catch (const std::bad_alloc&)
        {
            zip_fclose(file);
            return {"Entry '%s' inside archive '%s' announces more bytes than the memory left can hold: refused",
                    true};
        }
    }
    std::vector<char> buffer(kReadChunk);
    bool complete = true;
    zip_uint64_t taken = 0;
    while (complete && taken < stat.size)
    {
        const zip_uint64_t wanted = std::min<zip_uint64_t>(buffer.size(), stat.size - taken);
        const zip_int64_t read = zip_fread(file, buffer.data(), wanted);
        // A read that delivers nothing before the recorded size means the
        // entry is shorter than its header claims: stop rather than spin.
        complete = read > 0;
        if (!complete)
            break;
        taken += static_cast<zip_uint64_t>(read);
        if (bytes)
            bytes->append(buffer.data(), static_cast<size_t>(read));
    }
    // libzip checks the CRC once the entry's end is reached; one more read
    // gets there, and must deliver nothing, so that altered bytes of a stored
    // entry, or an entry inflating past its announced size, are not taken for
    // its contents.
    complete = complete && zip_fread(file, buffer.data(), buffer.size()) == 0;
    const int closed = zip_fclose(file);
    if (!complete)
        return {kReadFailed};
    if (closed != 0)
        return {" FileHelper::readFileFromArchive - zip_fclose failed - '%s' inside archive '%s'"};
    return {};
}

EntryRead readOpenEntry(zip_t* zip, const std::string& name, size_t maxSize, std::string& bytes)
{
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    if (index < 0)
        return {kEntryStatFailed};
    return readOpenEntry(zip, static_cast<zip_uint64_t>(index), maxSize, &bytes);
}

// The sizes the entries of an open archive but the excluded names announce,
// added up (an entry announcing none counts nothing: it is refused when read).
uint64_t announcedBytes(zip_t* zip, const std::vector<std::string>& excluded)
{
    uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t at = 0; at < count; ++at)
    {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(at), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        if (stat.name && std::find(excluded.begin(), excluded.end(), stat.name) != excluded.end())
            continue;
        total = stat.size > UINT64_MAX - total ? UINT64_MAX : total + stat.size;
    }
    return total;
}

// Whether what the entries of an open archive but the excluded names announce
// fits in the budget; one ERROR when it does not.
bool fitsReadBudget(zip_t* zip, const std::string& archive, const std::vector<std::string>& excluded,
                    size_t budget)
{
    const uint64_t total = announcedBytes(zip, excluded);
    if (total <= budget)
        return true;
    ARCHIVE_ERROR("The entries of archive '%s' announce %llu bytes together, more than a read takes (%llu): refused",
                  archive.c_str(), static_cast<unsigned long long>(total), static_cast<unsigned long long>(budget));
    return false;
}

// Appends every entry of an open archive but the excluded names, in the
// archive's order, each held to its cap of the limits, as
// FileHelper::readArchiveEntries describes (the budget is the caller's to
// check); without `entries` each is only read through to check it. An entry
// that does not read whole is left out with one WARNING and counted in
// `unread` when given (an unsafe name is left out uncounted). Returns the
// indices of the entries taken.
std::vector<zip_uint64_t> readOpenEntries(zip_t* zip, const std::string& archive,
                                          const std::vector<std::string>& excluded,
                                          const FileHelper::ArchiveReadLimits& limits,
                                          std::vector<FileHelper::ArchiveEntry>* entries, size_t* unread)
{
    std::vector<zip_uint64_t> taken;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t at = 0; at < count; ++at)
    {
        const zip_uint64_t index = static_cast<zip_uint64_t>(at);
        const char* entryName = zip_get_name(zip, index, 0);
        const std::string name = entryName ? entryName : std::string();
        if (std::find(excluded.begin(), excluded.end(), name) != excluded.end())
            continue;
        std::string bytes;
        const EntryRead read = isSafeEntryName(name)
                                   ? readOpenEntry(zip, index, limits.capOf(name), entries ? &bytes : nullptr)
                                   : EntryRead{"Unsafe entry name '%s' inside archive '%s'", false};
        if (read.failure)
        {
            if (unread && isSafeEntryName(name))
                ++*unread;
            // Refused for its size with the ERROR every reader gives.
            if (read.oversized)
                ARCHIVE_ERROR(read.failure, name.c_str(), archive.c_str());
            Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                        "Entry '%s' of archive '%s' does not read whole: left out", name.c_str(),
                        archive.c_str());
            continue;
        }
        taken.push_back(index);
        if (entries)
            entries->push_back({name, std::move(bytes), true});
    }
    return taken;
}

std::vector<std::string> entryNames(const std::vector<FileHelper::ArchiveEntry>& entries)
{
    std::vector<std::string> names;
    for (const FileHelper::ArchiveEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Whether the entries can be written over the base's first entries, in their
// order, every name of the base being there once: the base's other entries
// then keep their places and are copied as they are stored. libzip reads the
// local header of every entry it writes, the replaced ones too, so theirs
// must read.
bool fitsInPlace(zip_t* zip, const std::vector<FileHelper::ArchiveEntry>& entries)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (entries.empty() || count < static_cast<zip_int64_t>(entries.size()))
        return false;
    for (zip_int64_t at = 0; at < count; ++at)
    {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(at), 0);
        if (!name || zip_name_locate(zip, name, 0) != at)
            return false;
        if (at >= static_cast<zip_int64_t>(entries.size()))
            continue;
        if (entries[static_cast<size_t>(at)].name != name)
            return false;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(at), 0);
        if (!file)
            return false;
        zip_fclose(file);
    }
    return true;
}

// Writes the entries over the first ones of an archive opened on its base
// (fitsInPlace) and removes every other entry of the base that does not read
// whole, as readArchiveEntries leaves it out. False when libzip refuses a
// change; the caller then discards the archive.
bool editInPlace(zip_t* zip, const std::string& archive, const std::string& base,
                 const std::vector<FileHelper::ArchiveEntry>& entries)
{
    const std::vector<zip_uint64_t> taken =
        readOpenEntries(zip, base, entryNames(entries), FileHelper::ArchiveReadLimits(), nullptr, nullptr);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t at = static_cast<zip_int64_t>(entries.size()); at < count; ++at)
    {
        const zip_uint64_t index = static_cast<zip_uint64_t>(at);
        if (std::find(taken.begin(), taken.end(), index) == taken.end() && zip_delete(zip, index) != 0)
            return false;
    }
    for (size_t place = 0; place < entries.size(); ++place)
    {
        const FileHelper::ArchiveEntry& entry = entries[place];
        if (!addEntry(zip, archive, entry.name, entry.bytes.data(), entry.bytes.size(), entry.compress, true,
                      static_cast<zip_int64_t>(place)))
            return false;
    }
    return true;
}
} // namespace

size_t FileHelper::ArchiveReadLimits::capOf(const std::string& name) const
{
    for (const std::pair<std::string, size_t>& named : namedCaps)
        if (named.first == name)
            return named.second;
    const std::string file = utilities::fileName(name);
    const std::string extension = file.find('.') == std::string::npos
                                      ? std::string()
                                      : utilities::toLower(utilities::fileExtension(file));
    for (const char* picture : {"png", "jpg", "jpeg", "webp", "bmp"})
        if (extension == picture)
            return pictureCap;
    return entryCap;
}

FileHelper::ArchiveOpens FileHelper::archiveOpens()
{
    return {gReadOpens.load(), gWriteOpens.load()};
}

bool FileHelper::fileExistInArchive(const std::string& archive, const std::string& name)
{
    if (const HeldArchive* held = HeldArchive::serving(archive))
        return held->entry(name) != nullptr;
    zip_t* zip = openToRead(archive, 0);
    if (!zip)
    {
        ARCHIVE_ERROR(" FileHelper::fileExistInArchive - zip_open failed for '%s'",
                      archive.c_str());
        return false;
    }
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
    return closeArchive(zip, archive, true) && index >= 0;
}

bool FileHelper::listFilesInArchive(const std::string& archive, std::vector<std::string>& names)
{
    if (const HeldArchive* held = HeldArchive::serving(archive))
    {
        for (const ArchiveEntry& entry : held->entries())
            names.push_back(entry.name);
        return true;
    }
    zip_t* zip = openToRead(archive, 0);
    if (!zip)
    {
        ARCHIVE_ERROR(" FileHelper::listFilesInArchive - zip_open failed for '%s'",
                      archive.c_str());
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t index = 0; index < count; ++index)
    {
        zip_stat_t stat;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0 || !stat.name)
            continue;
        if (!isSafeEntryName(stat.name))
        {
            ARCHIVE_ERROR("Unsafe entry name '%s' skipped in '%s'", stat.name, archive.c_str());
            continue;
        }
        names.push_back(stat.name);
    }
    return closeArchive(zip, archive, true);
}

bool FileHelper::readFileFromArchive(const std::string& archive, const std::string& name,
                                     std::string& contents, bool logErrors, size_t maxSize)
{
    if (!isSafeEntryName(name))
    {
        if (logErrors)
            ARCHIVE_ERROR("Unsafe entry name '%s' refused for '%s'", name.c_str(),
                          archive.c_str());
        return false;
    }
    if (const HeldArchive* held = HeldArchive::serving(archive))
    {
        const ArchiveEntry* entry = held->entry(name);
        if (!entry)
        {
            if (logErrors)
                ARCHIVE_ERROR(" FileHelper::readFileFromArchive - zip_stat failed - Cant open file '%s' "
                              "inside archive '%s'",
                              name.c_str(), archive.c_str());
            return false;
        }
        if (entry->bytes.size() > maxSize)
        {
            ARCHIVE_ERROR("Entry '%s' inside archive '%s' announces more bytes than its reader takes: refused",
                          name.c_str(), archive.c_str());
            return false;
        }
        contents += entry->bytes;
        return true;
    }
    zip_t* zip = openToRead(archive, 0);
    if (!zip)
    {
        if (logErrors)
            ARCHIVE_ERROR(" FileHelper::readFileFromArchive - zip_open failed for '%s'",
                          archive.c_str());
        return false;
    }
    std::string bytes;
    const EntryRead read = readOpenEntry(zip, name, maxSize, bytes);
    if (read.failure)
    {
        zip_discard(zip);
        if (logErrors || read.oversized)
            ARCHIVE_ERROR(read.failure, name.c_str(), archive.c_str());
        return false;
    }
    if (!closeArchive(zip, archive, logErrors))
        return false;
    // Moved rather than copied when the caller's string is empty: a scene
    // would otherwise be held twice.
    if (contents.empty())
        contents.swap(bytes);
    else
        contents += bytes;
    return true;
}

int64_t FileHelper::archiveEntrySize(const std::string& archive, const std::string& name)
{
    if (const HeldArchive* held = HeldArchive::serving(archive))
    {
        const ArchiveEntry* entry = held->entry(name);
        return entry ? static_cast<int64_t>(entry->bytes.size()) : -1;
    }
    zip_t* zip = openToRead(archive, ZIP_RDONLY);
    if (!zip)
        return -1;
    zip_stat_t stat;
    const bool known = zip_stat(zip, name.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
                       stat.size <= zip_uint64_t(INT64_MAX);
    zip_discard(zip);
    return known ? static_cast<int64_t>(stat.size) : -1;
}

int64_t FileHelper::announcedArchiveBytes(const std::string& archive)
{
    zip_t* zip = openToRead(archive, ZIP_RDONLY);
    if (!zip)
        return -1;
    const uint64_t total = announcedBytes(zip, {});
    zip_discard(zip);
    return static_cast<int64_t>(std::min<uint64_t>(total, INT64_MAX));
}

bool FileHelper::readArchiveEntries(const std::string& archive,
                                    const std::vector<std::string>& excluded, const ArchiveReadLimits& limits,
                                    std::vector<ArchiveEntry>& entries, size_t* unread)
{
    zip_t* zip = openToRead(archive, 0);
    if (!zip)
    {
        ARCHIVE_ERROR("FileHelper::readArchiveEntries - zip_open failed for '%s'", archive.c_str());
        return false;
    }
    // Each entry below its cap is no bound on their sum: a few megabytes of
    // archive may announce gigabytes in many entries.
    const bool fits = fitsReadBudget(zip, archive, excluded, limits.budget);
    if (fits)
        readOpenEntries(zip, archive, excluded, limits, &entries, unread);
    zip_discard(zip);
    return fits;
}

bool FileHelper::writeNewArchive(const std::string& archive,
                                 const std::vector<ArchiveEntry>& entries, std::string* error,
                                 const std::string& base)
{
    const auto fail = [&](const std::string& reason) {
        ARCHIVE_ERROR("FileHelper::writeNewArchive - '%s': %s", archive.c_str(), reason.c_str());
        if (error)
            *error = reason;
        return false;
    };
    HeldArchive::noteWritten(archive);
    ++gWriteOpens;
    // The entries followed by those of the base, when the base cannot be
    // edited in place.
    std::vector<ArchiveEntry> joined;
    if (!base.empty() && fileExists(base))
    {
        zip_error_t openError;
        zip_error_init(&openError);
        zip_source_t* source = createArchiveRewriteSource(base, archive, &openError);
        zip_t* zip = source ? zip_open_from_source(source, 0, &openError) : nullptr;
        if (!zip)
        {
            if (source)
                zip_source_free(source);
            Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                        "'%s' does not open as an archive (%s): '%s' holds the new entries alone",
                        base.c_str(), zip_error_strerror(&openError), archive.c_str());
        }
        zip_error_fini(&openError);
        if (zip && fitsInPlace(zip, entries))
        {
            if (editInPlace(zip, archive, base, entries) && zip_close(zip) == 0)
                return true;
            const int code = zip_error_code_zip(zip_get_error(zip));
            const std::string reason = zip_strerror(zip);
            zip_discard(zip);
            // The target takes no archive, however it is made.
            if (code == ZIP_ER_TMPOPEN || code == ZIP_ER_WRITE)
                return fail(reason);
            // Something of the base the checks did not see stops its copy:
            // its entries are read as readArchiveEntries takes them and
            // written anew, which asks less of them.
            Logger::log(Logger::instance(), eLogLevelWarning, __FILE__, __LINE__,
                        "'%s' does not copy as stored (%s): its entries are written anew", base.c_str(),
                        reason.c_str());
            joined = entries;
            if (!readArchiveEntries(base, entryNames(entries), ArchiveReadLimits(), joined))
                return fail("the base's entries do not read");
        }
        else if (zip)
        {
            const ArchiveReadLimits limits;
            const bool fits = fitsReadBudget(zip, base, entryNames(entries), limits.budget);
            if (fits)
            {
                joined = entries;
                readOpenEntries(zip, base, entryNames(entries), limits, &joined, nullptr);
            }
            zip_discard(zip);
            if (!fits)
                return fail("the base's entries announce more bytes than a read takes");
        }
    }
    const std::vector<ArchiveEntry>& written = joined.empty() ? entries : joined;
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
    {
        zip_error_t openError;
        zip_error_init_with_code(&openError, code);
        const std::string reason = zip_error_strerror(&openError);
        zip_error_fini(&openError);
        return fail(reason);
    }
    for (const ArchiveEntry& entry : written)
    {
        if (!addEntry(zip, archive, entry.name, entry.bytes.data(), entry.bytes.size(),
                      entry.compress, true))
        {
            const std::string reason = zip_strerror(zip);
            zip_discard(zip);
            return fail(reason);
        }
    }
    if (zip_close(zip) != 0)
    {
        const char* text = zip_error_strerror(zip_get_error(zip));
        const std::string reason = text ? text : "";
        zip_discard(zip);
        return fail(reason);
    }
    return true;
}

bool FileHelper::removeFileFromArchive(const std::string& archive, const std::string& name)
{
    // The entry not being there is what the removal asks for: callers clear
    // an entry that may never have been written (an earlier export's).
    return editEntry(archive, name, name,
                     " FileHelper::removeFileFromArchive - zip_open failed for '%s'", nullptr,
                     " FileHelper::removeFileFromArchive - zip_delete failed - Cant delete file "
                     "'%s' inside archive '%s'",
                     [](zip_t* zip, zip_uint64_t index) { return zip_delete(zip, index); });
}

bool FileHelper::renameFileInArchive(const std::string& archive, const std::string& name,
                                     const std::string& newName)
{
    if (!isSafeEntryName(newName))
    {
        ARCHIVE_ERROR("Unsafe entry name '%s' refused for '%s'", newName.c_str(),
                      archive.c_str());
        return false;
    }
    return editEntry(archive, name, newName,
                     "FileHelper::renameFileInArchive - zip_open failed for '%s'",
                     "FileHelper::renameFileInArchive - zip_stat failed '%s' inside archive '%s'",
                     "FileHelper::renameFileInArchive - zip_file_rename failed '%s' in '%s'/n",
                     [&newName](zip_t* zip, zip_uint64_t index) {
                         return zip_file_rename(zip, index, newName.c_str(), 0);
                     });
}

bool FileHelper::addToArchive(const std::string& archive, const std::string& name,
                              const void* data, size_t size, bool compress, bool logErrors)
{
    HeldArchive::noteWritten(archive);
    zip_t* zip = openForWriting(archive, logErrors);
    if (!zip)
        return false;
    // A failed compression setting used to close the archive with the entry in
    // it; discarding keeps the archive as it was, as every other failure does.
    if (!addEntry(zip, archive, name, data, size, compress, logErrors))
    {
        zip_discard(zip);
        return false;
    }
    return commitArchive(zip, archive, logErrors);
}

bool FileHelper::addStringToArchive(const std::string& archive, const std::string& name,
                                    const std::string& contents, bool compress, bool logErrors)
{
    return addToArchive(archive, name, contents.data(), contents.size(), compress, logErrors);
}

bool FileHelper::addBytesToArchive(const std::string& archive, const std::string& name,
                                   const std::vector<char>& contents, bool compress,
                                   bool logErrors)
{
    return addToArchive(archive, name, contents.data(), contents.size(), compress, logErrors);
}

// All entries go into one session of the archive: nothing reaches the disk
// unless every file was read and added, so a failure part-way leaves the old
// archive (or no archive) rather than a half-written one.
bool FileHelper::addDirectoryToArchive(const std::string& archive, const std::string& directory,
                                       const std::vector<std::string>& excluded)
{
    HeldArchive::noteWritten(archive);
    zip_t* zip = openForWriting(archive, true);
    if (!zip)
        return false;
    std::list<std::string> held;
    if (!addDirectoryEntries(zip, archive, directory, excluded, held))
    {
        zip_discard(zip);
        return false;
    }
    return commitArchive(zip, archive, true);
}

bool FileHelper::archiveProjectDirectory(const std::string& archive,
                                         const std::string& projectDirectory)
{
    HeldArchive::noteWritten(archive);
    zip_t* zip = openForWriting(archive, true);
    if (!zip)
        return false;
    std::list<std::string> held;
    if (!addEntry(zip, archive, kMimetypeEntry, kProjectMimetype, strlen(kProjectMimetype), false,
                  true) ||
        !addDirectoryEntries(zip, archive, projectDirectory, {kMimetypeEntry}, held))
    {
        zip_discard(zip);
        return false;
    }
    return commitArchive(zip, archive, true);
}
} // namespace platform
