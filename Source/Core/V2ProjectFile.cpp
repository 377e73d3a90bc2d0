/*
 * Loads a length-prefixed protobuf message from disk into a project. The file size is measured
 * first, so that the stored length can be compared with the bytes really present before a buffer
 * of that length is made. The payload is then read whole and parsed from memory. Each failing step
 * logs its own message and returns false.
 */
#include "Core/V2ProjectFile.h"

#include "Core/projectV2.pb.h"
#include "Utilities/Log.h"

#include <cstdint>
#include <fstream>

namespace core
{
bool readV2ProjectFile(const std::string& path, archi_pb::Project& project)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project \"%s\", open error.", path.c_str());
        return false;
    }
    if (!file.seekg(0, std::ios::end))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project \"%s\", seek error.", path.c_str());
        return false;
    }
    const std::streamoff fileSize = file.tellg();
    unsigned char countBytes[4];
    // tellg gives -1 on failure, hence the sign check. A file shorter than four bytes fails in the
    // read.
    if (fileSize < 0 || !file.seekg(0, std::ios::beg) ||
        !file.read(reinterpret_cast<char*>(countBytes), sizeof(countBytes)))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project \"%s\", read error.", path.c_str());
        return false;
    }
    // Assembled byte by byte, so the result does not depend on the machine's byte order: 10 27 00
    // 00 in hex gives 10000, and four FF bytes give -1.
    const auto count = static_cast<int32_t>(uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 |
                                            uint32_t(countBytes[2]) << 16 | uint32_t(countBytes[3]) << 24);

    // The count comes from the file: a negative or oversized one would otherwise
    // be taken as an allocation size, and an empty message can never be a valid
    // project (its two cameras are required).
    const std::streamoff available = fileSize - static_cast<std::streamoff>(sizeof(countBytes));
    // In a file of 104 bytes 100 are available, so a count of 100 passes and 101 is refused.
    if (count <= 0 || count > available)
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__,
                       "Can't parse project \"%s\", invalid length %d for %lld bytes of data.", path.c_str(), count,
                       static_cast<long long>(available));
        return false;
    }

    std::string bytes(static_cast<size_t>(count), '\0');
    if (!file.read(&bytes[0], count))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project \"%s\", read(%d) error.", path.c_str(),
                       count);
        return false;
    }
    project.Clear();
    if (!project.ParseFromString(bytes))
    {
        utilities::log(eLogLevelError, __FILE__, __LINE__, "Can't parse project \"%s\", ParseFromString error.",
                       path.c_str());
        return false;
    }
    return true;
}
} // namespace core
