#include "writers/PngStream.h"

#include "commands/FileErrors.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<unsigned char, 8> kSignature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
constexpr unsigned char kBitDepth = 8;
constexpr unsigned char kColourTypeRgb = 2;
// Each row starts with its filter. "Sub" turns a run of one colour into zeros, so a drawing of
// thin lines on a plain background compresses well at a fast level; above 3, zlib takes twice
// the time for files a third smaller.
constexpr unsigned char kFilterSub = 1;
constexpr int kCompressionLevel = 3;
constexpr std::size_t kChunkBytes = 64 * 1024;

void putBigEndian(unsigned char* out, std::uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 24);
    out[1] = static_cast<unsigned char>(value >> 16);
    out[2] = static_cast<unsigned char>(value >> 8);
    out[3] = static_cast<unsigned char>(value);
}

// One chunk: length, type, data and the CRC of type and data.
void writeChunk(std::ostream& out, std::string_view type, const unsigned char* data,
                std::size_t size)
{
    std::array<unsigned char, 8> head {};
    putBigEndian(head.data(), static_cast<std::uint32_t>(size));
    std::copy(type.begin(), type.end(), head.begin() + 4);
    uLong crc = crc32(0L, head.data() + 4, 4);
    if (size > 0) {
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    std::array<unsigned char, 4> tail {};
    putBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    out.write(reinterpret_cast<const char*>(head.data()), head.size());
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.write(reinterpret_cast<const char*>(tail.data()), tail.size());
}

void writeHeader(std::ostream& out, const TBitmap& picture)
{
    std::array<unsigned char, 13> header {};
    putBigEndian(header.data(), static_cast<std::uint32_t>(picture.Width()));
    putBigEndian(header.data() + 4, static_cast<std::uint32_t>(picture.Height()));
    header[8] = kBitDepth;
    header[9] = kColourTypeRgb;
    // compression, filter method and interlace stay 0: deflate, adaptive filters, none
    out.write(reinterpret_cast<const char*>(kSignature.data()), kSignature.size());
    writeChunk(out, "IHDR", header.data(), header.size());
}

// The pixels 0xFFRRGGBB of one row as filtered RGB bytes behind the filter byte.
void filterRow(const std::uint32_t* pixels, int width, unsigned char* row)
{
    row[0] = kFilterSub;
    unsigned char* out = row + 1;
    std::uint32_t left = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[x];
        out[0] = static_cast<unsigned char>((p >> 16) - (left >> 16));
        out[1] = static_cast<unsigned char>((p >> 8) - (left >> 8));
        out[2] = static_cast<unsigned char>(p - left);
        out += 3;
        left = p;
    }
}

// Owns a deflate stream and hands its output on in IDAT chunks.
class ImageData
{
public:
    explicit ImageData(std::ostream& out)
        : out_(out)
        , chunk_(kChunkBytes)
    {
        if (deflateInit(&stream_, kCompressionLevel) != Z_OK) {
            throw errorWithCode(kOutOfMemory);
        }
        stream_.next_out = chunk_.data();
        stream_.avail_out = static_cast<uInt>(chunk_.size());
    }
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    ~ImageData() { deflateEnd(&stream_); }

    void add(unsigned char* data, std::size_t size, bool last)
    {
        stream_.next_in = data;
        stream_.avail_in = static_cast<uInt>(size);
        const int flush = last ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            status = deflate(&stream_, flush);
            // Only a stream in a wrong state gives this; should it ever happen, the file is
            // not written rather than written broken.
            if (status == Z_STREAM_ERROR) {
                throw errnoError(EIO);
            }
            if (stream_.avail_out == 0 || (last && status == Z_STREAM_END)) {
                handOver();
            }
        } while (stream_.avail_in > 0 || (last && status != Z_STREAM_END));
    }

private:
    void handOver()
    {
        const std::size_t size = chunk_.size() - stream_.avail_out;
        if (size > 0) {
            writeChunk(out_, "IDAT", chunk_.data(), size);
        }
        stream_.next_out = chunk_.data();
        stream_.avail_out = static_cast<uInt>(chunk_.size());
    }

    std::ostream& out_;
    std::vector<unsigned char> chunk_;
    z_stream stream_ {};
};

} // namespace

void writePng(std::ostream& out, const TBitmap& picture)
{
    const int width = picture.Width();
    const int height = picture.Height();
    ImageData data(out);
    writeHeader(out, picture);
    std::vector<unsigned char> row(1 + 3 * static_cast<std::size_t>(width));
    const std::uint32_t* pixels = picture.Bits();
    const auto stride = static_cast<std::size_t>(picture.BytesPerLine()) / sizeof *pixels;
    for (int y = 0; y < height; ++y) {
        filterRow(pixels + static_cast<std::size_t>(y) * stride, width, row.data());
        data.add(row.data(), row.size(), y + 1 == height);
    }
    if (height == 0) {
        data.add(row.data(), 0, true);
    }
    writeChunk(out, "IEND", nullptr, 0);
}
