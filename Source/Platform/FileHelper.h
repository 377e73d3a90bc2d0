#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform
{
// Host file-system routines on UTF-8 paths with "/" separators, through Qt's
// file classes (so package paths are served wherever Qt is asked). Failures are
// results and ERROR log lines; nothing throws.
class FileHelper
{
public:
    // Listing flags.
    enum
    {
        eListDirectories = 1,
        eListFiles = 2,
        eListAll = 3,
        // Also list entries whose name starts with "." (and, recursively,
        // enter such folders): the side files of an interrupted save are
        // hidden.
        eListHidden = 4,
    };

    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    // The size in bytes; INT_MAX for a file too large for an int.
    static int fileSize(const std::string& path);
    static std::string absolutePath(const std::string& path);
    // The fully decoded path part of the path's local-file URL.
    static std::string localFileUrlPath(const std::string& path);
    // Creates the directory and its missing parents; true only when it exists afterwards.
    static bool mkPath(const std::string& path);

    // The whole contents into output; false (output unchanged) when the file
    // cannot be opened or read.
    static bool readFile(const std::string& path, std::string& output);
    // Writes the file whole or not at all: the bytes go to a temporary file in
    // the same folder, which replaces the target only once it is complete, so a
    // failed write leaves the previous file as it was. The folder is created
    // when missing. False when any write, flush or close fails.
    static bool writeBytes(const std::string& path, const std::string& bytes);
    static bool writeFile(const std::string& path, const std::string& text);
    // Appends to the file (created when missing; its folder is not); false when
    // it cannot be opened or the write fails.
    static bool appendToFile(const std::string& path, const std::string& text);

    // Never overwrites: fails when the target exists. The target's folder is created.
    static bool copyFile(const std::string& source, const std::string& target);
    // Renames a file, creating the target's folder; fails when the target exists.
    static bool moveFile(const std::string& source, const std::string& target);
    // Renames a file or a directory.
    static bool rename(const std::string& source, const std::string& target);
    // Puts the source file in the target's place in one step: the source's
    // bytes are flushed to the disk, the source is renamed over the target
    // (which may exist), then the folder is flushed so that the new name is
    // kept too. At every moment the target path holds either the old file or
    // the complete new one. False with an ERROR line when the source cannot be
    // flushed or renamed; the target is then untouched.
    static bool replaceFile(const std::string& source, const std::string& target);
    // Renames the file or tree to a free name first and removes it from there,
    // so that nothing half-deleted remains under the original name. True when
    // nothing existed.
    static bool deleteFile(const std::string& path);
    static bool deleteDirectory(const std::string& path);
    // Copies a tree breadth first without overwriting existing files; goes on
    // after a failure and reports it in the result.
    static bool copyDirectory(const std::string& source, const std::string& target);

    // Entry names of the kinds the flags ask for, hidden entries only with
    // eListHidden, sorted bytewise, so that no caller depends on the file
    // system's order.
    static std::vector<std::string> listDirectory(const std::string& directory, int flags);
    // Paths relative to the directory, children before their directory; the
    // entries of each folder in bytewise order of their names.
    static std::vector<std::string> listDirectoryRecursively(const std::string& directory,
                                                             int flags);
    // The entry names that end with one of the extensions ("png" or ".png"),
    // once per matching extension. With ignoreCase the ends are compared
    // without regard to ASCII case ("SCAN.JPG" ends with "jpg").
    static std::vector<std::string> listFilesWithExtensions(
        const std::string& directory, const std::vector<std::string>& extensions, bool ignoreCase = false);

    // Images declaring more pixels than this are refused before decoding.
    static constexpr int64_t kMaxImagePixels = int64_t(1) << 26;
    // The largest picture entry of an archive that is read: four bytes for
    // each pixel of the largest picture decoded.
    static constexpr size_t kMaxImageEntryBytes = size_t(kMaxImagePixels) * 4;
    // The cap of a reader that states none: the largest entry a project holds.
    static constexpr size_t kMaxArchiveEntryBytes = size_t(512) << 20;
    // What the pictures of one archive read whole take together: two of the
    // largest, far above the pictures of any real project.
    static constexpr size_t kMaxPictureBudgetBytes = 2 * kMaxImageEntryBytes;
    // The budget of a read of a whole archive: its largest other entry and
    // its pictures.
    static constexpr size_t kMaxArchiveReadBytes = kMaxArchiveEntryBytes + kMaxPictureBudgetBytes;

    // Zip archive routines. Each call opens the archive, does its work and
    // closes it, so a change is on disk when the call returns; a call that
    // fails leaves the archive as it was. Entry names use "/" and are refused
    // (ERROR) when they are absolute or contain a ".." component, as they would
    // land outside the folder they are extracted to.
    // The archive sessions the routines below opened since the program
    // started, for reading and for writing: how tests and benchmarks see how
    // often a piece of work goes to the disk.
    struct ArchiveOpens
    {
        long reads = 0;
        long writes = 0;
    };
    static ArchiveOpens archiveOpens();
    static bool fileExistInArchive(const std::string& archive, const std::string& name);
    // Appends the name of every entry; unsafe names are left out and logged.
    static bool listFilesInArchive(const std::string& archive, std::vector<std::string>& names);
    // Appends the entry's bytes to contents, only when the whole entry was
    // read and its checksum matched. An entry announcing more than maxSize
    // bytes, or inflating past the size it announces, is refused before its
    // bytes are taken, with an ERROR whatever logErrors says: a few bytes of a
    // damaged or hostile archive may announce gigabytes.
    static bool readFileFromArchive(const std::string& archive, const std::string& name,
                                    std::string& contents, bool logErrors,
                                    size_t maxSize = kMaxArchiveEntryBytes);
    // The size the entry announces, without reading it; -1 when the archive
    // does not open or holds no such entry.
    static int64_t archiveEntrySize(const std::string& archive, const std::string& name);
    // The sum of the sizes the entries announce; -1 when the archive does not
    // open.
    static int64_t announcedArchiveBytes(const std::string& archive);
    // One entry of an archive written whole by writeNewArchive.
    struct ArchiveEntry
    {
        std::string name;
        std::string bytes;
        bool compress = true;
    };
    // What a read of a whole archive takes at most. Each entry is held to
    // its cap: the one named for it, else the picture cap for a picture (an
    // entry ending in .png, .jpg, .jpeg, .webp or .bmp), else the general
    // cap. The entries read are held together to the budget, counted on the
    // sizes they announce before any is read (an entry inflating past its
    // announced size is refused as it reads): a few megabytes of archive may
    // announce gigabytes in many entries, each under its own cap.
    struct ArchiveReadLimits
    {
        size_t entryCap = kMaxArchiveEntryBytes;
        size_t pictureCap = kMaxImageEntryBytes;
        std::vector<std::pair<std::string, size_t>> namedCaps;
        size_t budget = kMaxArchiveReadBytes;

        size_t capOf(const std::string& name) const;
    };
    // Appends every entry of the archive but the excluded names, in the
    // archive's order, each read as readFileFromArchive does with its cap of
    // the limits; an entry that does not read whole is left out with one
    // WARNING naming it, and counted in `unread` when given (entries of
    // unsafe names are left out uncounted); one refused for its size also
    // logs the ERROR readFileFromArchive gives. False, with one ERROR and
    // nothing appended, when the archive does not open or its entries but
    // the excluded ones announce more bytes together than the budget.
    static bool readArchiveEntries(const std::string& archive, const std::vector<std::string>& excluded,
                                   const ArchiveReadLimits& limits, std::vector<ArchiveEntry>& entries,
                                   size_t* unread = nullptr);
    // Writes a new archive holding exactly these entries in this order, in
    // one session, replacing any file at the path; nothing of an old archive
    // there is read. On failure the path holds what it held before and
    // `error`, when given, the reason in libzip's words.
    // With a base (another archive, which is left as it is), the new archive
    // also holds every entry of the base not named among the entries that
    // reads whole, as readArchiveEntries takes them with the default limits,
    // and the base is opened once, in the session that writes. When the base
    // begins with the entries' names in their order, each name once, its
    // other entries keep their order and are copied as they are stored, each
    // only read through to check it; otherwise they follow the entries, read
    // into memory, and a base whose other entries announce more than the
    // limits' budget fails the write. A base that does not open as an archive
    // is left out with a WARNING. A base edited in place is written directly
    // at the path, which a failed write removes: the path is then a scratch
    // file that the caller moves into place (replaceFile).
    static bool writeNewArchive(const std::string& archive, const std::vector<ArchiveEntry>& entries,
                                std::string* error = nullptr, const std::string& base = std::string());
    // True when the archive holds no such entry afterwards: an entry that is
    // not there is no failure, logs nothing and leaves the file as it was.
    static bool removeFileFromArchive(const std::string& archive, const std::string& name);
    // Fails when the new name is already taken.
    static bool renameFileInArchive(const std::string& archive, const std::string& name,
                                    const std::string& newName);
    // Adds the entry or replaces the entry of that name, deflated at level 3 or
    // stored; creates the archive when missing. libzip writes the new archive
    // to a temporary file that replaces the old one only once complete.
    static bool addToArchive(const std::string& archive, const std::string& name, const void* data,
                             size_t size, bool compress, bool logErrors);
    static bool addStringToArchive(const std::string& archive, const std::string& name,
                                   const std::string& contents, bool compress, bool logErrors);
    static bool addBytesToArchive(const std::string& archive, const std::string& name,
                                  const std::vector<char>& contents, bool compress,
                                  bool logErrors);
    // Adds every file below the directory under its relative path, deflated,
    // except files whose name is excluded; all or nothing.
    static bool addDirectoryToArchive(const std::string& archive, const std::string& directory,
                                      const std::vector<std::string>& excluded);
    // Makes a project archive: the stored "mimetype" entry first, then the
    // folder's files (except its own "mimetype" files); all or nothing.
    static bool archiveProjectDirectory(const std::string& archive,
                                        const std::string& projectDirectory);

    // Pixel types of the image routines: 8-bit RGB, 8-bit RGBA, any other value
    // one 8-bit alpha channel.
    enum
    {
        ePixelTypeRgb = 0,
        ePixelTypeRgba = 1,
    };
    // Decodes data, or when data is empty the image file at the path (first
    // resolved by the resource locator, then as given), to RGB888 or RGBA8888
    // rows, bottom row first, each of the image's bytes per line (a multiple of
    // 4). The block belongs to the caller (delete[]); null on failure, logged.
    static unsigned char* loadImage(const std::string& path, const std::string& data, int& width,
                                    int& height, bool& hasAlpha);
    // Scales the pixels to the target size (smooth, aspect ratio ignored),
    // converts them to the pixel type and encodes them in the format ("png",
    // "jpg", ...) with the quality (0 to 100). The caller's pixels are not changed.
    static bool encodeImage(const unsigned char* pixels, int width, int height, int bytesPerLine,
                            const std::string& format, std::vector<char>& bytes,
                            int targetWidth, int targetHeight, int pixelType, bool bleed,
                            int quality);
    // encodeImage in the format named by the path's extension, then writeBytes.
    static bool saveImageToFile(const unsigned char* pixels, int width, int height,
                                int bytesPerLine, const std::string& path, int targetWidth,
                                int targetHeight, int pixelType, bool bleed, int quality);
    // Gives the fully transparent pixels of tightly packed RGBA rows the
    // colour of their visible surroundings, so that texture filtering does not
    // pull in the colour of invisible pixels. Alpha bytes are left as they are.
    static void bleedTransparentPixels(unsigned char* pixels, int width, int height);

    // Base64 of RFC 4648 with "=" padding and no line breaks.
    static std::string base64Encode(const void* data, size_t length);
    static bool base64EncodeFile(const std::string& sourcePath, const std::string& targetPath);
    // The MD5 digest of the whole file as 32 lower-case hexadecimal digits;
    // empty when the file cannot be read.
    static std::string fileMd5Hex(const std::string& path);
};
} // namespace platform
