// The zip archive routines of FileHelper, on libzip.
#include "Platform/FileHelper.h"

#include "Platform/Logger.h"
#include "Utilities/PathUtils.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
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
    zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
    if (!zip)
        zip = zip_open(archive.c_str(), ZIP_CREATE, nullptr);
    if (!zip && logErrors)
        ARCHIVE_ERROR("zip_open failed for '%s'", archive.c_str());
    return zip;
}

// Adds or replaces one entry in an open archive. The bytes are read when the
// archive is closed, so they must outlive the handle. On failure the caller
// discards the archive, leaving the file on disk as it was.
bool addEntry(zip_t* zip, const std::string& archive, const std::string& name, const void* data,
              size_t size, bool compress, bool logErrors)
{
    if (!isSafeEntryName(name))
    {
        if (logErrors)
            ARCHIVE_ERROR("Unsafe entry name '%s' refused for '%s'", name.c_str(),
                          archive.c_str());
        return false;
    }
    zip_source_t* source = zip_source_buffer(zip, data, size, 0);
    const zip_int64_t index =
        source ? zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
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
        if (zip_set_file_compression(zip, entry, ZIP_CM_DEFLATE, 3) != 0)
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
// archive), editFailed (editSubject, archive).
bool editEntry(const std::string& archive, const std::string& name,
               const std::string& editSubject, const char* openFailed, const char* statFailed,
               const char* editFailed, const std::function<int(zip_t*, zip_uint64_t)>& edit)
{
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
} // namespace

bool FileHelper::fileExistInArchive(const std::string& archive, const std::string& name)
{
    zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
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
    zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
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
                                     std::string& contents, bool logErrors)
{
    if (!isSafeEntryName(name))
    {
        if (logErrors)
            ARCHIVE_ERROR("Unsafe entry name '%s' refused for '%s'", name.c_str(),
                          archive.c_str());
        return false;
    }
    zip_t* zip = zip_open(archive.c_str(), 0, nullptr);
    if (!zip)
    {
        if (logErrors)
            ARCHIVE_ERROR(" FileHelper::readFileFromArchive - zip_open failed for '%s'",
                          archive.c_str());
        return false;
    }
    static const char* const kReadFailed =
        " FileHelper::readFileFromArchive - zip_fread failed - '%s' inside archive '%s'";
    zip_file_t* file = nullptr;
    const auto fail = [&](const char* message) {
        if (file)
            zip_fclose(file);
        zip_discard(zip);
        if (logErrors)
            ARCHIVE_ERROR(message, name.c_str(), archive.c_str());
        return false;
    };
    zip_stat_t stat;
    if (zip_stat(zip, name.c_str(), 0, &stat) != 0)
        return fail(" FileHelper::readFileFromArchive - zip_stat failed - Cant open file '%s' "
                    "inside archive '%s'");
    // libzip serves an entry without compressed bytes as empty and never
    // checks its CRC; the CRC of no bytes is 0, so any other value recorded
    // for an empty entry marks it as damaged.
    const bool crcKnown = (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_CRC);
    if (crcKnown && stat.size == 0 && stat.crc != 0)
        return fail(kReadFailed);
    file = zip_fopen(zip, name.c_str(), 0);
    if (!file)
        return fail(" FileHelper::readFileFromArchive - zip_fopen failed - Cant open file '%s' "
                    "inside archive '%s'");
    // Read into a local buffer so that a damaged entry adds nothing to the output.
    std::string bytes;
    std::vector<char> buffer(kReadChunk);
    bool complete = true;
    while (complete && bytes.size() < stat.size)
    {
        const zip_int64_t read = zip_fread(file, buffer.data(), buffer.size());
        // A read that delivers nothing before the recorded size means the
        // entry is shorter than its header claims: stop rather than spin.
        complete = read > 0;
        if (complete)
            bytes.append(buffer.data(), static_cast<size_t>(read));
    }
    // libzip checks the CRC once the entry's end is reached; one more read
    // gets there, and must deliver nothing, so that altered bytes of a stored
    // entry are not taken for its contents.
    if (!complete || zip_fread(file, buffer.data(), buffer.size()) != 0)
        return fail(kReadFailed);
    const int closed = zip_fclose(file);
    file = nullptr;
    if (closed != 0)
        return fail(" FileHelper::readFileFromArchive - zip_fclose failed - '%s' inside archive "
                    "'%s'");
    if (!closeArchive(zip, archive, logErrors))
        return false;
    contents += bytes;
    return true;
}

bool FileHelper::removeFileFromArchive(const std::string& archive, const std::string& name)
{
    return editEntry(archive, name, name,
                     " FileHelper::removeFileFromArchive - zip_open failed for '%s'",
                     " FileHelper::removeFileFromArchive - zip_stat failed - Cant open file '%s' "
                     "inside archive '%s'",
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
