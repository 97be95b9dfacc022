#include "writers/ThreeMfWriter.h"
#include "writers/WorkerArena.h"

#include "commands/ColourNames.h"

#include <tbb/parallel_for.h>
#include <zlib.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kContentTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
 <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
 <Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>
</Types>
)";

// Target names the model entry from the package root, so it has to change together with the name
// passed to addEntry in write3mf.
constexpr std::string_view kRelationships = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>
</Relationships>
)";

// Vertices or triangles whose text is made and compressed by one task: a fixed number, so that
// the package has the same bytes whatever the number of threads.
constexpr std::size_t kChunkElements = 1 << 14;
// zlib's default: the package is about a third of the size it has at the fastest level, and the
// chunks are compressed in parallel.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;

// std::to_chars gives the shortest digits that read back as the same float and ignores the locale,
// so the decimal separator stays a point. It writes no terminating zero, hence the append by
// range.
void appendNumber(std::string& text, float value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

void appendNumber(std::string& text, std::uint32_t value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, result.ptr);
}

// The colour as #RRGGBB.
std::string hexColour(TColor c)
{
    // Red is the low byte: 0x00FF8000 gives #0080FF. Eight chars hold the seven visible ones and
    // the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return text;
}

bool isColoured(const SolidPart& solid)
{
    return !solid.colours.empty() && solid.triangleColours.size() == solid.triangles.size();
}

std::string modelHead(const SolidPart& solid)
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<model unit="millimeter" xml:lang="en-US" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">
 <resources>
)";
    if (isColoured(solid)) {
        xml += "  <basematerials id=\"1\">\n";
        for (const TColor colour : solid.colours) {
            xml += "   <base name=\"" + colourName(colour) + "\" displaycolor=\""
                + hexColour(colour) + "\"/>\n";
        }
        xml += "  </basematerials>\n";
    }
    // One object: a slicer places and arranges the drawing as one piece, as it does the STL.
    xml += "  <object id=\"2\" type=\"model\" name=\"Zeichnung\"";
    if (isColoured(solid)) {
        xml += " pid=\"1\" pindex=\"0\"";
    }
    xml += ">\n   <mesh>\n    <vertices>\n";
    return xml;
}

void appendVertices(std::string& xml, const SolidPart& solid, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        const auto& v = solid.vertices[i];
        xml += "     <vertex x=\"";
        appendNumber(xml, v[0]);
        xml += "\" y=\"";
        appendNumber(xml, v[1]);
        xml += "\" z=\"";
        appendNumber(xml, v[2]);
        xml += "\"/>\n";
    }
}

void appendTriangles(std::string& xml, const SolidPart& solid, std::size_t from, std::size_t to)
{
    const bool coloured = isColoured(solid);
    for (std::size_t i = from; i < to; ++i) {
        const auto& t = solid.triangles[i];
        xml += "     <triangle v1=\"";
        appendNumber(xml, t[0]);
        xml += "\" v2=\"";
        appendNumber(xml, t[1]);
        xml += "\" v3=\"";
        appendNumber(xml, t[2]);
        if (coloured) {
            xml += "\" pid=\"1\" p1=\"";
            appendNumber(xml, solid.triangleColours[i]);
        }
        xml += "\"/>\n";
    }
}

// One piece of an entry's text, compressed on its own: raw deflate blocks that end on a byte,
// the last piece's marked final, so that the pieces one after the other are one deflate stream.
struct Compressed
{
    std::vector<char> bytes;
    std::uint32_t crc = 0;
    std::uint64_t size = 0; // of the text
};

class Deflater
{
public:
    Deflater()
    {
        if (deflateInit2(&stream_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw ThreeMfError("3MF package: no memory for compressing");
        }
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    Compressed operator()(std::string_view text, bool last)
    {
        Compressed c;
        c.size = text.size();
        c.crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream_.avail_in = uInt(text.size());
        // Room for all at once, and more as long as zlib fills what it is given.
        std::size_t used = 0;
        c.bytes.resize(deflateBound(&stream_, uLong(text.size())) + 64);
        for (;;) {
            stream_.next_out = reinterpret_cast<Bytef*>(c.bytes.data() + used);
            stream_.avail_out = uInt(c.bytes.size() - used);
            const int status = deflate(&stream_, last ? Z_FINISH : Z_SYNC_FLUSH);
            used = c.bytes.size() - stream_.avail_out;
            if (status == Z_STREAM_ERROR) {
                throw ThreeMfError("3MF package: cannot be compressed");
            }
            if (stream_.avail_in == 0 && stream_.avail_out > 0
                && (!last || status == Z_STREAM_END)) {
                break;
            }
            c.bytes.resize(c.bytes.size() * 2);
        }
        c.bytes.resize(used);
        return c;
    }

private:
    z_stream stream_ {};
};

// An entry of the package: its name and its compressed text.
struct Entry
{
    std::string name;
    std::vector<Compressed> pieces;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t offset = 0; // of its local header
};

void sumUp(Entry& e)
{
    for (const Compressed& c : e.pieces) {
        e.crc = std::uint32_t(crc32_combine(e.crc, c.crc, z_off_t(c.size)));
        e.size += c.size;
        e.compressedSize += c.bytes.size();
    }
}

Entry smallEntry(std::string name, std::string_view text)
{
    Entry e { std::move(name), {} };
    e.pieces.push_back(Deflater()(text, true));
    sumUp(e);
    return e;
}

// The model's text in pieces made and compressed in parallel.
Entry modelEntry(const SolidPart& solid)
{
    const std::size_t vertexChunks = (solid.vertices.size() + kChunkElements - 1) / kChunkElements;
    const std::size_t triangleChunks
        = (solid.triangles.size() + kChunkElements - 1) / kChunkElements;
    // The head, the vertices' chunks, the triangles' chunks, the tail.
    const std::size_t count = vertexChunks + triangleChunks + 2;
    Entry e { "3D/3dmodel.model", {} };
    e.pieces.resize(count);
    // A chunk's text and its deflater's state are what one thread holds at a time.
    withinWorkerBudget(kChunkElements * 128, [&] {
        tbb::parallel_for(std::size_t(0), count, [&](std::size_t k) {
            std::string xml;
            if (k == 0) {
                xml = modelHead(solid);
            } else if (k <= vertexChunks) {
                const std::size_t from = (k - 1) * kChunkElements;
                appendVertices(xml, solid, from,
                               std::min(solid.vertices.size(), from + kChunkElements));
                if (k == vertexChunks) {
                    xml += "    </vertices>\n    <triangles>\n";
                }
            } else if (k < count - 1) {
                const std::size_t from = (k - 1 - vertexChunks) * kChunkElements;
                appendTriangles(xml, solid, from,
                                std::min(solid.triangles.size(), from + kChunkElements));
            } else {
                if (vertexChunks == 0) {
                    xml += "    </vertices>\n    <triangles>\n";
                }
                xml += "    </triangles>\n   </mesh>\n  </object>\n";
                xml += " </resources>\n <build>\n  <item objectid=\"2\"/>\n </build>\n</model>\n";
            }
            e.pieces[k] = Deflater()(xml, k == count - 1);
        });
    });
    sumUp(e);
    return e;
}

void put16(std::string& out, std::uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// ZIP's MS-DOS date of 1 January 1980, the earliest it has: the package's bytes depend on the
// solid alone.
constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint32_t kDeflated = 8;
constexpr std::uint32_t kVersion = 20; // 2.0: deflate

// What a local header and a central directory record share after the version fields.
void putCommon(std::string& out, const Entry& e)
{
    put16(out, 0); // no flags: names are ASCII, sizes known in advance
    put16(out, kDeflated);
    put16(out, 0); // time
    put16(out, kDosDate);
    put32(out, e.crc);
    put32(out, std::uint32_t(e.compressedSize));
    put32(out, std::uint32_t(e.size));
    put16(out, std::uint32_t(e.name.size()));
    put16(out, 0); // no extra field
}

} // namespace

void write3mf(std::ostream& out, const SolidPart& solid)
{
    std::vector<Entry> entries;
    entries.push_back(smallEntry("[Content_Types].xml", kContentTypes));
    entries.push_back(smallEntry("_rels/.rels", kRelationships));
    entries.push_back(modelEntry(solid));
    std::uint64_t offset = 0;
    for (Entry& e : entries) {
        // Without ZIP64 every size and offset must keep within 32 bits.
        if (e.size > 0xFFFFFFFFu || offset + e.compressedSize + 30 + e.name.size() > 0xFFFFFFFFu) {
            throw ThreeMfError("3MF package: the model is too large for a package");
        }
        e.offset = offset;
        std::string header;
        put32(header, 0x04034B50);
        put16(header, kVersion);
        putCommon(header, e);
        header += e.name;
        out.write(header.data(), std::streamsize(header.size()));
        for (const Compressed& c : e.pieces) {
            out.write(c.bytes.data(), std::streamsize(c.bytes.size()));
        }
        offset += header.size() + e.compressedSize;
    }
    std::string directory;
    for (const Entry& e : entries) {
        put32(directory, 0x02014B50);
        put16(directory, kVersion); // made by: MS-DOS, version 2.0
        put16(directory, kVersion);
        putCommon(directory, e);
        put16(directory, 0); // no comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, std::uint32_t(e.offset));
        directory += e.name;
    }
    std::string end;
    put32(end, 0x06054B50);
    put16(end, 0); // this disk
    put16(end, 0); // the directory's disk
    put16(end, std::uint32_t(entries.size()));
    put16(end, std::uint32_t(entries.size()));
    put32(end, std::uint32_t(directory.size()));
    put32(end, std::uint32_t(offset));
    put16(end, 0); // no comment
    out.write(directory.data(), std::streamsize(directory.size()));
    out.write(end.data(), std::streamsize(end.size()));
}
