// Every row of the table of output formats, written by the built pmo-render program as a file
// named by its extensions, by --format into a folder and to standard output, each output checked
// by what its format is on disk (signature, structure, the square's four sides), not by the
// program's own writers.
#include "tests/support/RecordImages.h"
#include "tests/tools/PmoRenderProcess.h"
#include "writers/OutputFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace {

// A red square of side 100, pen down: four moves, three turns between them and one after.
QString writeSquare(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("quadrat.pmo");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    for (int side = 0; side < 4; ++side) {
        for (const Bytes& bytes :
             { recordImage(1, 100, 0x0000FF, 1), recordImage(4, 90, 0x0000FF, 1) })
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<qint64>(bytes.size()));
    }
    return path;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int linesStartingWith(const QByteArray& text, const QByteArray& start)
{
    int n = 0;
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(start))
            ++n;
    return n;
}

std::uint32_t littleEndian32(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// What one written output must be; path names it where a file beside it counts (OBJ).
using Check = std::function<void(const QByteArray& bytes, const QString& path)>;

struct Expected
{
    Check check;
    bool toStandardOutput; // "-o -" writes it
    QStringList besideIt; // extensions of files written beside the output
};

// The formats as pmo-render documents them, each with a check of its own.
const std::map<std::string, Expected>& expectedFormats()
{
    static const std::map<std::string, Expected> formats = {
        { "png",
          { [](const QByteArray& bytes, const QString&) {
               EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
               const QImage image = QImage::fromData(bytes, "PNG");
               EXPECT_EQ(image.width(), 378);
               EXPECT_EQ(image.height(), 436);
               // The square from the middle (189, 218) 100 pixels right and up.
               EXPECT_EQ(image.pixel(239, 218) & 0xFFFFFF, 0xFF0000u) << "its bottom side";
               EXPECT_EQ(image.pixel(289, 168) & 0xFFFFFF, 0xFF0000u) << "its right side";
               EXPECT_EQ(image.pixel(239, 168) & 0xFFFFFF, 0xFFFFFFu) << "inside it";
           },
            false,
            {} } },
        { "svg",
          { [](const QByteArray& bytes, const QString&) {
               QXmlStreamReader xml(bytes);
               int lines = 0;
               bool root = true;
               while (!xml.atEnd()) {
                   if (xml.readNext() != QXmlStreamReader::StartElement)
                       continue;
                   if (root) {
                       EXPECT_EQ(xml.name(), QStringLiteral("svg"));
                       EXPECT_EQ(xml.attributes().value("width"), QStringLiteral("378"));
                       root = false;
                   }
                   if (xml.name() == QStringLiteral("line")
                       && xml.attributes().value("stroke") == QStringLiteral("#ff0000"))
                       ++lines;
               }
               EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
               EXPECT_EQ(lines, 4) << "one red line per side";
           },
            true,
            {} } },
        { "logo",
          { [](const QByteArray& bytes, const QString&) {
               EXPECT_EQ(linesStartingWith(bytes, "FD 100"), 4);
               EXPECT_EQ(linesStartingWith(bytes, "LT 90"), 4);
               for (const char c : bytes)
                   EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << "plain ASCII text";
           },
            true,
            {} } },
        { "obj",
          { [](const QByteArray& bytes, const QString& path) {
               EXPECT_EQ(linesStartingWith(bytes, "l "), 4) << "one line element per side";
               EXPECT_GE(linesStartingWith(bytes, "v "), 4);
               const QString material = QFileInfo(path).completeBaseName() + ".mtl";
               EXPECT_EQ(linesStartingWith(bytes, "mtllib " + material.toUtf8()), 1);
               const QByteArray mtl = contentOf(QFileInfo(path).dir().filePath(material));
               EXPECT_EQ(linesStartingWith(mtl, "newmtl "), 1) << "one pen colour";
           },
            false,
            { ".mtl" } } },
        { "stl",
          { [](const QByteArray& bytes, const QString&) {
               // Binary STL: an 80-byte header, the facet count, 50 bytes per facet.
               ASSERT_GE(bytes.size(), 84);
               const std::uint32_t facets = littleEndian32(bytes, 80);
               EXPECT_GE(facets, 12u);
               EXPECT_EQ(static_cast<std::uint64_t>(bytes.size()), 84 + 50ull * facets);
           },
            false,
            {} } },
        { "3mf",
          { [](const QByteArray& bytes, const QString&) {
               // A ZIP package whose local headers name the model part.
               EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
               EXPECT_TRUE(bytes.contains("3D/3dmodel.model"));
               EXPECT_TRUE(bytes.contains("[Content_Types].xml"));
           },
            false,
            {} } },
    };
    return formats;
}

// The files in the folder, by name.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

TEST(PmoRenderFormats, EveryFormatOfTheTableIsWrittenAsItsExtensionsAndNameSay)
{
    EXPECT_EQ(expectedFormats().size(), kOutputFormats.size()) << "a check for every format";
    QTemporaryDir dir;
    const QString input = writeSquare(dir);
    int n = 0;
    for (const OutputFormatInfo& info : kOutputFormats) {
        const std::string name(info.name);
        SCOPED_TRACE(name);
        const auto expected = expectedFormats().find(name);
        ASSERT_NE(expected, expectedFormats().end()) << "no check for this format";
        const Expected& format = expected->second;

        // Named by each of its extensions, in either case.
        for (const std::string_view extension : info.extensions) {
            if (extension.empty())
                continue;
            for (const QString& spelled :
                 { QString::fromUtf8(extension.data(), extension.size()),
                   QString::fromUtf8(extension.data(), extension.size()).toUpper() }) {
                SCOPED_TRACE(spelled.toStdString());
                const QString folder = dir.filePath(QString("by-name-%1").arg(++n));
                ASSERT_TRUE(QDir().mkpath(folder));
                const QString output = folder + "/bild" + spelled;
                const RunResult run = runPmoRender({ input, "-o", output });
                ASSERT_EQ(run.exitCode, 0) << run.err;
                format.check(contentOf(output), output);
                EXPECT_EQ(filesIn(folder).size(), 1 + format.besideIt.size());
            }
        }

        // By --format into a folder: the input's name with the first extension.
        const QString folder = dir.filePath(QString("folder-%1/").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const RunResult run
            = runPmoRender({ "--format", QString::fromUtf8(name), input, "-o", folder });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QString first
            = QString::fromUtf8(info.extensions.front().data(), info.extensions.front().size());
        QStringList written { "quadrat" + first };
        for (const QString& beside : format.besideIt)
            written << "quadrat" + beside;
        written.sort();
        EXPECT_EQ(filesIn(folder), written);
        format.check(contentOf(folder + "quadrat" + first), folder + "quadrat" + first);

        // To standard output, where the format can go there.
        const RunResult piped
            = runPmoRender({ "--format", QString::fromUtf8(name), input, "-o", "-" });
        if (format.toStandardOutput) {
            ASSERT_EQ(piped.exitCode, 0) << piped.err;
            format.check(QByteArray::fromStdString(piped.out), {});
        } else {
            EXPECT_EQ(piped.exitCode, 2);
            EXPECT_TRUE(piped.out.empty());
            EXPECT_NE(piped.err.find("-o - writes SVG or Logo text to standard output"),
                      std::string::npos)
                << piped.err;
        }
    }
}

} // namespace
