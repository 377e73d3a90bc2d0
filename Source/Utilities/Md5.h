#pragma once

#include <cstdint>

namespace utilities
{
// Running state of one MD5 digest (RFC 1321).
struct Md5Context
{
    uint32_t state[4];  // A, B, C, D
    uint32_t count[2];  // number of bits hashed so far, low word first
    uint8_t buffer[64]; // input that does not yet fill a block
};

// Starts a digest: sets the four state words and zeroes the bit count.
void md5Init(Md5Context& context);

// Adds byteCount bytes. Hashing a message in pieces gives the same digest as
// hashing it whole.
void md5Update(Md5Context& context, const void* bytes, uint32_t byteCount);

// Pads the message, writes the 16-byte digest (each state word low byte first)
// and wipes the whole context with zero bytes; call md5Init before reusing it.
void md5Final(uint8_t digest[16], Md5Context& context);

// Compresses one 64-byte block into the four state words.
void md5Transform(uint32_t state[4], const uint8_t block[64]);
} // namespace utilities
