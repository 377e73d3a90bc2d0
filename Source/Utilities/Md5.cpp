/*
 * Turns a byte stream fed in pieces into a 16-byte MD5 digest. A context goes through md5Init,
 * then md5Update for each piece, then md5Final; md5Update gathers input in the 64-byte buffer and
 * passes full blocks to md5Transform, which mixes them into the state. The bit count doubles as
 * the fill level of the buffer, so it must advance with every byte taken in. md5Final sends its
 * padding and the length through md5Update as well.
 */
#include "Utilities/Md5.h"

#include <cstring>

namespace utilities
{
namespace
{
inline uint32_t roundF(uint32_t x, uint32_t y, uint32_t z)
{
    return z ^ (x & (y ^ z)); // (x & y) | (~x & z) with one operation less
}

inline uint32_t roundG(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (z & (x ^ y)); // (x & z) | (y & ~z)
}

inline uint32_t roundH(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}

inline uint32_t roundI(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

inline uint32_t rotateLeft(uint32_t value, int bits)
{
    // Bits must lie in 1 to 31: with 0 the right shift would be by 32, which is undefined. The
    // rounds use 4 to 23.
    return (value << bits) | (value >> (32 - bits));
}

// One of the 64 operations: a = b + ((a + f(b, c, d) + word + sine) <<< shift).
template <uint32_t (*Round)(uint32_t, uint32_t, uint32_t)>
inline void step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, int shift, uint32_t sine)
{
    a = b + rotateLeft(a + Round(b, c, d) + word + sine, shift);
}

inline uint32_t loadLittleEndian(const uint8_t* bytes)
{
    // Assembled byte by byte, so the result does not depend on the host's byte order or on
    // alignment. Each byte is widened to unsigned first, since shifting a promoted signed int by
    // 24 could reach the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline void storeLittleEndian(uint32_t value, uint8_t* bytes)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}
} // namespace

void md5Init(Md5Context& context)
{
    context.state[0] = 0x67452301u;
    context.state[1] = 0xefcdab89u;
    context.state[2] = 0x98badcfeu;
    context.state[3] = 0x10325476u;
    context.count[0] = 0;
    context.count[1] = 0;
}

void md5Update(Md5Context& context, const void* bytes, uint32_t byteCount)
{
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    // Bits to bytes, modulo the block size: after 100 bytes the count is 800, and 100 & 63 gives
    // 36 bytes waiting. Read before the count is raised below.
    const uint32_t buffered = (context.count[0] >> 3) & 0x3fu;

    const uint32_t addedBits = byteCount << 3;
    context.count[0] += addedBits;
    // An unsigned sum smaller than what was added has wrapped, so one is carried into the high
    // word.
    if (context.count[0] < addedBits)
        ++context.count[1];
    // The three bits that the shift by 3 pushed out: 0x20000000 bytes add 0 to the low word and 1
    // here.
    context.count[1] += byteCount >> 29;

    uint32_t done = 0;
    // Between 1 and 64. With 60 bytes waiting and 70 arriving, room is 4: those complete the
    // buffered block, the next 64 are hashed straight from the input, and the last 2 go to the
    // start of the buffer.
    const uint32_t room = 64 - buffered;
    if (byteCount >= room)
    {
        std::memcpy(context.buffer + buffered, input, room);
        md5Transform(context.state, context.buffer);
        done = room;
        // Written as a subtraction because done never exceeds byteCount, while done + 64 could
        // wrap for sizes near the 32-bit limit.
        for (; byteCount - done >= 64; done += 64)
            md5Transform(context.state, input + done);
        if (byteCount > done)
            std::memcpy(context.buffer, input + done, byteCount - done);
    }
    else if (byteCount > 0)
    {
        std::memcpy(context.buffer + buffered, input, byteCount);
    }
}

void md5Final(uint8_t digest[16], Md5Context& context)
{
    uint8_t length[8];
    // Saved before padding, because the md5Update calls below raise the count and the digest needs
    // the length of the message alone.
    storeLittleEndian(context.count[0], length);
    storeLittleEndian(context.count[1], length + 4);

    // 0x80 and zeros up to 56 bytes modulo 64, leaving room for the length.
    static const uint8_t padding[64] = {0x80};
    const uint32_t buffered = (context.count[0] >> 3) & 0x3fu;
    // Adds 1 to 64 bytes, so the 0x80 is always written: 55 waiting bytes take 1, 56 take 64, and
    // 60 take 60, ending at 120, which is 56 in the next block.
    md5Update(context, padding, buffered < 56 ? 56 - buffered : 120 - buffered);
    // These 8 bytes fill the block exactly, so the last transform has run before the state is read
    // out.
    md5Update(context, length, 8);

    for (int i = 0; i < 4; ++i)
        storeLittleEndian(context.state[i], digest + 4 * i);
    // Leaves nothing of the message behind in memory.
    std::memset(&context, 0, sizeof(context));
}

void md5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = loadLittleEndian(block + 4 * i);

    // The steps work on copies, since the incoming state is needed again at the end.
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];

    // Each step overwrites its first argument and the next one reads that result, so the order is
    // fixed. Rotating the argument names saves moving the values. This round takes the words in
    // order.
    step<roundF>(a, b, c, d, x[0], 7, 0xd76aa478u);
    step<roundF>(d, a, b, c, x[1], 12, 0xe8c7b756u);
    step<roundF>(c, d, a, b, x[2], 17, 0x242070dbu);
    step<roundF>(b, c, d, a, x[3], 22, 0xc1bdceeeu);
    step<roundF>(a, b, c, d, x[4], 7, 0xf57c0fafu);
    step<roundF>(d, a, b, c, x[5], 12, 0x4787c62au);
    step<roundF>(c, d, a, b, x[6], 17, 0xa8304613u);
    step<roundF>(b, c, d, a, x[7], 22, 0xfd469501u);
    step<roundF>(a, b, c, d, x[8], 7, 0x698098d8u);
    step<roundF>(d, a, b, c, x[9], 12, 0x8b44f7afu);
    step<roundF>(c, d, a, b, x[10], 17, 0xffff5bb1u);
    step<roundF>(b, c, d, a, x[11], 22, 0x895cd7beu);
    step<roundF>(a, b, c, d, x[12], 7, 0x6b901122u);
    step<roundF>(d, a, b, c, x[13], 12, 0xfd987193u);
    step<roundF>(c, d, a, b, x[14], 17, 0xa679438eu);
    step<roundF>(b, c, d, a, x[15], 22, 0x49b40821u);

    // Word indexes advance by 5 modulo 16, starting at 1: 1, 6, 11, 0.
    step<roundG>(a, b, c, d, x[1], 5, 0xf61e2562u);
    step<roundG>(d, a, b, c, x[6], 9, 0xc040b340u);
    step<roundG>(c, d, a, b, x[11], 14, 0x265e5a51u);
    step<roundG>(b, c, d, a, x[0], 20, 0xe9b6c7aau);
    step<roundG>(a, b, c, d, x[5], 5, 0xd62f105du);
    step<roundG>(d, a, b, c, x[10], 9, 0x02441453u);
    step<roundG>(c, d, a, b, x[15], 14, 0xd8a1e681u);
    step<roundG>(b, c, d, a, x[4], 20, 0xe7d3fbc8u);
    step<roundG>(a, b, c, d, x[9], 5, 0x21e1cde6u);
    step<roundG>(d, a, b, c, x[14], 9, 0xc33707d6u);
    step<roundG>(c, d, a, b, x[3], 14, 0xf4d50d87u);
    step<roundG>(b, c, d, a, x[8], 20, 0x455a14edu);
    step<roundG>(a, b, c, d, x[13], 5, 0xa9e3e905u);
    step<roundG>(d, a, b, c, x[2], 9, 0xfcefa3f8u);
    step<roundG>(c, d, a, b, x[7], 14, 0x676f02d9u);
    step<roundG>(b, c, d, a, x[12], 20, 0x8d2a4c8au);

    // Here they start at 5 and advance by 3: 5, 8, 11, 14, 1.
    step<roundH>(a, b, c, d, x[5], 4, 0xfffa3942u);
    step<roundH>(d, a, b, c, x[8], 11, 0x8771f681u);
    step<roundH>(c, d, a, b, x[11], 16, 0x6d9d6122u);
    step<roundH>(b, c, d, a, x[14], 23, 0xfde5380cu);
    step<roundH>(a, b, c, d, x[1], 4, 0xa4beea44u);
    step<roundH>(d, a, b, c, x[4], 11, 0x4bdecfa9u);
    step<roundH>(c, d, a, b, x[7], 16, 0xf6bb4b60u);
    step<roundH>(b, c, d, a, x[10], 23, 0xbebfbc70u);
    step<roundH>(a, b, c, d, x[13], 4, 0x289b7ec6u);
    step<roundH>(d, a, b, c, x[0], 11, 0xeaa127fau);
    step<roundH>(c, d, a, b, x[3], 16, 0xd4ef3085u);
    step<roundH>(b, c, d, a, x[6], 23, 0x04881d05u);
    step<roundH>(a, b, c, d, x[9], 4, 0xd9d4d039u);
    step<roundH>(d, a, b, c, x[12], 11, 0xe6db99e5u);
    step<roundH>(c, d, a, b, x[15], 16, 0x1fa27cf8u);
    step<roundH>(b, c, d, a, x[2], 23, 0xc4ac5665u);

    // Here they start at 0 and advance by 7: 0, 7, 14, 5.
    step<roundI>(a, b, c, d, x[0], 6, 0xf4292244u);
    step<roundI>(d, a, b, c, x[7], 10, 0x432aff97u);
    step<roundI>(c, d, a, b, x[14], 15, 0xab9423a7u);
    step<roundI>(b, c, d, a, x[5], 21, 0xfc93a039u);
    step<roundI>(a, b, c, d, x[12], 6, 0x655b59c3u);
    step<roundI>(d, a, b, c, x[3], 10, 0x8f0ccc92u);
    step<roundI>(c, d, a, b, x[10], 15, 0xffeff47du);
    step<roundI>(b, c, d, a, x[1], 21, 0x85845dd1u);
    step<roundI>(a, b, c, d, x[8], 6, 0x6fa87e4fu);
    step<roundI>(d, a, b, c, x[15], 10, 0xfe2ce6e0u);
    step<roundI>(c, d, a, b, x[6], 15, 0xa3014314u);
    step<roundI>(b, c, d, a, x[13], 21, 0x4e0811a1u);
    step<roundI>(a, b, c, d, x[4], 6, 0xf7537e82u);
    step<roundI>(d, a, b, c, x[11], 10, 0xbd3af235u);
    step<roundI>(c, d, a, b, x[2], 15, 0x2ad7d2bbu);
    step<roundI>(b, c, d, a, x[9], 21, 0xeb86d391u);

    // Added modulo 2^32 to the incoming state, which chains each block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}
} // namespace utilities
