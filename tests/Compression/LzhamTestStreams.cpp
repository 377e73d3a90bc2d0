/*
 * Supplies the decoder tests with reference pairs read from disk and with a loop that drives the
 * LZHAM decompressor in chunks of a chosen size. decode() creates one decoder state, feeds it,
 * gathers what each call reports and frees the state, which yields the checksum. Two output styles
 * share the loop: a buffer reused from its start on each call, or one buffer that holds the whole
 * output.
 */
#include "LzhamTestStreams.h"

#include "TestData.h"

#include <algorithm>

namespace lzhamtest
{
const std::vector<std::string>& referenceNames()
{
    static const std::vector<std::string> names = {
        "empty",       "one-byte",    "run-71169",   "random-40000",  "text-level0",
        "text-level1", "text-level2", "text-level3", "text-level4",    "text-extreme",
        "text-tradeoff", "mesh",      "mixed",       "text-sync-flush", "text-full-flush"};
    return names;
}

bool loadReference(const std::string& dir, const std::string& name, Reference& ref)
{
    std::string stream;
    std::string data;
    // ref is assigned only after both files are read, so a failure leaves it as it was.
    if (!testsupport::readFile(dir + "/" + name + ".lzham", stream) ||
        !testsupport::readFile(dir + "/" + name + ".bin", data))
        return false;
    ref = Reference{name, Bytes(stream.begin(), stream.end()), Bytes(data.begin(), data.end())};
    return true;
}

std::vector<Reference> loadReferences(const std::string& dir)
{
    std::vector<Reference> refs;
    for (const std::string& name : referenceNames())
    {
        Reference ref;
        if (!loadReference(dir, name, ref))
            return {};
        refs.push_back(std::move(ref));
    }
    return refs;
}

lzham_decompress_params systemParams(bool unbuffered)
{
    lzham_decompress_params p{};
    p.m_struct_size = sizeof(p);
    p.m_dict_size_log2 = 15;
    p.m_decompress_flags = LZHAM_DECOMP_FLAG_COMPUTE_ADLER32 | LZHAM_DECOMP_FLAG_READ_ZLIB_STREAM;
    if (unbuffered)
        p.m_decompress_flags |= LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED;
    return p;
}

DecodeResult decode(const Bytes& stream, const DecodeOptions& options)
{
    DecodeResult result;
    const lzham_decompress_params params = systemParams(options.unbuffered);
    lzham_decompress_state_ptr state = lzham_decompress_init(&params);
    if (!state)
    {
        result.status = LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
        return result;
    }
    // The buffered decoder hands out at most its 32 KB ring per call: 1 MB of
    // room per call is as good as unlimited.
    Bytes buffer(options.unbuffered ? options.capacity
                                    : std::min({options.outChunk, options.capacity, size_t(1) << 20}));
    size_t pos = 0;
    for (;;)
    {
        const size_t inSize = std::min(options.inChunk, stream.size() - pos);
        // Set when this call offers all that remains: 2500 bytes in chunks of 1000, each taken
        // whole, go as 1000, 1000 and 500, and only the third sets it.
        const bool last = pos + inSize == stream.size();
        // in and out go in as the sizes available and come back as the bytes taken and written.
        size_t in = inSize;
        // The buffered variant gets less room as the total nears the capacity; the unbuffered one
        // is given the same buffer and size each time.
        size_t room = options.unbuffered
                          ? buffer.size()
                          : std::min(buffer.size(), options.capacity - result.output.size());
        size_t out = room;
        const lzham_decompress_status_t status =
            lzham_decompress(state, stream.data() + pos, &in, buffer.data(), &out,
                             last && options.declareEnd);
        ++result.calls;
        pos += in;
        if (options.unbuffered)
        {
            // Reported bytes follow the ones reported before in the single buffer.
            const size_t start = result.output.size();
            result.output.insert(result.output.end(), buffer.begin() + start,
                                 buffer.begin() + start + out);
        }
        else
        {
            result.output.insert(result.output.end(), buffer.begin(), buffer.begin() + out);
        }
        result.status = status;
        if (status >= LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE)
            break;
        // Nothing is left to hand over, so further calls would ask for input without end.
        if (status == LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT && last)
            break;
        // With the capacity used up there is no room for another call, so a stream with more
        // output than that ends here without a final status.
        if (status == LZHAM_DECOMP_STATUS_HAS_MORE_OUTPUT && result.output.size() >= options.capacity)
            break;
    }
    result.consumed = pos;
    result.adler = lzham_decompress_deinit(state);
    return result;
}
} // namespace lzhamtest
