#include "Platform/JpegReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include <jerror.h>

namespace platform
{
namespace
{
// Decoded rows are kept in bands until a quarter of the image has decoded;
// then the data has shown it can fill a good part of the declared size, and
// the whole image is allocated. Work done before data that ends early fails
// the decode thus stays within a few times what the data held. The first band
// takes about this many bytes and each further one twice as many as the one
// before, so that bands hold at most about twice the rows decoded.
const size_t kFirstBandBytes = size_t(1) << 14;

// Each scan of a progressive image passes over every block of the image again,
// for a few bytes of data each; encoders write about ten.
const int kMaxScans = 1000;

struct Band
{
    std::unique_ptr<unsigned char[]> rows;
    unsigned count = 0; // rows the band has room for
    unsigned used = 0;  // rows decoded into it
};

struct ErrorManager
{
    jpeg_error_mgr base; // first: libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
};

// Everything a decode changes lives here, outside the frame that calls setjmp,
// so that the jump back from libjpeg finds it in a defined state.
struct Decoding
{
    Decoding() { info.err = jpeg_std_error(&error.base); }
    ~Decoding() { jpeg_destroy_decompress(&info); }

    jpeg_decompress_struct info{};
    ErrorManager error{};
    jpeg_progress_mgr progress{};
    std::vector<Band> bands;
    std::unique_ptr<unsigned char[]> image; // the rows, bottom row first, once allocated
    std::vector<unsigned char> inkRow;      // one CMYK row before conversion
    size_t rowBytes = 0;
    bool tooLarge = false;
};

[[noreturn]] void stop(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// libjpeg reports data that runs out, or a scan that a marker cuts short, as a
// warning and decodes zeros in place of the missing data; here either ends the
// decode. Other warnings (stray bytes between markers and the like) leave the
// image whole and are ignored.
void onMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)
        stop(info);
    ++info->err->num_warnings;
}

void silence(j_common_ptr) {}

void limitScans(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        stop(info);
}

// Where the entropy-coded data that starts at `at` ends: at the first marker
// other than a restart marker (a 0xff byte followed by 0 is a data byte).
size_t entropyDataEnd(const unsigned char* data, size_t size, size_t at)
{
    for (; at + 1 < size; ++at)
    {
        if (data[at] != 0xff)
            continue;
        const unsigned char next = data[at + 1];
        if (next != 0 && (next < 0xd0 || next > 0xd7))
            return at;
        ++at;
    }
    return size;
}

// Huffman coding spends at least one bit on every block a scan passes over in
// full: a sequential scan codes a DC and at least one AC symbol per block, a
// progressive DC scan one symbol or bit per block. (Scans of AC coefficients
// may code thousands of empty blocks in one symbol.) So each such scan needs
// a bit or two per block of its components, and each component needs such a
// scan; data that falls short cannot fill the declared size, and is refused
// before libjpeg allocates anything of that size. Arithmetic coding can code
// a block in a small fraction of a bit, so no such bound holds for it; its
// rows are only kept band by band.
bool scansCanCodeEveryBlock(const jpeg_decompress_struct& info, const unsigned char* data, size_t size)
{
    if (info.arith_code)
        return true;
    const uint64_t bitsPerBlock = info.progressive_mode ? 1 : 2;
    std::vector<bool> covered(static_cast<size_t>(info.num_components), false);
    size_t at = 2; // after the start-of-image marker
    while (at + 4 <= size)
    {
        const unsigned char marker = data[at + 1];
        if (data[at] != 0xff || marker == 0xff)
        {
            ++at; // stray or fill bytes between markers, skipped as libjpeg does
            continue;
        }
        if (marker == 0xd9)
            break;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
        {
            at += 2; // markers without a length
            continue;
        }
        const size_t length = (size_t(data[at + 2]) << 8) | data[at + 3];
        if (length < 2 || at + 2 + length > size)
            return false;
        if (marker != 0xda)
        {
            at += 2 + length;
            continue;
        }
        // A scan: its components, then its first coefficient.
        const unsigned count = data[at + 4];
        if (length < 6 + 2 * size_t(count))
            return false;
        const bool everyBlock = !info.progressive_mode || data[at + 5 + 2 * count] == 0;
        const size_t dataStart = at + 2 + length;
        const size_t dataEnd = entropyDataEnd(data, size, dataStart);
        uint64_t blocks = 0;
        for (unsigned i = 0; i < count && everyBlock; ++i)
        {
            for (int c = 0; c < info.num_components; ++c)
            {
                const jpeg_component_info& component = info.comp_info[c];
                if (component.component_id != data[at + 5 + 2 * i])
                    continue;
                blocks += uint64_t(component.width_in_blocks) * component.height_in_blocks;
                covered[static_cast<size_t>(c)] = true;
            }
        }
        if (uint64_t(dataEnd - dataStart) * 8 < blocks * bitsPerBlock)
            return false;
        at = dataEnd;
    }
    for (bool c : covered)
        if (!c)
            return false;
    return true;
}

// Four-channel JPEGs hold Adobe's inverted CMYK.
void inkToRgb(const unsigned char* ink, unsigned char* rgb, unsigned width)
{
    for (unsigned x = 0; x < width; ++x, ink += 4, rgb += 3)
        for (int c = 0; c < 3; ++c)
            rgb[c] = static_cast<unsigned char>(ink[c] * ink[3] / 255);
}

// The rows decoded so far, moved from their bands into the whole image.
void allocateImage(Decoding& d, unsigned rowCount)
{
    d.image.reset(new unsigned char[d.rowBytes * rowCount]);
    unsigned y = 0;
    for (const Band& band : d.bands)
        for (unsigned i = 0; i < band.used; ++i, ++y)
            std::memcpy(d.image.get() + d.rowBytes * (rowCount - 1 - y), band.rows.get() + d.rowBytes * i,
                        d.rowBytes);
    d.bands.clear();
}

// Where row y of rowCount, the next row, goes: into a band while less than a
// quarter of the rows has decoded, into the whole image from then on.
unsigned char* rowToDecode(Decoding& d, unsigned y, unsigned rowCount)
{
    if (!d.image && y >= rowCount / 4)
        allocateImage(d, rowCount);
    if (d.image)
        return d.image.get() + d.rowBytes * (rowCount - 1 - y);
    if (d.bands.empty() || d.bands.back().used == d.bands.back().count)
    {
        const size_t bytes = d.bands.empty() ? kFirstBandBytes : 2 * d.rowBytes * d.bands.back().count;
        d.bands.emplace_back();
        d.bands.back().count = static_cast<unsigned>(std::max<size_t>(1, bytes / d.rowBytes));
        d.bands.back().rows.reset(new unsigned char[d.rowBytes * d.bands.back().count]);
    }
    Band& band = d.bands.back();
    return band.rows.get() + d.rowBytes * band.used++;
}

// The decode itself. libjpeg's errors jump out of it (and out of libjpeg) back
// to run(), so it holds no object that needs destroying across a libjpeg call.
[[gnu::noinline]] bool decodeRows(Decoding& d, const char* data, size_t size, int64_t maxPixels,
                                  int& width, int& height)
{
    jpeg_create_decompress(&d.info); // clears every field but the error manager
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(data),
                 static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    width = static_cast<int>(d.info.image_width);
    height = static_cast<int>(d.info.image_height);
    if (int64_t(d.info.image_width) * int64_t(d.info.image_height) > maxPixels)
    {
        d.tooLarge = true;
        return false;
    }
    if (!scansCanCodeEveryBlock(d.info, reinterpret_cast<const unsigned char*>(data), size))
        return false;

    const bool ink = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = ink ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&d.info);
    const unsigned rowCount = d.info.output_height;
    d.rowBytes = (size_t(d.info.output_width) * 3 + 3) & ~size_t(3);
    if (ink)
        d.inkRow.resize(size_t(d.info.output_width) * 4);
    while (d.info.output_scanline < rowCount)
    {
        unsigned char* row = rowToDecode(d, d.info.output_scanline, rowCount);
        JSAMPROW target = ink ? d.inkRow.data() : row;
        if (jpeg_read_scanlines(&d.info, &target, 1) != 1)
            return false;
        if (ink)
            inkToRgb(d.inkRow.data(), row, d.info.output_width);
    }
    // The rows are complete. What follows them, the end marker, is not read:
    // a file that lacks only that marker still loads.
    return true;
}

bool run(Decoding& d, const char* data, size_t size, int64_t maxPixels, int& width, int& height)
{
    if (setjmp(d.error.jump))
        return false;
    return decodeRows(d, data, size, maxPixels, width, height);
}
} // namespace

bool JpegReader::isJpeg(const char* data, size_t size)
{
    return size >= 2 && static_cast<unsigned char>(data[0]) == 0xff &&
           static_cast<unsigned char>(data[1]) == 0xd8;
}

JpegReader::EResult JpegReader::decode(const char* data, size_t size, int64_t maxPixels,
                                       std::unique_ptr<unsigned char[]>& rows, int& width,
                                       int& height)
{
    Decoding d;
    d.error.base.error_exit = stop;
    d.error.base.emit_message = onMessage;
    d.error.base.output_message = silence;
    d.progress.progress_monitor = limitScans;
    if (!run(d, data, size, maxPixels, width, height))
        return d.tooLarge ? eTooLarge : eFailed;

    rows = std::move(d.image);
    return eDecoded;
}
} // namespace platform
