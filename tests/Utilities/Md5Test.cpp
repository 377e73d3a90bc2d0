/*
 * Checks an incremental MD5 against known digests, at the padding boundaries, with input split in
 * different ways, and for what finalising leaves in the context. A digest takes one init, a run of
 * updates and one final, which writes 16 bytes. Most comparisons use lowercase hex text, so a
 * failure prints readable digests.
 */
#include "Utilities/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string toHex(const uint8_t digest[16])
{
    std::string hex;
    // Two hex digits and the null that snprintf appends.
    char pair[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string digestOf(const std::string& message)
{
    utilities::Md5Context context;
    utilities::md5Init(context);
    utilities::md5Update(context, message.data(), static_cast<uint32_t>(message.size()));
    uint8_t digest[16];
    utilities::md5Final(digest, context);
    return toHex(digest);
}
} // namespace

TEST(Md5, ReproducesTheRfc1321TestSuite)
{
    struct Case
    {
        const char* message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestOf(c.message), c.digest) << '"' << c.message << '"';
}

TEST(Md5, PaddingBoundariesAroundOneBlock)
{
    // Lengths where the padding fits the last block or needs another one (digests from md5sum).
    struct Case
    {
        size_t length;
        const char* digest;
    };
    // Padding adds at least one byte and then an 8-byte length. So 55 bytes fill a 64-byte block
    // exactly (55 + 1 + 8), while 56 spill into a second one; 64 leave no partial block and 65
    // leave a single byte over.
    const Case cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},
        {65, "c743a45e0d2e6a95cb859adae0248435"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestOf(std::string(c.length, 'a')), c.digest) << c.length << " bytes";
}

TEST(Md5, PiecewiseFeedingGivesTheSameDigest)
{
    std::vector<uint8_t> bytes(1000);
    // The values repeat only every 256 bytes, so neighbouring 64-byte blocks differ and hashing
    // from a wrong offset changes the digest.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);

    utilities::Md5Context whole;
    utilities::md5Init(whole);
    utilities::md5Update(whole, bytes.data(), 1000);
    uint8_t wholeDigest[16];
    utilities::md5Final(wholeDigest, whole);

    utilities::Md5Context single;
    utilities::md5Init(single);
    for (uint8_t byte : bytes)
        utilities::md5Update(single, &byte, 1);
    uint8_t singleDigest[16];
    utilities::md5Final(singleDigest, single);

    // Uneven pieces that straddle block boundaries, empty updates included.
    utilities::Md5Context pieces;
    utilities::md5Init(pieces);
    size_t done = 0;
    // 63 and 1 complete the first block exactly; 130 then brings the total to 194, three blocks
    // and 2 bytes over, so the following 64 start inside a block.
    for (uint32_t piece : {0u, 63u, 1u, 0u, 130u, 64u, 500u, 242u})
    {
        utilities::md5Update(pieces, bytes.data() + done, piece);
        done += piece;
    }
    ASSERT_EQ(done, bytes.size());
    uint8_t piecesDigest[16];
    utilities::md5Final(piecesDigest, pieces);

    EXPECT_EQ(toHex(singleDigest), toHex(wholeDigest));
    EXPECT_EQ(toHex(piecesDigest), toHex(wholeDigest));
    // A fixed digest also catches a mistake that all three ways of feeding share.
    EXPECT_EQ(toHex(wholeDigest), "10046f077f2082ac19676b8079f1cb1a");
}

TEST(Md5, FinalLeavesOnlyZeroBytesInTheContext)
{
    utilities::Md5Context context;
    utilities::md5Init(context);
    // 29 bytes are less than one block, so they wait in the context until the final call.
    utilities::md5Update(context, "some bytes kept in the buffer", 29);
    uint8_t digest[16];
    utilities::md5Final(digest, context);

    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&context);
    for (size_t i = 0; i < sizeof(context); ++i)
        ASSERT_EQ(raw[i], 0) << "byte " << i;
}

TEST(Md5, BitCountCarriesIntoTheHighWord)
{
    // 2^29 bytes are 2^32 bits: the low word wraps and the high word takes the carry.
    utilities::Md5Context context;
    utilities::md5Init(context);
    // Set by hand in place of feeding 512 MiB. The buffer contents do not matter, as only the
    // count is checked: 0xfffffff8 plus 8 bits wraps to 0.
    context.count[0] = 0xfffffff8u; // 2^29 - 1 bytes, 63 of them still buffered
    utilities::md5Update(context, "x", 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
}
