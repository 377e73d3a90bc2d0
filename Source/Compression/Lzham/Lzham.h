#pragma once

// Public interface of the LZHAM stream decoder: the resumable decoder and the
// zlib-style calls over it. The system itself calls only lzham_z_uncompress.

#include "Compression/Lzham/LzhamMemory.h"

#include <cstddef>
#include <cstdint>

typedef uint32_t lzham_uint32;
typedef uint8_t lzham_uint8;
typedef int lzham_bool;

constexpr lzham_uint32 LZHAM_DLL_VERSION = 0x1010;
constexpr lzham_uint32 LZHAM_MIN_DICT_SIZE_LOG2 = 15;
constexpr lzham_uint32 LZHAM_MAX_DICT_SIZE_LOG2_X64 = 29;
constexpr lzham_uint32 LZHAM_MAX_TABLE_UPDATE_RATE = 20;
constexpr lzham_uint32 LZHAM_DEFAULT_TABLE_UPDATE_RATE = 8;

lzham_uint32 lzham_get_version();

enum lzham_decompress_flags
{
    LZHAM_DECOMP_FLAG_OUTPUT_UNBUFFERED = 1,
    LZHAM_DECOMP_FLAG_COMPUTE_ADLER32 = 2,
    LZHAM_DECOMP_FLAG_READ_ZLIB_STREAM = 4,
};

enum lzham_decompress_status_t
{
    LZHAM_DECOMP_STATUS_NOT_FINISHED = 0,
    LZHAM_DECOMP_STATUS_HAS_MORE_OUTPUT = 1,
    LZHAM_DECOMP_STATUS_NEEDS_MORE_INPUT = 2,
    // Every status from here on ends the stream.
    LZHAM_DECOMP_STATUS_FIRST_SUCCESS_OR_FAILURE_CODE = 3,
    LZHAM_DECOMP_STATUS_SUCCESS = 3,
    LZHAM_DECOMP_STATUS_FIRST_FAILURE_CODE = 4,
    LZHAM_DECOMP_STATUS_FAILED_INITIALIZING = 4,
    LZHAM_DECOMP_STATUS_FAILED_DEST_BUF_TOO_SMALL = 5,
    LZHAM_DECOMP_STATUS_FAILED_EXPECTED_MORE_RAW_BYTES = 6,
    LZHAM_DECOMP_STATUS_FAILED_BAD_CODE = 7,
    LZHAM_DECOMP_STATUS_FAILED_ADLER32 = 8,
    LZHAM_DECOMP_STATUS_FAILED_BAD_RAW_BLOCK = 9,
    LZHAM_DECOMP_STATUS_FAILED_BAD_COMP_BLOCK_SYNC_CHECK = 10,
    LZHAM_DECOMP_STATUS_FAILED_BAD_ZLIB_HEADER = 11,
    LZHAM_DECOMP_STATUS_FAILED_NEED_SEED_BYTES = 12,
    LZHAM_DECOMP_STATUS_FAILED_BAD_SEED_BYTES = 13,
    LZHAM_DECOMP_STATUS_FAILED_BAD_SYNC_BLOCK = 14,
    LZHAM_DECOMP_STATUS_INVALID_PARAMETER = 15,
};

struct lzham_decompress_params
{
    lzham_uint32 m_struct_size;      // sizeof(lzham_decompress_params)
    lzham_uint32 m_dict_size_log2;   // 15 to 29
    lzham_uint32 m_table_update_rate; // 0 (meaning 8) or 1 to 20
    lzham_uint32 m_decompress_flags; // lzham_decompress_flags
    lzham_uint32 m_num_seed_bytes;   // bytes priming the dictionary, at most its size
    const void* m_pSeed_bytes;
    lzham_uint32 m_table_max_update_interval;        // 0: from the rate
    lzham_uint32 m_table_update_interval_slow_rate;  // 0: from the rate
};

typedef void* lzham_decompress_state_ptr;

// Creates a decoder; null when the parameters are refused or memory runs out.
lzham_decompress_state_ptr lzham_decompress_init(const lzham_decompress_params* pParams);
// Starts a new stream on an existing decoder (null: same as init).
lzham_decompress_state_ptr lzham_decompress_reinit(lzham_decompress_state_ptr pState,
                                                   const lzham_decompress_params* pParams);
// Destroys the decoder and returns its Adler-32 (0 for null).
lzham_uint32 lzham_decompress_deinit(lzham_decompress_state_ptr pState);

// Decodes. *pIn_buf_size and *pOut_buf_size give the bytes available and the
// room on entry, the bytes consumed and written on return.
lzham_decompress_status_t lzham_decompress(lzham_decompress_state_ptr pState,
                                           const lzham_uint8* pIn_buf, size_t* pIn_buf_size,
                                           lzham_uint8* pOut_buf, size_t* pOut_buf_size,
                                           lzham_bool no_more_input_bytes_flag);

// One-shot decoding into a buffer that must hold the whole result.
lzham_decompress_status_t lzham_decompress_memory(const lzham_decompress_params* pParams,
                                                  lzham_uint8* pDst_buf, size_t* pDst_len,
                                                  const lzham_uint8* pSrc_buf, size_t src_len,
                                                  lzham_uint32* pAdler32);

// zlib-style interface.

typedef unsigned long lzham_z_ulong;

enum
{
    LZHAM_Z_NO_FLUSH = 0,
    LZHAM_Z_PARTIAL_FLUSH = 1,
    LZHAM_Z_SYNC_FLUSH = 2,
    LZHAM_Z_FULL_FLUSH = 3,
    LZHAM_Z_FINISH = 4,
};

enum
{
    LZHAM_Z_OK = 0,
    LZHAM_Z_STREAM_END = 1,
    LZHAM_Z_NEED_DICT = 2,
    LZHAM_Z_ERRNO = -1,
    LZHAM_Z_STREAM_ERROR = -2,
    LZHAM_Z_DATA_ERROR = -3,
    LZHAM_Z_MEM_ERROR = -4,
    LZHAM_Z_BUF_ERROR = -5,
    LZHAM_Z_VERSION_ERROR = -6,
    LZHAM_Z_PARAM_ERROR = -10000,
};

constexpr int LZHAM_Z_DEFAULT_WINDOW_BITS = 15;
#define LZHAM_Z_VERSION "10.8.1"

typedef void* (*lzham_z_alloc_func)(void* opaque, size_t items, size_t size);
typedef void (*lzham_z_free_func)(void* opaque, void* address);

struct lzham_z_stream
{
    const unsigned char* next_in;
    unsigned int avail_in;
    unsigned int total_in;
    unsigned char* next_out;
    unsigned int avail_out;
    unsigned int total_out;
    char* msg;
    void* state;
    lzham_z_alloc_func zalloc;
    lzham_z_free_func zfree;
    void* opaque;
    int data_type;
    unsigned int adler;
    unsigned int reserved;
};

const char* lzham_z_version();
const char* lzham_z_error(int err);
lzham_z_ulong lzham_z_adler32(lzham_z_ulong adler, const unsigned char* ptr, size_t buf_len);
lzham_z_ulong lzham_z_crc32(lzham_z_ulong crc, const unsigned char* ptr, size_t buf_len);

int lzham_z_inflateInit(lzham_z_stream* pStream);
int lzham_z_inflateInit2(lzham_z_stream* pStream, int window_bits);
int lzham_z_inflateReset(lzham_z_stream* pStream);
int lzham_z_inflate(lzham_z_stream* pStream, int flush);
int lzham_z_inflateEnd(lzham_z_stream* pStream);

// Decodes a whole stream. *pDest_len: room on entry, bytes written on success
// (unchanged otherwise).
int lzham_z_uncompress(unsigned char* pDest, lzham_z_ulong* pDest_len,
                       const unsigned char* pSource, lzham_z_ulong source_len);
// The most bytes a stream of source_len bytes can decode to. A size announced
// beside a stream is checked against it before a buffer is allocated: a
// larger one cannot be the stream's.
lzham_z_ulong lzham_z_uncompress_bound(lzham_z_ulong source_len);
