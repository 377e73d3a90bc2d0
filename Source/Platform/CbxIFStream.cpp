/*
 * Connects the standard stream interface to a Qt file. The stream owns a buffer object, which owns
 * the file; single-character reads go through a small get area, while block reads and writes reach
 * the file directly. Since the file has one position for both directions and runs ahead of the
 * reader by the unread buffered bytes, writes and seeks first correct for those bytes and empty
 * the get area.
 */
#include "Platform/CbxIFStream.h"

#include "Platform/Logger.h"

#include <QFile>

#include <algorithm>

namespace
{
QIODevice::OpenMode qtOpenMode(std::ios_base::openmode mode)
{
    QIODevice::OpenMode flags = QIODevice::NotOpen;
    // Append wins when both app and trunc are given.
    if (mode & std::ios_base::app)
        flags |= QIODevice::Append;
    else if (mode & std::ios_base::trunc)
        flags |= QIODevice::Truncate;
    // Text mode lets Qt translate line endings, so binary has to be requested to get the bytes
    // unchanged.
    if (!(mode & std::ios_base::binary))
        flags |= QIODevice::Text;
    const bool in = (mode & std::ios_base::in) != 0;
    const bool out = (mode & std::ios_base::out) != 0;
    if (in && out)
        flags |= QIODevice::ReadWrite;
    else if (in)
        flags |= QIODevice::ReadOnly;
    else if (out)
        flags |= QIODevice::WriteOnly;
    // A mode without in or out (binary alone, for example) reads.
    if (!(flags & QIODevice::ReadWrite))
        flags |= QIODevice::ReadOnly;
    return flags;
}
} // namespace

CbxFStreamBuf::CbxFStreamBuf(const std::string& path, std::ios_base::openmode mode)
    : mFile(new QFile(QString::fromStdString(path)))
{
    // An existing file is deleted first, not just emptied. If that fails it is only logged, and
    // the open below is still tried.
    if ((mode & std::ios_base::out) && (mode & std::ios_base::trunc) && mFile->exists()
        && !mFile->remove())
        Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__,
                    "CbxIFStreamBuf:CbxIFStreamBuf: Can't remove file for truncating \"%s\"",
                    path.c_str());
    if (!mFile->open(qtOpenMode(mode)))
        Logger::log(Logger::instance(), eLogLevelInfo, __FILE__, __LINE__,
                    "CbxIFStreamBuf:CbxIFStreamBuf: Can't open file \"%s\"", path.c_str());
    else if (mode & std::ios_base::ate)
        mFile->seek(mFile->size());
    // An empty get area makes the first read call underflow.
    setg(mBuffer, mBuffer, mBuffer);
}

// Defined here because the header only forward-declares QFile, and unique_ptr needs the complete
// type to delete it.
CbxFStreamBuf::~CbxFStreamBuf() = default;

bool CbxFStreamBuf::isOpen() const
{
    return mFile->isOpen();
}

std::streamsize CbxFStreamBuf::readFile(char* data, std::streamsize count)
{
    // A file that is not open reads as empty and is not recorded as a read error.
    if (!mFile->isOpen() || count <= 0)
        return 0;
    const qint64 got = mFile->read(data, count);
    if (got >= 0)
        return got;
    // The standard contract has no negative counts: the failure is the stream's bad state.
    mReadError = true;
    // setstate throws if the stream has exceptions enabled for badbit; the flag is set before it,
    // so the failure is recorded either way.
    if (mStream)
        mStream->setstate(std::ios_base::badbit);
    return -1;
}

CbxFStreamBuf::int_type CbxFStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::streamsize got = readFile(mBuffer, kBufferSize);
    if (got <= 0)
    {
        // End and error look alike to the caller; hasReadError tells them apart.
        setg(mBuffer, mBuffer, mBuffer);
        return traits_type::eof();
    }
    setg(mBuffer, mBuffer, mBuffer + got);
    return traits_type::to_int_type(mBuffer[0]);
}

std::streamsize CbxFStreamBuf::xsgetn(char* data, std::streamsize count)
{
    // Bytes already taken from the file into the get area come first, so that
    // mixing single-character and block reads keeps the file's order.
    std::streamsize done = std::min<std::streamsize>(count, egptr() - gptr());
    if (done > 0)
    {
        traits_type::copy(data, gptr(), static_cast<size_t>(done));
        gbump(static_cast<int>(done));
    }
    while (done < count)
    {
        const std::streamsize got = readFile(data + done, count - done);
        if (got <= 0)
            break;
        done += got;
    }
    // Less than count when the file ended or a read failed; the bytes obtained before that are
    // still delivered.
    return done;
}

bool CbxFStreamBuf::dropGetArea()
{
    const std::streamsize buffered = egptr() - gptr();
    setg(mBuffer, mBuffer, mBuffer);
    // For a binary file at position 1024 with 1000 bytes unread, this seeks back to 24, where the
    // reader stands.
    return buffered == 0 || mFile->seek(mFile->pos() - buffered);
}

std::streamsize CbxFStreamBuf::xsputn(const char* data, std::streamsize count)
{
    // The get area goes first, or the data would land after the bytes read ahead. Returning 0
    // makes the stream's write report failure.
    if (!mFile->isOpen() || !dropGetArea())
        return 0;
    const qint64 written = mFile->write(data, count);
    return written < 0 ? 0 : written;
}

CbxFStreamBuf::pos_type CbxFStreamBuf::seekTo(off_type target)
{
    if (!mFile->isOpen() || target < 0)
        return pos_type(off_type(-1));
    // The buffered bytes belong to the old position. They are dropped even if the seek then fails,
    // but a negative target is refused before they are touched.
    setg(mBuffer, mBuffer, mBuffer);
    if (!mFile->seek(target))
        return pos_type(off_type(-1));
    return pos_type(mFile->pos());
}

CbxFStreamBuf::pos_type CbxFStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                               std::ios_base::openmode)
{
    // Input and output share the file's one position.
    switch (direction)
    {
    case std::ios_base::beg:
        return seekTo(offset);
    case std::ios_base::cur:
        // The reader's position is the file's less the unread bytes: 1024 - 1000 + 0 gives 24.
        // tellg comes through here as well, so it also empties the get area.
        return seekTo(mFile->pos() - (egptr() - gptr()) + offset);
    case std::ios_base::end:
        return seekTo(mFile->size() + offset);
    default:
        return pos_type(off_type(-1));
    }
}

CbxFStreamBuf::pos_type CbxFStreamBuf::seekpos(pos_type position, std::ios_base::openmode)
{
    return seekTo(off_type(position));
}

CbxIFStream::CbxIFStream(const std::string& path, std::ios_base::openmode mode)
    : std::basic_iostream<char>(nullptr), mBuffer(new CbxFStreamBuf(path, mode))
{
    mBuffer->setStream(this);
    // The base class starts with a null buffer, as mBuffer is constructed after it, and is
    // therefore in the bad state; rdbuf clears that. The state is good even if the file did not
    // open, so callers have to ask isOpen.
    rdbuf(mBuffer.get());
}

CbxIFStream::~CbxIFStream()
{
    // Detach before the buffer goes, as the base class still refers to it.
    rdbuf(nullptr);
}

bool CbxIFStream::isOpen() const
{
    return mBuffer->isOpen();
}
