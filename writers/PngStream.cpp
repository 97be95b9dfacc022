#include "writers/PngStream.h"

#include "commands/FileErrors.h"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// "Sub" turns a run of one colour into zeros, so a drawing of thin lines on a plain background
// compresses well at a fast level; above 3, zlib takes twice the time for files a third smaller.
// libpng would pick the filtered strategy for filtered rows, which is slower here for no gain.
constexpr int kFilters = PNG_FILTER_SUB;
constexpr int kCompressionLevel = 3;
constexpr int kCompressionStrategy = Z_DEFAULT_STRATEGY;
constexpr std::size_t kChunkBytes = 64 * 1024;

// What the callbacks learn while libpng runs. They never let an exception into libpng's C
// frames: a fault is kept here and libpng is stopped through its own error path.
struct PngOutput
{
    std::ostream& out;
    std::exception_ptr writeFault;
    bool outOfMemory = false;
};

void writeData(png_struct* png, png_byte* data, std::size_t size) noexcept
{
    PngOutput& output = *static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        output.out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    } catch (...) {
        output.writeFault = std::current_exception();
    }
    if (output.writeFault)
        png_error(png, "write failed");
}

// The stream is flushed by whoever owns it.
void flushNothing(png_struct*) noexcept { }

[[noreturn]] void stopWriting(png_struct* png, const char*)
{
    png_longjmp(png, 1);
}

void ignoreWarning(png_struct*, const char*) noexcept { }

void* allocate(png_struct* png, png_alloc_size_t size) noexcept
{
    void* block = std::malloc(size);
    if (!block)
        static_cast<PngOutput*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}

void release(png_struct*, void* block) noexcept
{
    std::free(block);
}

// The write and info structures of one PNG, freed together.
class PngWriteStruct
{
public:
    explicit PngWriteStruct(PngOutput& output)
        : png_(png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &output, stopWriting, ignoreWarning,
                                         &output, allocate, release))
        , info_(png_ ? png_create_info_struct(png_) : nullptr)
    {
        if (!info_) {
            png_destroy_write_struct(&png_, nullptr);
            throw errorWithCode(kOutOfMemory);
        }
        png_set_write_fn(png_, &output, writeData, flushNothing);
    }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;
    ~PngWriteStruct() { png_destroy_write_struct(&png_, &info_); }

    png_struct* png() const { return png_; }
    png_info* info() const { return info_; }

private:
    png_struct* png_;
    png_info* info_;
};

struct Rows
{
    const std::uint32_t* first;
    std::size_t stride; // in pixels
    int width;
    int height;
};

// Hands the picture's rows to libpng as they are: each pixel 0xFFRRGGBB in the machine's byte
// order, the top byte dropped. libpng reports a fault by a longjmp back into this function, so it
// holds no object with a destructor and returns false then.
bool compressRows(png_struct* png, png_info* info, const Rows& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilters);
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_strategy(png, kCompressionStrategy);
    png_set_compression_buffer_size(png, kChunkBytes);
    png_write_info(png, info);
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < rows.height; ++y)
        png_write_row(png,
                      reinterpret_cast<const png_byte*>(
                          rows.first + static_cast<std::size_t>(y) * rows.stride));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

void writePng(std::ostream& out, const TBitmap& picture)
{
    PngOutput output { out, nullptr };
    PngWriteStruct png(output);
    const Rows rows { picture.Bits(),
                      static_cast<std::size_t>(picture.BytesPerLine()) / sizeof(std::uint32_t),
                      picture.Width(), picture.Height() };
    if (compressRows(png.png(), png.info(), rows))
        return;
    if (output.writeFault)
        std::rethrow_exception(output.writeFault);
    if (output.outOfMemory)
        throw errorWithCode(kOutOfMemory);
    // A picture without pixels, or libpng in a wrong state: the file is not written rather than
    // written broken.
    throw errnoError(EIO);
}
