/*
 * Serves one file entry of a mounted package as if it were a file of its own. open looks the path
 * up in the process-wide PackageManager, copies the entry and opens a private stream on the
 * package file. After that positions are relative to the entry: seek only records mPosition, and
 * read adds the entry's offset and moves the stream. A closed reader reports size and position 0
 * and counts as at its end.
 */
#include "Platform/PackageFile.h"

#include <algorithm>

namespace platform
{
PackageFile::~PackageFile()
{
    close();
}

bool PackageFile::open(const std::string& path, bool binary)
{
    close();
    PackageManager* manager = PackageManager::instance();
    if (!manager)
        return false;

    const PackageHeader* header = nullptr;
    const PackageEntry* entry = nullptr;
    if (!manager->findEntry(path, &header, &entry))
    {
        manager->setLastError(PackageManager::ePackageErrorPackageNotFound);
        return false;
    }
    // Only file entries have contents; directories and unknown types are refused.
    if (!entry || entry->mType != 0)
    {
        manager->setLastError(PackageManager::ePackageErrorFileNotFound);
        return false;
    }
    const std::ios::openmode mode = binary ? std::ios::in | std::ios::binary : std::ios::in;
    mStream.open(header->mPath, mode);
    if (!mStream.is_open())
    {
        manager->setLastError(PackageManager::ePackageErrorFileNotFound);
        return false;
    }
    mPosition = 0;
    // A copy, so later reads need neither the manager nor its index.
    mEntry = *entry;
    return true;
}

void PackageFile::close()
{
    if (mStream.is_open())
        mStream.close();
    mStream.clear();
    mPosition = 0;
}

bool PackageFile::isOpen() const
{
    return mStream.is_open();
}

int64_t PackageFile::read(char* buffer, int64_t maxLength)
{
    if (!isOpen() || maxLength <= 0)
        return 0;
    // Stops at the end of the entry, where other contents may follow: size 10, position 7 and
    // maxLength 8 give 3.
    const int64_t count = std::min(maxLength, mEntry.mSize - mPosition);
    if (count <= 0)
        return 0;
    // An earlier read that hit the end of the file leaves the stream failed, and seekg would then
    // do nothing.
    mStream.clear();
    mStream.seekg(mEntry.mOffset + mPosition, std::ios::beg);
    mStream.read(buffer, count);
    const int64_t delivered = mStream.gcount();
    mPosition += delivered;
    return delivered;
}

bool PackageFile::readAll(std::string& contents)
{
    contents.clear();
    if (!isOpen())
        return false;
    contents.resize(static_cast<size_t>(mEntry.mSize));
    mPosition = 0;
    // An empty entry reads 0 bytes and still succeeds, since 0 equals its size.
    const int64_t count = read(&contents[0], mEntry.mSize);
    return count == mEntry.mSize;
}

bool PackageFile::readAll(std::vector<char>& contents)
{
    contents.clear();
    if (!isOpen())
        return false;
    contents.resize(static_cast<size_t>(mEntry.mSize));
    mPosition = 0;
    const int64_t count = read(contents.data(), mEntry.mSize);
    return count == mEntry.mSize;
}

bool PackageFile::seek(int64_t position)
{
    if (!isOpen() || position < 0 || position > mEntry.mSize)
        return false;
    mPosition = position;
    return true;
}

int64_t PackageFile::pos() const
{
    return isOpen() ? mPosition : 0;
}

int64_t PackageFile::size() const
{
    return isOpen() ? mEntry.mSize : 0;
}

bool PackageFile::atEnd() const
{
    return !isOpen() || mPosition >= mEntry.mSize;
}
} // namespace platform
