// The decoder's C-style entry points.

#include "Compression/Lzham/LzDecompressor.h"
#include "Compression/Lzham/Lzham.h"

#include <new>

namespace
{
// Guards both init and reinit. The table update rate and intervals are not checked here; they
// reach the decoder's init as given.
bool paramsValid(const lzham_decompress_params* pParams)
{
    if (!pParams || pParams->m_struct_size != sizeof(lzham_decompress_params))
        return false;
    if (pParams->m_dict_size_log2 < LZHAM_MIN_DICT_SIZE_LOG2 ||
        pParams->m_dict_size_log2 > LZHAM_MAX_DICT_SIZE_LOG2_X64)
        return false;
    if (pParams->m_num_seed_bytes)
    {
        // A seed may fill the dictionary exactly: with a log2 of 15, 32768 bytes pass and 32769
        // are refused. The shift stays in range because the log2 was limited to 29 above.
        if (!pParams->m_pSeed_bytes ||
            (pParams->m_decompress_flags & LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED) ||
            pParams->m_num_seed_bytes > (1U << pParams->m_dict_size_log2))
            return false;
    }
    return true;
}

lzham::lzdecompressor* createDecoder(const lzham_decompress_params* pParams)
{
    // The memory comes from the codec's hooks, so the object is built in place and must be
    // destroyed by hand and given to lzham_free; a plain delete would hand the block to the wrong
    // allocator.
    void* p = lzham_malloc(sizeof(lzham::lzdecompressor));
    if (!p)
        return nullptr;
    auto* pDecoder = new (p) lzham::lzdecompressor();
    if (!pDecoder->init(*pParams))
    {
        pDecoder->~lzdecompressor();
        lzham_free(p);
        return nullptr;
    }
    return pDecoder;
}
} // namespace

lzham_uint32 lzham_get_version()
{
    return LZHAM_DLL_VERSION;
}

lzham_decompress_state_ptr lzham_decompress_init(const lzham_decompress_params* pParams)
{
    if (!paramsValid(pParams))
        return nullptr;
    return createDecoder(pParams);
}

lzham_decompress_state_ptr lzham_decompress_reinit(lzham_decompress_state_ptr pState,
                                                   const lzham_decompress_params* pParams)
{
    if (!pState)
        return lzham_decompress_init(pParams);
    if (!paramsValid(pParams))
        return nullptr;
    auto* pDecoder = static_cast<lzham::lzdecompressor*>(pState);
    // A failed init does not release the decoder. The caller still owns it after a null result and
    // must keep its own pointer to pass to lzham_decompress_deinit.
    if (!pDecoder->init(*pParams))
        return nullptr;
    return pDecoder;
}

lzham_uint32 lzham_decompress_deinit(lzham_decompress_state_ptr pState)
{
    if (!pState)
        return 0;
    auto* pDecoder = static_cast<lzham::lzdecompressor*>(pState);
    // Read before the destructor runs, since the sum lives in the decoder.
    const lzham_uint32 adler = pDecoder->get_adler32();
    pDecoder->~lzdecompressor();
    lzham_free(pDecoder);
    return adler;
}

lzham_decompress_status_t lzham_decompress(lzham_decompress_state_ptr pState,
                                           const lzham_uint8* pIn_buf, size_t* pIn_buf_size,
                                           lzham_uint8* pOut_buf, size_t* pOut_buf_size,
                                           lzham_bool no_more_input_bytes_flag)
{
    if (!pState || !pIn_buf_size || !pOut_buf_size)
        return LZHAM_DECOMP_STATUS_INVALID_PARAMETER;
    // A null buffer is accepted as long as its size is zero.
    if ((*pIn_buf_size && !pIn_buf) || (*pOut_buf_size && !pOut_buf))
        return LZHAM_DECOMP_STATUS_INVALID_PARAMETER;
    auto* pDecoder = static_cast<lzham::lzdecompressor*>(pState);
    // Parameters that pass paramsValid have at least 15 here, so zero marks a decoder without
    // usable parameters.
    if (!pDecoder->params().m_dict_size_log2)
        return LZHAM_DECOMP_STATUS_INVALID_PARAMETER;
    return pDecoder->decompress(pIn_buf, pIn_buf_size, pOut_buf, pOut_buf_size,
                                no_more_input_bytes_flag != 0);
}

lzham_decompress_status_t lzham_decompress_memory(const lzham_decompress_params* pParams,
                                                  lzham_uint8* pDst_buf, size_t* pDst_len,
                                                  const lzham_uint8* pSrc_buf, size_t src_len,
                                                  lzham_uint32* pAdler32)
{
    // These refusals leave *pDst_len unchanged, whereas a decoder that cannot be created sets it
    // to zero.
    if (!pParams || !pDst_len || (src_len && !pSrc_buf) || (*pDst_len && !pDst_buf))
        return LZHAM_DECOMP_STATUS_INVALID_PARAMETER;
    // Works on a copy, so the caller's flags stay as they were.
    lzham_decompress_params params = *pParams;
    params.m_decompress_flags |= LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED;
    lzham_decompress_state_ptr pState = lzham_decompress_init(&params);
    if (!pState)
    {
        *pDst_len = 0;
        return LZHAM_DECOMP_STATUS_FAILED_INITIALIZING;
    }
    auto* pDecoder = static_cast<lzham::lzdecompressor*>(pState);

    // A sync flush makes the unbuffered decoder return early: call again with
    // the rest of the input and the same output buffer.
    const size_t dstSize = *pDst_len;
    size_t consumedTotal = 0;
    lzham_decompress_status_t status;
    do
    {
        size_t inSize = src_len - consumedTotal;
        size_t outSize = dstSize;
        // Only the input pointer moves on between rounds; the output is passed from its start with
        // its full size. The last argument is true from the first round because the whole input is
        // already present.
        status = pDecoder->decompress(pSrc_buf + consumedTotal, &inSize, pDst_buf, &outSize, true);
        consumedTotal += inSize;
    } while (status == LZHAM_DECOMP_STATUS_NOT_FINISHED);

    *pDst_len = pDecoder->unbuffered_output_size();
    // This frees the decoder, so the output size had to be fetched first. That size is stored
    // whatever the status, failures included.
    const lzham_uint32 adler = lzham_decompress_deinit(pState);
    if (pAdler32)
        *pAdler32 = adler;
    return status;
}
