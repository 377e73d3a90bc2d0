/*
 * Reads, seeks and writes through CbxIFStream and compares the outcome with bytes known
 * beforehand: on plain files, a missing file, a file whose reads fail, and entries of a mounted
 * package. Tests make their own temporary folder or package where they need one and share nothing
 * beyond the open mode kInBinary. RecordingBuffer sits between a std::istream and CbxFStreamBuf to
 * make the refill sizes visible.
 */
#include "Platform/CbxIFStream.h"

#include "MountedPackage.h"
#include "PlatformTestSupport.h"

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using packagetest::fileRecord;
using packagetest::MountedPackage;
using packagetest::patternBytes;
using testsupport::LogCapture;
using testsupport::TemporaryFolder;

namespace
{
const auto kInBinary = std::ios_base::in | std::ios_base::binary;

// Records how many bytes each refill of the get area brought.
class RecordingBuffer : public CbxFStreamBuf
{
public:
    using CbxFStreamBuf::CbxFStreamBuf;
    // One size per successful refill, in order; reaching the end of the file adds nothing.
    std::vector<long> refills;

protected:
    // Leaves the refill to the base class, then measures the get area it set up: eback() to
    // egptr() is the whole area, so the size equals the fresh bytes as long as none are kept for
    // putting back.
    int_type underflow() override
    {
        const int_type result = CbxFStreamBuf::underflow();
        if (!traits_type::eq_int_type(result, traits_type::eof()))
            refills.push_back(static_cast<long>(egptr() - eback()));
        return result;
    }
};

} // namespace

TEST(CbxIFStream, SingleCharacterReadsRefillInChunksOf1024Bytes)
{
    TemporaryFolder folder;
    const std::string bytes = patternBytes(3000);
    testsupport::writeText(folder / "data.bin", bytes);

    RecordingBuffer buffer(folder / "data.bin", kInBinary);
    std::istream in(&buffer);
    std::string read;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get())
        read += static_cast<char>(c);
    EXPECT_EQ(read, bytes);
    // 3000 bytes make two full refills and a rest of 3000 - 2 * 1024 = 952; the last call meets
    // the end of the file and records nothing.
    EXPECT_EQ(buffer.refills, (std::vector<long>{1024, 1024, 952}));
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.bad());
}

TEST(CbxIFStream, SeeksFromEveryDirection)
{
    TemporaryFolder folder;
    const std::string bytes = patternBytes(3000);
    testsupport::writeText(folder / "data.bin", bytes);
    CbxIFStream in(folder / "data.bin", kInBinary);
    ASSERT_TRUE(in.isOpen());

    // The cases run in order on one stream: those relative to the current position build on the
    // one before, 10 + 5 = 15 and then 15 - 15 = 0.
    const struct
    {
        std::streamoff offset;
        std::ios_base::seekdir direction;
        std::streamoff expected;
    } cases[] = {{0, std::ios_base::end, 3000},  {-4, std::ios_base::end, 2996},
                 {10, std::ios_base::beg, 10},   {5, std::ios_base::cur, 15},
                 {-15, std::ios_base::cur, 0},   {-1, std::ios_base::beg, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // tellg() gives -1 on a failed stream, so a failure left standing would spoil the cases
        // after it.
        in.clear();
        in.seekg(c.offset, c.direction);
        EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), c.expected);
        EXPECT_EQ(in.fail(), c.expected < 0);
    }
    // The last case, a seek to before the start, left the stream failed.
    in.clear();
    in.seekg(-4, std::ios_base::end);
    char tail[4];
    ASSERT_TRUE(in.read(tail, 4));
    EXPECT_EQ(std::string(tail, 4), bytes.substr(2996));

    // At-end opening starts at the size.
    CbxIFStream atEnd(folder / "data.bin", kInBinary | std::ios_base::ate);
    EXPECT_EQ(static_cast<std::streamoff>(atEnd.tellg()), 3000);
}

TEST(CbxIFStream, MixedSingleCharacterAndBlockReadsKeepTheFileOrder)
{
    TemporaryFolder folder;
    const std::string bytes = patternBytes(3000);
    testsupport::writeText(folder / "data.bin", bytes);
    CbxIFStream in(folder / "data.bin", kInBinary);

    const int first = in.get();
    EXPECT_EQ(static_cast<char>(first), bytes[0]);
    // One byte was handed out though the buffer has read ahead, so the position must leave out the
    // bytes still waiting in it.
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 1);
    std::string block(2000, '\0');
    // With refills of 1024 bytes, 1023 are still buffered after the first get(): the block must
    // begin with those and take the other 977 from the file.
    ASSERT_TRUE(in.read(&block[0], 2000));
    EXPECT_EQ(block, bytes.substr(1, 2000));
    EXPECT_EQ(in.get(), static_cast<unsigned char>(bytes[2001]));
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 2002);
}

TEST(CbxIFStream, AMissingFileLogsOnceAndFailsTheFirstRead)
{
    TemporaryFolder folder;
    LogCapture log;
    const std::string path = folder / "missing.bin";
    CbxIFStream in(path, kInBinary);
    EXPECT_FALSE(in.isOpen());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eLogLevelInfo);
    EXPECT_EQ(log.lines()[0].text, "CbxIFStreamBuf:CbxIFStreamBuf: Can't open file \"" + path + "\"");

    char bytes[8];
    in.read(bytes, 8);
    EXPECT_EQ(in.gcount(), 0);
    EXPECT_TRUE(in.fail());
    EXPECT_FALSE(in.bad());
}

TEST(CbxIFStream, AReadErrorIsTheStreamsBadState)
{
    // Reading the process's own memory at address 0 fails with an I/O error.
    for (bool singleCharacters : {true, false})
    {
        SCOPED_TRACE(singleCharacters);
        CbxIFStream in("/proc/self/mem", kInBinary);
        ASSERT_TRUE(in.isOpen());
        if (singleCharacters)
        {
            // A read error also comes back as end of file here, so bad() is what tells the two
            // apart.
            EXPECT_EQ(in.get(), std::char_traits<char>::eof());
        }
        else
        {
            char bytes[16];
            in.read(bytes, sizeof bytes);
            EXPECT_EQ(in.gcount(), 0);
        }
        EXPECT_TRUE(in.bad());
    }
}

TEST(CbxIFStream, WritesReachTheFile)
{
    TemporaryFolder folder;
    const std::string path = folder / "out.bin";
    // Longer than what is written next, so bytes left over from a missing truncation would show.
    testsupport::writeText(path, "previous contents that are longer");
    {
        CbxIFStream out(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
        ASSERT_TRUE(out.isOpen());
        out.write("new", 3);
        EXPECT_TRUE(out.good());
    }
    EXPECT_EQ(testsupport::readText(path), "new");
    {
        CbxIFStream out(path, std::ios_base::out | std::ios_base::app | std::ios_base::binary);
        out.write(" tail", 5);
    }
    EXPECT_EQ(testsupport::readText(path), "new tail");
}

TEST(CbxIFStream, AProtocolBufferMessageParsesFromAPackageEntry)
{
    google::protobuf::FileDescriptorProto message;
    // Protobuf's own description of descriptor.proto serves as a large enough message, with no
    // test data to supply.
    google::protobuf::FileDescriptorProto::descriptor()->file()->CopyTo(&message);
    const std::string serialised = message.SerializeAsString();
    ASSERT_GT(serialised.size(), 3000u); // several refills and block reads

    MountedPackage package({fileRecord("messages/descriptor.bin", serialised),
                            fileRecord("models/data.bin", patternBytes(3000))});
    CbxIFStream in("/resources.obb/messages/descriptor.bin", kInBinary);
    ASSERT_TRUE(in.isOpen());
    google::protobuf::FileDescriptorProto parsed;
    ASSERT_TRUE(parsed.ParseFromIstream(&in));
    EXPECT_EQ(parsed.SerializeAsString(), serialised);

    // Block reads of two sizes then the rest, as the model loader reads.
    CbxIFStream model("/resources.obb/models/data.bin", kInBinary);
    char sizes[8];
    std::string rest(2992, '\0');
    ASSERT_TRUE(model.read(sizes, 8));
    ASSERT_TRUE(model.read(&rest[0], 2992));
    EXPECT_EQ(std::string(sizes, 8) + rest, patternBytes(3000));
}
