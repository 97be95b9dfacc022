#include "writers/ThreeMfWriter.h"

#include "commands/ColourNames.h"

#include <zip.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kContentTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
 <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
 <Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/>
</Types>
)";

constexpr std::string_view kRelationships = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/>
</Relationships>
)";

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
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                  unsigned((c >> 16) & 0xFF));
    return text;
}

std::string modelXml(const SolidPart& solid)
{
    const bool coloured
        = !solid.colours.empty() && solid.triangleColours.size() == solid.triangles.size();
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<model unit="millimeter" xml:lang="en-US" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">
 <resources>
)";
    if (coloured) {
        xml += "  <basematerials id=\"1\">\n";
        for (const TColor colour : solid.colours) {
            xml += "   <base name=\"" + colourName(colour) + "\" displaycolor=\""
                + hexColour(colour) + "\"/>\n";
        }
        xml += "  </basematerials>\n";
    }
    // One object: a slicer places and arranges the drawing as one piece, as it does the STL.
    xml += "  <object id=\"2\" type=\"model\" name=\"Zeichnung\"";
    if (coloured) {
        xml += " pid=\"1\" pindex=\"0\"";
    }
    xml += ">\n   <mesh>\n    <vertices>\n";
    for (const auto& v : solid.vertices) {
        xml += "     <vertex x=\"";
        appendNumber(xml, v[0]);
        xml += "\" y=\"";
        appendNumber(xml, v[1]);
        xml += "\" z=\"";
        appendNumber(xml, v[2]);
        xml += "\"/>\n";
    }
    xml += "    </vertices>\n    <triangles>\n";
    for (std::size_t i = 0; i < solid.triangles.size(); ++i) {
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
    xml += "    </triangles>\n   </mesh>\n  </object>\n";
    xml += " </resources>\n <build>\n  <item objectid=\"2\"/>\n </build>\n</model>\n";
    return xml;
}

struct SourceFree
{
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct ArchiveDiscard
{
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

void require(bool ok, const char* what)
{
    if (!ok) {
        throw ThreeMfError(std::string("3MF package: ") + what);
    }
}

void addEntry(zip_t* archive, const char* name, std::string_view content)
{
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    require(source != nullptr, "no memory for an entry");
    if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        require(false, "an entry could not be added");
    }
}

} // namespace

void write3mf(std::ostream& out, const SolidPart& solid)
{
    const std::string model = modelXml(solid);
    zip_error_t error;
    zip_error_init(&error);
    // The package is made in memory, then copied to out.
    Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    require(buffer != nullptr, "no memory");
    Archive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    require(archive != nullptr, "cannot be started");
    zip_source_keep(buffer.get()); // the archive's close would free it otherwise
    addEntry(archive.get(), "[Content_Types].xml", kContentTypes);
    addEntry(archive.get(), "_rels/.rels", kRelationships);
    addEntry(archive.get(), "3D/3dmodel.model", model);
    require(zip_close(archive.get()) == 0, "cannot be finished");
    archive.release(); // zip_close freed it
    require(zip_source_open(buffer.get()) == 0, "cannot be read back");
    char chunk[1 << 16];
    zip_int64_t n = 0;
    while ((n = zip_source_read(buffer.get(), chunk, sizeof chunk)) > 0) {
        out.write(chunk, n);
    }
    zip_source_close(buffer.get());
    require(n == 0, "cannot be read back");
}
