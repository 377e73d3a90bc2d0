/*
 * Feeds libzip an archive from one open descriptor and takes the rewritten archive through
 * another. libzip sends each request as a command to callback, which passes it to run, and run
 * picks the method that serves it. The base is opened on construction and read at an offset kept
 * in the object; the output exists only between begin-write and commit or rollback. Failures are
 * stored in one error object, which libzip fetches with a separate command.
 */
#include "Platform/ArchiveRewriteSource.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// The state of one source, freed by libzip through ZIP_SOURCE_FREE.
class ArchiveRewrite
{
public:
    ArchiveRewrite(const std::string& base, std::string target) : mTarget(std::move(target))
    {
        zip_error_init(&mError);
        // A failed open does not stop construction: the errno is kept and reported later, when
        // libzip asks for the stat, an open or a read.
        mBase = ::open(base.c_str(), O_RDONLY | O_CLOEXEC);
        mBaseErrno = mBase < 0 ? errno : 0;
        struct stat status;
        if (mBase >= 0 && ::fstat(mBase, &status) == 0)
        {
            mBaseSize = static_cast<zip_uint64_t>(status.st_size);
            mBaseTime = status.st_mtime;
            // Device and inode together identify the file itself, whatever path leads to it;
            // beginWrite compares them with the target's.
            mBaseDevice = status.st_dev;
            mBaseInode = status.st_ino;
        }
        else if (mBase >= 0)
        {
            // Saved before the close, which may overwrite errno. Without its size the base cannot
            // be served, so it then counts as not opened.
            mBaseErrno = errno;
            ::close(mBase);
            mBase = -1;
        }
    }
    ~ArchiveRewrite()
    {
        if (mBase >= 0)
            ::close(mBase);
        // An output still open here was never committed, so it is removed as in a rollback.
        if (mOut >= 0)
            abandonTarget();
        zip_error_fini(&mError);
    }
    ArchiveRewrite(const ArchiveRewrite&) = delete;
    ArchiveRewrite& operator=(const ArchiveRewrite&) = delete;

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<ArchiveRewrite*>(state)->run(data, length, command);
    }

private:
    // Stores the error for a later ZIP_SOURCE_ERROR and returns -1, libzip's failure value, so
    // that callers can report and leave in one statement.
    zip_int64_t fail(int zipError, int systemError)
    {
        zip_error_set(&mError, zipError, systemError);
        return -1;
    }

    // The stat of a missing base is the error zip_open_from_source takes for
    // "no such archive yet".
    zip_int64_t stat(void* data, zip_uint64_t length)
    {
        if (mBase < 0)
            return mBaseErrno == ENOENT ? fail(ZIP_ER_READ, ENOENT) : fail(ZIP_ER_OPEN, mBaseErrno);
        if (length < sizeof(zip_stat_t))
            return fail(ZIP_ER_INVAL, 0);
        zip_stat_t* status = static_cast<zip_stat_t*>(data);
        zip_stat_init(status);
        status->size = mBaseSize;
        status->mtime = mBaseTime;
        // Only the fields flagged here count as filled in; zip_stat_init has cleared the others.
        status->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }

    zip_int64_t read(void* data, zip_uint64_t length)
    {
        if (mBase < 0)
            return fail(ZIP_ER_READ, mBaseErrno);
        // Clamps the request to what is left of the size taken at opening. With a base of 100
        // bytes, offset 90 and length 64 this gives 10; at offset 100 it gives 0, the end. The
        // inner min keeps the unsigned subtraction from wrapping.
        const zip_uint64_t wanted = std::min(length, mBaseSize - std::min(mOffset, mBaseSize));
        ssize_t got = -1;
        // pread leaves the descriptor's own position alone, so mOffset is the only read position.
        // A call interrupted by a signal is repeated.
        do
            got = ::pread(mBase, data, static_cast<size_t>(wanted), static_cast<off_t>(mOffset));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return fail(ZIP_ER_READ, errno);
        mOffset += static_cast<zip_uint64_t>(got);
        return got;
    }

    // The target is never the base: emptying it would destroy what libzip
    // is about to copy from.
    zip_int64_t beginWrite()
    {
        struct stat status;
        // This has to come before the open below, whose O_TRUNC empties the file at once. stat
        // follows symbolic links, so a link to the base is recognised too, as is a hard link.
        if (mBase >= 0 && ::stat(mTarget.c_str(), &status) == 0 && status.st_dev == mBaseDevice &&
            status.st_ino == mBaseInode)
            return fail(ZIP_ER_INVAL, 0);
        mOut = ::open(mTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return mOut < 0 ? fail(ZIP_ER_TMPOPEN, errno) : 0;
    }

    zip_int64_t write(const void* data, zip_uint64_t length)
    {
        const char* bytes = static_cast<const char*>(data);
        zip_uint64_t done = 0;
        // One call may take only part of the data: if 60 of 100 bytes go out, the next round
        // starts at byte 60 with 40 left.
        while (done < length)
        {
            const ssize_t put = ::write(mOut, bytes + done, static_cast<size_t>(length - done));
            if (put < 0 && errno == EINTR)
                continue;
            // A result of zero sets no errno, so it is reported as a full disk instead of being
            // retried forever.
            if (put <= 0)
                return fail(ZIP_ER_WRITE, put < 0 ? errno : ENOSPC);
            done += static_cast<zip_uint64_t>(put);
        }
        return static_cast<zip_int64_t>(done);
    }

    zip_int64_t seekWrite(void* data, zip_uint64_t length)
    {
        // Yields null and fills mError when the data block is too small for the arguments, which
        // is why no fail call is needed below.
        const zip_source_args_seek_t* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &mError);
        if (!args)
            return -1;
        return ::lseek(mOut, static_cast<off_t>(args->offset), args->whence) < 0 ? fail(ZIP_ER_SEEK, errno) : 0;
    }

    // A close can report a write the system deferred: the archive is only
    // complete once it succeeded.
    zip_int64_t commitWrite()
    {
        const int out = mOut;
        // Cleared before the close, whatever its result, so that the destructor does not close the
        // same descriptor number a second time.
        mOut = -1;
        if (::close(out) == 0)
            return 0;
        // Kept because unlink may change errno before the error is stored.
        const int closeErrno = errno;
        ::unlink(mTarget.c_str());
        return fail(ZIP_ER_WRITE, closeErrno);
    }

    void abandonTarget()
    {
        ::close(mOut);
        mOut = -1;
        ::unlink(mTarget.c_str());
    }

    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command)
        {
        case ZIP_SOURCE_SUPPORTS:
            // libzip decides from this set what the source can do, so it has to agree with the
            // cases below. The -1 ends the argument list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                                  ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
                                                  ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
                                                  ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
        case ZIP_SOURCE_STAT:
            return stat(data, length);
        case ZIP_SOURCE_OPEN:
            // Each opening starts again at the first byte, as libzip may open and close the source
            // several times.
            mOffset = 0;
            return mBase < 0 ? fail(ZIP_ER_OPEN, mBaseErrno) : 0;
        case ZIP_SOURCE_READ:
            return read(data, length);
        case ZIP_SOURCE_CLOSE:
            // The descriptor stays open until the object is destroyed, so a later opening still
            // reads the same file.
            return 0;
        case ZIP_SOURCE_SEEK:
        {
            // Works out the new position from the current one and the base size; a result outside
            // the base gives -1 with mError already set.
            const zip_int64_t offset = zip_source_seek_compute_offset(mOffset, mBaseSize, data, length, &mError);
            if (offset < 0)
                return -1;
            mOffset = static_cast<zip_uint64_t>(offset);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(mOffset);
        case ZIP_SOURCE_BEGIN_WRITE:
            return beginWrite();
        case ZIP_SOURCE_WRITE:
            return write(data, length);
        case ZIP_SOURCE_SEEK_WRITE:
            return seekWrite(data, length);
        case ZIP_SOURCE_TELL_WRITE:
        {
            const off_t at = ::lseek(mOut, 0, SEEK_CUR);
            return at < 0 ? fail(ZIP_ER_TELL, errno) : static_cast<zip_int64_t>(at);
        }
        case ZIP_SOURCE_COMMIT_WRITE:
            return commitWrite();
        case ZIP_SOURCE_ROLLBACK_WRITE:
            abandonTarget();
            return 0;
        // Asked when no entry is left: the result is no archive at all.
        case ZIP_SOURCE_REMOVE:
            // A target that does not exist is already the wanted result, so ENOENT counts as
            // success.
            return ::unlink(mTarget.c_str()) == 0 || errno == ENOENT ? 0 : fail(ZIP_ER_REMOVE, errno);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&mError, data, length);
        case ZIP_SOURCE_FREE:
            // The object must come from new, and nothing may touch it after this line.
            delete this;
            return 0;
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    std::string mTarget;
    int mBase = -1;
    // The errno of the failed open or fstat; 0 while the base is usable.
    int mBaseErrno = 0;
    zip_uint64_t mBaseSize = 0;
    time_t mBaseTime = 0;
    dev_t mBaseDevice = 0;
    ino_t mBaseInode = 0;
    zip_uint64_t mOffset = 0;
    // Output descriptor, -1 whenever no write is in progress.
    int mOut = -1;
    zip_error_t mError;
};
} // namespace

zip_source* createArchiveRewriteSource(const std::string& base, const std::string& target, zip_error* error)
{
    ArchiveRewrite* state = new ArchiveRewrite(base, target);
    zip_source_t* source = zip_source_function_create(&ArchiveRewrite::callback, state, error);
    // Without a source libzip will never send ZIP_SOURCE_FREE, so the state is still owned here.
    if (!source)
        delete state;
    return source;
}
} // namespace platform
