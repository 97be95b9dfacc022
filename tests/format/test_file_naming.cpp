/*
 * Checks how a chosen path is reduced to a file name and when that name is refused. The name
 * starts where the path first differs from the folder and runs to the first character that cannot
 * belong to it. The first test feeds each computed name straight into the refusal check, since
 * cutting alone reports no error; the second tries the refusal check with names of its own.
 */
#include "commands/FileNaming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct NamingCase
{
    const char* label;
    std::string chosen;
    std::string folder;
    std::string expected;
    bool refused;
};

// Must stay above the table: both are built at run time in the order of their definition, and the
// rows copy this text.
const std::string kBilder = "/home/u/Bilder";

const NamingCase kNamingCases[] = {
    { "typed without extension", kBilder + "/Haus", kBilder, "/Haus", false },
    { "other extension dropped", kBilder + "/Haus.txt", kBilder, "/Haus", false },
    { "space ends the name", kBilder + "/mein Haus.pmo", kBilder, "/mein", false },
    { "hyphen ends the name", kBilder + "/Haus-2.pmo", kBilder, "/Haus", false },
    { "underscore and digit kept", kBilder + "/Bild_2.pmo", kBilder, "/Bild_2", false },
    { "umlaut refused",
      kBilder
          + "/\xC3\x9C"
            "bung.pmo",
      kBilder, "/", true },
    { "leading dot refused", kBilder + "/.pmo", kBilder, "/", true },
    { "folder with space and umlaut", "/home/u/Mein Ordner \xC3\x84/Haus.pmo",
      "/home/u/Mein Ordner \xC3\x84", "/Haus", false },
    { "root folder", "/Haus.pmo", "/", "Haus", false },
    { "root folder, leading dot", "/.pmo", "/", "", true },
    { "root folder, later slash ends the name", "/a/b.pmo", "/", "a", false },
    { "subfolder cut at its slash", kBilder + "/sub/Haus.pmo", kBilder, "/sub", false },
    { "double slash", kBilder + "//Haus", kBilder, "/", true },
    { "NUL ends the name", kBilder + "/Ha\0us.pmo"s, kBilder, "/Ha", false },
    { "control characters are no stop", kBilder + "/Ha\tus.pmo", kBilder, "/Ha\tus", false },
    { "DEL stops", kBilder + "/Ha\x7Fus", kBilder, "/Ha", false },
    { "byte 255 stops", kBilder + "/Ha\xFFus", kBilder, "/Ha", false },
    { "folder name continued", "/home/u/Bildertest/x.pmo", kBilder, "test", true },
    { "other folder altogether", "/etc/passwd", kBilder, "etc", true },
    { "chosen is the folder", kBilder, kBilder, "", true },
    { "chosen shorter than folder", "/home/u", kBilder, "", true },
    { "diverges at a slash", "/home/u/B/x.pmo", kBilder, "/x", false },
    { "empty choice", "", kBilder, "", true },
    { "letter case counts", "/home/u/bilder/Haus", kBilder, "bilder", true },
};

TEST(FileNaming, NameBehindTheFolder)
{
    for (const NamingCase& c : kNamingCases) {
        SCOPED_TRACE(c.label);
        const std::string name = fileNameFromChoice(c.chosen, c.folder);
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(isRefusedFileName(name, c.folder), c.refused);
    }
}

TEST(FileNaming, RefusalDependsOnTheFolderEnd)
{
    // A folder without a final slash needs a name that brings one, otherwise Haus would be glued
    // on as BilderHaus. A folder that ends in a slash takes the plain name.
    const struct
    {
        const char* label;
        const char* name;
        const char* folder;
        bool refused;
    } cases[] = {
        { "slash alone", "/", kBilder.c_str(), true },
        { "slash alone in root", "/", "/", true },
        { "empty", "", "/", true },
        { "plain name in root", "Haus", "/", false },
        { "slash name in folder", "/Haus", kBilder.c_str(), false },
        { "plain name glued to folder", "Haus", kBilder.c_str(), true },
        { "plain name in folder with slash", "Haus", "/home/u/", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isRefusedFileName(c.name, c.folder), c.refused);
    }
}

} // namespace
