// pmo-render draws straight from the file, block by block, keeping no list: its PNG pixels, SVG
// bytes and Logo text must be those of the list that holds the whole file, drawn once; and an
// input that fails, however late, leaves no output behind.

#include "files/CommandFileReader.h"
#include "commands/Pumoliste_U.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/PipeWriter.h"
#include "tests/support/RecordTestSupport.h"
#include "tests/support/TempDirTest.h"
#include "tests/support/TextComparison.h"
#include "tools/PmoRender.h"
#include "tools/RenderOptions.h"
#include "writers/DrawPicture.h"
#include "writers/LogoWriter.h"
#include "writers/SvgWriter.h"

#include "PngPixels.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A walk of n commands of every kind, most lines on the picture, some beside it, with colour
// and pen changes and a few unknown codes; every block of the reader draws something else.
std::vector<tbefehl> walk(std::size_t n)
{
    constexpr TColor kColours[] = { clRed, clNavy, clGreen, clPurple, clTeal, clMaroon };
    std::vector<tbefehl> records;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t r = state >> 8;
        const auto code = static_cast<std::uint8_t>(r % 23 == 0 ? 200 : 1 + r % 8);
        const double value = code <= 2 ? 1 + r % 37 : 5 + r % 170;
        records.push_back(tbefehl { code, value, kColours[(i / 7) % 6], r % 5 != 0 });
    }
    return records;
}

Bytes imagesOf(const std::vector<tbefehl>& records)
{
    Bytes bytes;
    for (const tbefehl& b : records) {
        const Bytes one = recordImage(b);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

RenderOptions pictureOptions()
{
    RenderOptions options;
    options.width = 201;
    options.height = 150;
    options.viewX = 30;
    options.viewY = -20;
    options.viewZ = 10;
    options.background = clYellow;
    return options;
}

// The outputs of the list that holds every record, drawn once as before.
struct Expected
{
    std::vector<std::uint32_t> pixels;
    std::string svg;
    std::string logo;
};

Expected listOutputs(const std::vector<tbefehl>& records, const RenderOptions& options)
{
    Expected expected;
    {
        tpumoliste liste;
        appendAll(liste, records);
        drawPicture(liste, options);
        const std::uint32_t* bits = liste.Bits();
        expected.pixels.assign(bits,
                               bits + static_cast<std::size_t>(options.width) * options.height);
    }
    {
        tpumoliste liste;
        appendAll(liste, records);
        std::ostringstream out;
        SvgWriter svg(out, options.width, options.height, options.background);
        drawPicture(liste, options, RedrawObservers { &svg, nullptr });
        svg.finish();
        expected.svg = out.str();
    }
    std::ostringstream logo;
    writeLogo(logo, storeOf(records));
    expected.logo = logo.str();
    return expected;
}

std::string textOf(const Bytes& bytes)
{
    return { bytes.begin(), bytes.end() };
}

struct Rendered
{
    int status = -1;
    std::string err;
};

Rendered render(RenderOptions options, const std::string& input, const std::string& output,
                OutputFormat format)
{
    options.inputs = { input };
    options.output = output;
    options.format = format;
    std::ostringstream out;
    std::ostringstream err;
    Rendered rendered;
    rendered.status = runPmoRender(options, out, err);
    rendered.err = err.str();
    EXPECT_EQ("", out.str());
    return rendered;
}

struct FormatCase
{
    OutputFormat format;
    const char* name;
};

constexpr FormatCase kFormats[] = {
    { OutputFormat::png, "out.png" },
    { OutputFormat::svg, "out.svg" },
    { OutputFormat::logo, "out.logo" },
};

// Where the input comes from: the file itself, or its bytes through a pipe.
class InputSource
{
public:
    InputSource(const std::string& file, const Bytes& content, bool pipe)
        : file_(file)
    {
        if (pipe)
            pipe_.emplace(content);
    }
    std::string path() const { return pipe_ ? pipe_->path() : file_; }

private:
    std::string file_;
    std::optional<PipeWriter> pipe_;
};

using StreamedRender = TempDirTest;

TEST_F(StreamedRender, OutputsAreThoseOfTheWholeList)
{
    constexpr std::size_t kBlock = kStreamedBlockRecords;
    struct Case
    {
        const char* name;
        std::size_t records;
        bool pipe;
    };
    const Case cases[] = {
        { "no record", 0, false },
        { "one record", 1, false },
        { "exactly one block", kBlock, false },
        { "one block and one", kBlock + 1, false },
        { "several blocks and a part", 3 * kBlock + 17, false },
        { "a pipe of several blocks", 2 * kBlock + 5, true },
        { "an empty pipe", 0, true },
    };
    const RenderOptions options = pictureOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<tbefehl> records = walk(c.records);
        const Bytes content = imagesOf(records);
        const std::string file = dir.file("drawing.pmo");
        ASSERT_TRUE(writeBytes(file, content));
        const Expected expected = listOutputs(records, options);
        for (const FormatCase& f : kFormats) {
            SCOPED_TRACE(f.name);
            const InputSource input(file, content, c.pipe);
            const std::string output = dir.file(f.name);
            const Rendered rendered = render(options, input.path(), output, f.format);
            ASSERT_EQ(0, rendered.status) << rendered.err;
            EXPECT_EQ("", rendered.err);
            const std::optional<Bytes> written = readBytes(output);
            ASSERT_TRUE(written);
            if (f.format == OutputFormat::png)
                EXPECT_TRUE(expected.pixels == decodedPngPixels(written->data(), written->size()));
            else if (f.format == OutputFormat::svg)
                EXPECT_TRUE(sameText(expected.svg, textOf(*written)));
            else
                EXPECT_TRUE(sameText(expected.logo, textOf(*written)));
        }
    }
}

TEST_F(StreamedRender, AnInputThatFailsLateLeavesNoOutput)
{
    constexpr std::size_t kBlock = kStreamedBlockRecords;
    struct Case
    {
        const char* name;
        std::size_t records;
        std::size_t extraBytes;
        bool pipe;
        std::string message; // after the input's name
    };
    const Case cases[] = {
        { "a short last record after several blocks", 2 * kBlock + 3, 7, false,
          ": Datei nicht vorhanden oder falsches Dateiformat!\n" },
        { "a short record alone", 0, 23, false,
          ": Datei nicht vorhanden oder falsches Dateiformat!\n" },
        { "a pipe ending inside a record", kBlock + 2, 5, true,
          ": E/A-Fehler 100: Versuch hinter dem Dateiende zu lesen\n" },
    };
    const Bytes old = { 'o', 'l', 'd' };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes content = concat({ imagesOf(walk(c.records)), Bytes(c.extraBytes, 0x11) });
        const std::string file = dir.file("drawing.pmo");
        ASSERT_TRUE(writeBytes(file, content));
        for (const FormatCase& f : kFormats) {
            SCOPED_TRACE(f.name);
            const std::string output = dir.file(f.name);
            // Without an older output nothing appears; an older one stays as it was.
            for (const bool older : { false, true }) {
                if (older) {
                    ASSERT_TRUE(writeBytes(output, old));
                }
                const InputSource input(file, content, c.pipe);
                const Rendered rendered = render(pictureOptions(), input.path(), output, f.format);
                EXPECT_EQ(1, rendered.status);
                EXPECT_EQ(input.path() + c.message, rendered.err);
                EXPECT_EQ(older ? std::optional<Bytes>(old) : std::nullopt, readBytes(output));
                EXPECT_EQ((older ? std::set<std::string> { "drawing.pmo", f.name }
                                 : std::set<std::string> { "drawing.pmo" }),
                          folderEntries(dir.path()));
            }
            ASSERT_EQ(0, ::unlink(output.c_str()));
        }
    }
}

// An output with a second name is rewritten in place, its content made twice: the input is
// read twice, and a fault in it is found before the old content is touched.
TEST_F(StreamedRender, AnOutputRewrittenInPlaceGetsTheWholeDrawingOrNothing)
{
    const std::vector<tbefehl> records = walk(kStreamedBlockRecords + 9);
    const std::string file = dir.file("drawing.pmo");
    const std::string output = dir.file("out.svg");
    const std::string otherName = dir.file("other.svg");
    const Bytes old = { 'o', 'l', 'd' };
    ASSERT_TRUE(writeBytes(output, old));
    ASSERT_EQ(0, ::link(output.c_str(), otherName.c_str()));

    ASSERT_TRUE(writeBytes(file, concat({ imagesOf(records), Bytes(5, 0) })));
    const Rendered failed = render(pictureOptions(), file, output, OutputFormat::svg);
    EXPECT_EQ(1, failed.status);
    EXPECT_EQ(old, readBytes(otherName));

    ASSERT_TRUE(writeBytes(file, imagesOf(records)));
    const Rendered rendered = render(pictureOptions(), file, output, OutputFormat::svg);
    ASSERT_EQ(0, rendered.status) << rendered.err;
    const std::string expected = listOutputs(records, pictureOptions()).svg;
    EXPECT_TRUE(sameText(expected, textOf(*readBytes(output))));
    EXPECT_TRUE(sameText(expected, textOf(*readBytes(otherName))));
}

// A pipe takes every byte as it is written, so nothing may go into it before the whole input
// has been read; the drawing's text fills the writer's buffer several times over.
TEST_F(StreamedRender, APipeAsOutputGetsNothingFromAnInputThatFailsLate)
{
    std::vector<tbefehl> records;
    for (int i = 0; i < 8000; ++i)
        records.push_back(i % 2 == 0 ? tbefehl { 1, 20, clRed, true }
                                     : tbefehl { 4, 90, clRed, true });
    const std::string file = dir.file("drawing.pmo");
    const std::string fifo = dir.file("out.svg");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // Opened first without waiting, so that the program's opening finds a reader, and made
    // large enough for the whole text.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    if (::fcntl(readEnd, F_SETPIPE_SZ, 1 << 20) < (1 << 20)) {
        ::close(readEnd);
        GTEST_SKIP() << "no pipe of 1 MiB here";
    }
    auto drain = [readEnd] {
        std::string got;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        return got;
    };

    ASSERT_TRUE(writeBytes(file, concat({ imagesOf(records), Bytes(5, 0) })));
    const Rendered failed = render(pictureOptions(), file, fifo, OutputFormat::svg);
    EXPECT_EQ(1, failed.status);
    EXPECT_EQ(0u, drain().size());

    ASSERT_TRUE(writeBytes(file, imagesOf(records)));
    const Rendered rendered = render(pictureOptions(), file, fifo, OutputFormat::svg);
    ASSERT_EQ(0, rendered.status) << rendered.err;
    const std::string expected = listOutputs(records, pictureOptions()).svg;
    EXPECT_GT(expected.size(), 3u * 65536);
    EXPECT_TRUE(sameText(expected, drain()));
    ::close(readEnd);
}

} // namespace
