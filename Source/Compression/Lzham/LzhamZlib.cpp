// zlib-style calls over the decoder.

#include "Compression/Lzham/LzDecompressor.h"
#include "Compression/Lzham/Lzham.h"
#include "Compression/Lzham/LzhamChecksum.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// The decoder itself takes up to 29 bits; the zlib-style calls stop at 26, a 64 MB dictionary.
constexpr int cMaxWindowBits = 26;

lzham::lzdecompressor* decoderOf(lzham_z_stream* pStream)
{
    return static_cast<lzham::lzdecompressor*>(pStream->state);
}
} // namespace

const char* lzham_z_version()
{
    return LZHAM_Z_VERSION;
}

const char* lzham_z_error(int err)
{
    struct Entry
    {
        int code;
        const char* text;
    };
    static const Entry sTexts[] = {
        {LZHAM_Z_OK, ""},
        {LZHAM_Z_STREAM_END, "stream end"},
        {LZHAM_Z_NEED_DICT, "need dictionary"},
        {LZHAM_Z_ERRNO, "file error"},
        {LZHAM_Z_STREAM_ERROR, "stream error"},
        {LZHAM_Z_DATA_ERROR, "data error"},
        {LZHAM_Z_MEM_ERROR, "out of memory"},
        {LZHAM_Z_BUF_ERROR, "buf error"},
        {LZHAM_Z_VERSION_ERROR, "version error"},
        {LZHAM_Z_PARAM_ERROR, "parameter error"},
    };
    for (const Entry& e : sTexts)
        if (e.code == err)
            return e.text;
    // An unknown code gives null rather than an empty text, so callers must check before printing.
    return nullptr;
}

lzham_z_ulong lzham_z_adler32(lzham_z_ulong adler, const unsigned char* ptr, size_t buf_len)
{
    return lzham::adler32(ptr, buf_len, static_cast<uint32_t>(adler));
}

lzham_z_ulong lzham_z_crc32(lzham_z_ulong crc, const unsigned char* ptr, size_t buf_len)
{
    return lzham::crc32(static_cast<uint32_t>(crc), ptr, buf_len);
}

int lzham_z_inflateInit(lzham_z_stream* pStream)
{
    return lzham_z_inflateInit2(pStream, LZHAM_Z_DEFAULT_WINDOW_BITS);
}

int lzham_z_inflateInit2(lzham_z_stream* pStream, int window_bits)
{
    if (!pStream)
        return LZHAM_Z_STREAM_ERROR;
    if (std::abs(window_bits) > cMaxWindowBits)
        return LZHAM_Z_PARAM_ERROR;
    // Small windows are raised to the decoder's minimum and keep their sign: 9 becomes 15 and -9
    // becomes -15. The sign matters below, where a positive value selects a stream with a zlib
    // header and a negative one a raw stream.
    if (std::abs(window_bits) < static_cast<int>(LZHAM_MIN_DICT_SIZE_LOG2))
        window_bits = window_bits < 0 ? -static_cast<int>(LZHAM_MIN_DICT_SIZE_LOG2)
                                      : static_cast<int>(LZHAM_MIN_DICT_SIZE_LOG2);

    lzham_decompress_params params{};
    params.m_struct_size = sizeof(params);
    params.m_dict_size_log2 = static_cast<lzham_uint32>(std::abs(window_bits));
    params.m_decompress_flags = LZHAM_DECOMP_FLAG_COMPUTE_ADLER32;
    if (window_bits > 0)
        params.m_decompress_flags |= LZHAM_DECOMP_FLAG_READ_ZLIB_STREAM;

    lzham_decompress_state_ptr pState = lzham_decompress_init(&params);
    // The parameters built above satisfy the checks in lzham_decompress_init, so a null here is
    // reported as lack of memory.
    if (!pState)
        return LZHAM_Z_MEM_ERROR;
    // The input and output fields are left alone, so the caller may set them before or after this
    // call. zalloc and zfree are not consulted; memory comes from the codec's own hooks.
    pStream->state = pState;
    pStream->data_type = 0;
    pStream->adler = lzham::cInitAdler32;
    pStream->msg = nullptr;
    pStream->total_in = 0;
    pStream->total_out = 0;
    pStream->reserved = 0;
    return LZHAM_Z_OK;
}

int lzham_z_inflateReset(lzham_z_stream* pStream)
{
    if (!pStream || !pStream->state)
        return LZHAM_Z_STREAM_ERROR;
    lzham::lzdecompressor* pDecoder = decoderOf(pStream);
    // Taken as a copy, so that init does not read from parameters it may be overwriting.
    const lzham_decompress_params params = pDecoder->params();
    if (!lzham_decompress_reinit(pDecoder, &params))
        return LZHAM_Z_STREAM_ERROR;
    return LZHAM_Z_OK;
}

// Runs the decoder until the stream ends, fails, or lacks input or room, carrying the stream
// record forward after each round. The last status and the finish request are kept in the decoder,
// because they restrict what later calls may do.
int lzham_z_inflate(lzham_z_stream* pStream, int flush)
{
    if (!pStream || !pStream->state)
        return LZHAM_Z_STREAM_ERROR;
    // Partial and full flush are treated as sync flush. From here on only finish makes a
    // difference: it tells the decoder that no more input will follow.
    if (flush == LZHAM_Z_PARTIAL_FLUSH || flush == LZHAM_Z_FULL_FLUSH)
        flush = LZHAM_Z_SYNC_FLUSH;
    if (flush != LZHAM_Z_NO_FLUSH && flush != LZHAM_Z_SYNC_FLUSH && flush != LZHAM_Z_FINISH)
        return LZHAM_Z_STREAM_ERROR;

    lzham::lzdecompressor* pDecoder = decoderOf(pStream);
    // An ended stream takes no further calls, even after success: a call following
    // LZHAM_Z_STREAM_END gets a data error.
    if (pDecoder->mZLastStatus >= LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE)
        return LZHAM_Z_DATA_ERROR;
    // Once finish has been requested, each later call on the stream must request it too.
    if (pDecoder->mZHasFinished && flush != LZHAM_Z_FINISH)
        return LZHAM_Z_STREAM_ERROR;
    pDecoder->mZHasFinished = pDecoder->mZHasFinished || flush == LZHAM_Z_FINISH;

    // Kept because avail_in shrinks in the loop. A call that began with no input and needs some is
    // a buffer error, while one that began with 10 bytes and used them all without finish returns
    // LZHAM_Z_OK.
    const unsigned int availInAtEntry = pStream->avail_in;
    for (;;)
    {
        size_t inBytes = pStream->avail_in;
        size_t outBytes = pStream->avail_out;
        const lzham_decompress_status_t status =
            lzham_decompress(pDecoder, pStream->next_in, &inBytes, pStream->next_out, &outBytes,
                             flush == LZHAM_Z_FINISH);
        pDecoder->mZLastStatus = status;

        // The record is advanced before the status is examined, so it also accounts for the bytes
        // handled by a round that failed.
        pStream->next_in += inBytes;
        pStream->avail_in -= static_cast<unsigned int>(inBytes);
        pStream->total_in += static_cast<unsigned int>(inBytes);
        pStream->adler = pDecoder->get_adler32();
        pStream->next_out += outBytes;
        pStream->avail_out -= static_cast<unsigned int>(outBytes);
        pStream->total_out += static_cast<unsigned int>(outBytes);

        if (status >= LZHAM_DECOMP_STATUS_FIRST_FAILURE_CODE)
            return status == LZHAM_DECOMP_STATUS_FAILED_NEED_SEED_BYTES ? LZHAM_Z_NEED_DICT
                                                                        : LZHAM_Z_DATA_ERROR;
        if (status == LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT && !availInAtEntry)
            return LZHAM_Z_BUF_ERROR;
        if (flush == LZHAM_Z_FINISH)
        {
            if (status == LZHAM_DECOMP_STATUS_SUCCESS)
                return LZHAM_Z_STREAM_END;
            // Not final: the caller can provide more room and call again with finish, since this
            // status does not end the stream.
            if (status == LZHAM_DECOMP_STATUS_HAS_MORE_OUTPUT)
                return LZHAM_Z_BUF_ERROR;
        }
        else if (status == LZHAM_DECOMP_STATUS_SUCCESS || !pStream->avail_in || !pStream->avail_out)
        {
            // Without finish, running out of input or room is a normal pause; while both remain,
            // the loop goes round again.
            return status == LZHAM_DECOMP_STATUS_SUCCESS ? LZHAM_Z_STREAM_END : LZHAM_Z_OK;
        }
    }
}

int lzham_z_inflateEnd(lzham_z_stream* pStream)
{
    if (!pStream)
        return LZHAM_Z_STREAM_ERROR;
    // Clearing the state lets this be called again without releasing the decoder twice.
    if (pStream->state)
    {
        pStream->adler = lzham_decompress_deinit(pStream->state);
        pStream->state = nullptr;
    }
    return LZHAM_Z_OK;
}

int lzham_z_uncompress(unsigned char* pDest, lzham_z_ulong* pDest_len,
                       const unsigned char* pSource, lzham_z_ulong source_len)
{
    if (!pDest_len)
        return LZHAM_Z_STREAM_ERROR;
    // The stream record counts in 32 bits: larger buffers cannot be described.
    if ((source_len | *pDest_len) > 0xFFFFFFFFU)
        return LZHAM_Z_PARAM_ERROR;

    lzham_z_stream stream{};
    stream.next_in = pSource;
    stream.avail_in = static_cast<unsigned int>(source_len);
    stream.next_out = pDest;
    stream.avail_out = static_cast<unsigned int>(*pDest_len);

    // The default of 15 window bits is positive, so the source must begin with a zlib header.
    int status = lzham_z_inflateInit(&stream);
    if (status != LZHAM_Z_OK)
        return status;

    status = lzham_z_inflate(&stream, LZHAM_Z_FINISH);
    if (status == LZHAM_Z_STREAM_END)
    {
        *pDest_len = stream.total_out;
        lzham_z_inflateEnd(&stream);
        return LZHAM_Z_OK;
    }
    lzham_z_inflateEnd(&stream);
    // A buffer error stays one only while input is left over; with the input used up it becomes a
    // data error. avail_in is still valid here because lzham_z_inflateEnd does not touch it.
    return (status == LZHAM_Z_BUF_ERROR && !stream.avail_in) ? LZHAM_Z_DATA_ERROR : status;
}
