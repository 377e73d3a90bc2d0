/*
 * Computes Adler-32 and CRC-32 over a byte range. Neither function keeps state between calls, so a
 * long buffer can be summed in pieces by handing each result to the next call.
 */
#include "Compression/Lzham/LzhamChecksum.h"

namespace lzham
{
uint32_t adler32(const void* pBuf, size_t buflen, uint32_t adler)
{
    if (!pBuf)
        return cInitAdler32;
    const uint8_t* p = static_cast<const uint8_t*>(pBuf);
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    // 5552 is the longest run whose sums cannot overflow 32 bits before the reduction.
    size_t blockLen = buflen % 5552;
    // The first pass takes the remainder and later ones take full runs: 12000 bytes go as 896,
    // 5552 and 5552.
    while (buflen)
    {
        size_t i = 0;
        for (; i + 7 < blockLen; i += 8)
        {
            s1 += p[0]; s2 += s1;
            s1 += p[1]; s2 += s1;
            s1 += p[2]; s2 += s1;
            s1 += p[3]; s2 += s1;
            s1 += p[4]; s2 += s1;
            s1 += p[5]; s2 += s1;
            s1 += p[6]; s2 += s1;
            s1 += p[7]; s2 += s1;
            p += 8;
        }
        for (; i < blockLen; ++i)
        {
            s1 += *p++;
            s2 += s1;
        }
        s1 %= 65521U;
        s2 %= 65521U;
        buflen -= blockLen;
        blockLen = 5552;
    }
    return (s2 << 16) + s1;
}

uint32_t crc32(uint32_t crc, const uint8_t* ptr, size_t buf_len)
{
    // The table for one nibble: the remainders of the values 0 to 15.
    static const uint32_t sCrc32[16] = {
        0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4,
        0x4DB26158, 0x5005713C, 0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C,
        0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C};
    if (!ptr)
        return cInitCRC32;
    // Undoes the inversion on return, so that a previous result can be continued.
    crc = ~crc;
    while (buf_len--)
    {
        const uint8_t b = *ptr++;
        // The low nibble goes first because the CRC is reflected; each step shifts out four bits
        // and folds in their remainder.
        crc = (crc >> 4) ^ sCrc32[(crc & 0xF) ^ (b & 0xF)];
        crc = (crc >> 4) ^ sCrc32[(crc & 0xF) ^ (b >> 4)];
    }
    return ~crc;
}
} // namespace lzham
