#pragma once

#include "Compression/Lzham/Lzham.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lzhamtest
{
using Bytes = std::vector<uint8_t>;

// Names of the reference streams in the "lzham" data folder: NAME.lzham
// decodes to NAME.bin.
const std::vector<std::string>& referenceNames();

struct Reference
{
    std::string name;
    Bytes stream;
    Bytes data;
};

// Loads one reference pair from `dir`; false when a file cannot be read.
bool loadReference(const std::string& dir, const std::string& name, Reference& ref);
// Loads every reference pair from `dir`; empty when a file cannot be read.
std::vector<Reference> loadReferences(const std::string& dir);

// Parameters of the system's streams: 32 KB dictionary, default schedule,
// header read and Adler-32 checked.
lzham_decompress_params systemParams(bool unbuffered = false);

struct DecodeOptions
{
    bool unbuffered = false;
    // Input bytes handed over and output room given per call.
    size_t inChunk = SIZE_MAX;
    size_t outChunk = SIZE_MAX;
    // Declare the end of the input with the last chunk.
    bool declareEnd = true;
    // Output room in total (the unbuffered variant's single buffer).
    size_t capacity = 1 << 24;
};

struct DecodeResult
{
    lzham_decompress_status_t status = LZHAM_DECOMP_STATUS_NOT_FINISHED;
    Bytes output;
    size_t consumed = 0;
    uint32_t adler = 0;
    size_t calls = 0;
};

// Feeds a stream through lzham_decompress call by call, as the options say,
// until a final status or until the input is used up without one.
DecodeResult decode(const Bytes& stream, const DecodeOptions& options = DecodeOptions());
} // namespace lzhamtest
