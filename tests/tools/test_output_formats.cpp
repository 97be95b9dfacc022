// The table of output formats as its readers rely on it: every name and extension leads to one
// format, and what the window and pmo-render show of it reads as written here.

#include "writers/OutputFormats.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct PathCase
{
    const char* path;
    std::optional<OutputFormat> format;
};

const PathCase kPathCases[] = {
    { "bild.png", OutputFormat::png },  { "BILD.PNG", OutputFormat::png },
    { "a/b.svg", OutputFormat::svg },   { "prog.logo", OutputFormat::logo },
    { "prog.LGO", OutputFormat::logo }, { "teil.obj", OutputFormat::obj },
    { "teil.Stl", OutputFormat::stl },  { "teil.3mf", OutputFormat::threeMf },
    { "teil.mtl", std::nullopt },       { "png", std::nullopt },
    { "bild.png.txt", std::nullopt },   { "", std::nullopt },
};

TEST(OutputFormats, AnOutputsNameTellsItsFormat)
{
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(formatOfPath(c.path), c.format);
    }
}

TEST(OutputFormats, NamesAndExtensionsLeadToOneFormatEach)
{
    std::set<std::string_view> names;
    std::set<std::string_view> extensions;
    for (const OutputFormatInfo& info : kOutputFormats) {
        SCOPED_TRACE(std::string(info.name));
        EXPECT_TRUE(names.insert(info.name).second);
        EXPECT_EQ(formatNamed(info.name), info.format);
        EXPECT_EQ(&formatInfo(info.format), &info);
        for (const std::string_view extension : info.extensions) {
            if (extension.empty())
                continue;
            EXPECT_TRUE(extensions.insert(extension).second);
            EXPECT_EQ(formatOfPath(std::string("x").append(extension)), info.format);
        }
        // The dialog's filter lists the extension that new names get.
        if (info.place > 0) {
            EXPECT_NE(info.dialogFilter.find(std::string("*").append(info.extensions.front())),
                      std::string_view::npos);
        }
    }
    EXPECT_EQ(formatNamed("PNG"), std::nullopt) << "--format takes the names as written";
    EXPECT_EQ(formatNamed("jpg"), std::nullopt);
}

TEST(OutputFormats, TheListOfNamesReadsAsMessagesShowIt)
{
    EXPECT_EQ(formatNameList(), "png, svg, logo, obj, stl or 3mf");
    EXPECT_TRUE(isModel(OutputFormat::stl));
    EXPECT_TRUE(isModel(OutputFormat::obj));
    EXPECT_FALSE(isModel(OutputFormat::svg));
    EXPECT_FALSE(isModel(OutputFormat::logo));
}

// pmo-render writes each output by these marks alone: a model is either a printable solid or the
// path's lines with their material file, and only text goes to standard output.
TEST(OutputFormats, HowEachFormatIsWrittenFitsWhatItIs)
{
    for (const OutputFormatInfo& info : kOutputFormats) {
        SCOPED_TRACE(std::string(info.name));
        const bool model = info.kind == OutputFormatInfo::Kind::model;
        const bool solid = info.solid != SolidFormat::none;
        EXPECT_EQ(isSolid(info.format), solid);
        EXPECT_TRUE(!solid || model);
        EXPECT_TRUE(!info.colours || solid);
        EXPECT_EQ(info.materialFile, model && !solid);
        EXPECT_TRUE(!info.text || !model);
    }
    EXPECT_TRUE(formatInfo(OutputFormat::svg).text);
    EXPECT_FALSE(formatInfo(OutputFormat::png).text);
    EXPECT_EQ(formatInfo(OutputFormat::svg).picture, PictureFormat::svg);
    EXPECT_EQ(formatInfo(OutputFormat::stl).solid, SolidFormat::stl);
    EXPECT_TRUE(formatInfo(OutputFormat::threeMf).colours);
    EXPECT_FALSE(formatInfo(OutputFormat::stl).colours);
}

} // namespace
