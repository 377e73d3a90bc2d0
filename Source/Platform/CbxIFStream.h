#pragma once

#include <ios>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

class QFile;

// Stream buffer that reads and writes through a Qt file, so every path Qt can
// open works, the resource package's paths included. Reads fill a get area of
// 1024 bytes; block reads first hand out what the get area still holds and then
// read the file directly. Writes go straight to the file (single characters
// are refused). A read error puts the attached stream in the bad state.
class CbxFStreamBuf : public std::basic_streambuf<char>
{
public:
    static constexpr int kBufferSize = 1024;

    // Opens path (UTF-8) with the standard open mode mapped to Qt's flags. The
    // object is created even when the file cannot be opened (see isOpen).
    CbxFStreamBuf(const std::string& path, std::ios_base::openmode mode);
    ~CbxFStreamBuf() override;

    CbxFStreamBuf(const CbxFStreamBuf&) = delete;
    CbxFStreamBuf& operator=(const CbxFStreamBuf&) = delete;

    bool isOpen() const;
    // True once a read of the file has failed.
    bool hasReadError() const { return mReadError; }
    // The stream whose state reports read errors; may be null.
    void setStream(std::ios* stream) { mStream = stream; }

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* data, std::streamsize count) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Reads straight from the file: the count read, 0 at the end, -1 on error
    // (recorded and reported to the stream).
    std::streamsize readFile(char* data, std::streamsize count);
    // Moves the file to the logical position and forgets the buffered bytes.
    bool dropGetArea();
    pos_type seekTo(off_type target);

    char mBuffer[kBufferSize];
    std::unique_ptr<QFile> mFile;
    std::ios* mStream = nullptr;
    bool mReadError = false;
};

// Input/output stream over a CbxFStreamBuf; used where a standard stream parser
// must read a file that may lie inside the resource package.
class CbxIFStream : public std::basic_iostream<char>
{
public:
    CbxIFStream(const std::string& path, std::ios_base::openmode mode);
    ~CbxIFStream() override;

    CbxIFStream(const CbxIFStream&) = delete;
    CbxIFStream& operator=(const CbxIFStream&) = delete;

    bool isOpen() const;

private:
    std::unique_ptr<CbxFStreamBuf> mBuffer;
};
