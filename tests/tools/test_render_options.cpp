/*
 * Checks the command-line parser by running tables of argument lists through it and comparing what
 * comes back: either a filled set of options or an error text. Rows that must be accepted state
 * the resulting option values, defaults included; rows that must be refused state a part of the
 * error or its full wording. The loops name the current row through SCOPED_TRACE, so a failure
 * tells which command line caused it. Two shorter tests cover neighbouring functions: the path of
 * the material file that goes with an OBJ, and the entry point that takes argc and argv.
 */
#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

namespace {

// Lets a test write a command line as a braced list. The program name is not part of it, so the
// first element is already an argument. The views point into string literals, which outlive the
// call.
ParsedOptions parse(std::vector<std::string_view> args)
{
    return parseRenderOptions(args);
}

// One command line that must parse, with the values expected afterwards. The rows are filled by
// position, so a new field has to go into each row at the same place, and swapping two fields of
// the same type would still compile.
struct AcceptedCase
{
    const char* name;
    std::vector<std::string_view> args;
    RenderOptions::Mode mode;
    OutputFormat format;
    // 378 by 436 is what a row expects when its command line has no --size.
    int width;
    int height;
    // Three angles in the order of the --view value: "30,-45.5,1e2" gives 30, -45.5 and 100, so
    // signs, fractions and exponents are all read.
    double viewX, viewY, viewZ;
    // White unless --background is given, either by a colour name such as clAqua or as a
    // hexadecimal number after a dollar sign: $00C0DCC0 becomes 0x00C0DCC0.
    TColor background;
    bool glyph;
    char separator;
};

// Rows cover the order of arguments, both ways of giving a value ("--size 100x50" and
// "--size=1x16384"), and precedence: --format svg wins over an output named a.png, and --help wins
// over --list even though no file follows. The size 1x16384 sits on both ends of the permitted
// range. After "--", "-odd.pmo" counts as a file name instead of an unknown option.
const AcceptedCase kAccepted[] = {
    { "defaults for a png file",
      { "a.pmo", "-o", "a.png" },
      RenderOptions::Mode::render,
      OutputFormat::png,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "svg by extension, upper case",
      { "a.pmo", "-o", "A.SVG" },
      RenderOptions::Mode::render,
      OutputFormat::svg,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "logo by extension",
      { "-o", "a.logo", "a.pmo" },
      RenderOptions::Mode::render,
      OutputFormat::logo,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "--format beats the extension",
      { "a.pmo", "--format", "svg", "-o", "a.png" },
      RenderOptions::Mode::render,
      OutputFormat::svg,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "every option with a separate value",
      { "--size", "100x50", "--view", "30,-45.5,1e2", "--background", "clAqua", "--no-glyph",
        "a.pmo", "-o", "out.png" },
      RenderOptions::Mode::render,
      OutputFormat::png,
      100,
      50,
      30,
      -45.5,
      100,
      clAqua,
      false,
      ',' },
    { "values after '=' and --output",
      { "--size=1x16384", "--view=0,0,-90", "--background=$00C0DCC0", "--output=x.svg", "a.pmo" },
      RenderOptions::Mode::render,
      OutputFormat::svg,
      1,
      16384,
      0,
      0,
      -90,
      0x00C0DCC0,
      true,
      ',' },
    { "folder output defaults to png",
      { "a.pmo", "b.pmo", "-o", "out/" },
      RenderOptions::Mode::render,
      OutputFormat::png,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "folder output with svg",
      { "a.pmo", "b.pmo", "--format", "svg", "-o", "out/" },
      RenderOptions::Mode::render,
      OutputFormat::svg,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "list with separator",
      { "--list", "--decimal-separator", ".", "a.pmo" },
      RenderOptions::Mode::list,
      OutputFormat::png,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      '.' },
    { "file name after --",
      { "--list", "--", "-odd.pmo" },
      RenderOptions::Mode::list,
      OutputFormat::png,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "help wins over everything",
      { "--list", "--help" },
      RenderOptions::Mode::help,
      OutputFormat::png,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
    { "short help without files",
      { "-h" },
      RenderOptions::Mode::help,
      OutputFormat::png,
      378,
      436,
      0,
      0,
      0,
      clWhite,
      true,
      ',' },
};

TEST(RenderOptions, AcceptedCommandLines)
{
    for (const AcceptedCase& c : kAccepted) {
        SCOPED_TRACE(c.name);
        const ParsedOptions parsed = parse(c.args);
        // Has to be the fatal form: the next line dereferences the optional, which is undefined
        // when it is empty. A failure here therefore ends the test, and the later rows are not
        // run.
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        const RenderOptions& o = *parsed.options;
        EXPECT_EQ(o.mode, c.mode);
        // The format is compared for rendering only. Rows for list and help carry png merely to
        // fill the position, so they say nothing about the format the parser leaves in those
        // modes.
        if (o.mode == RenderOptions::Mode::render) {
            EXPECT_EQ(o.format, c.format);
        }
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_DOUBLE_EQ(o.viewX, c.viewX);
        EXPECT_DOUBLE_EQ(o.viewY, c.viewY);
        EXPECT_DOUBLE_EQ(o.viewZ, c.viewZ);
        EXPECT_EQ(o.background, c.background);
        EXPECT_EQ(o.glyph, c.glyph);
        EXPECT_EQ(o.decimalSeparator, c.separator);
    }
}

TEST(RenderOptions, KeepsInputsInOrderAndTheOutput)
{
    // The output stands between the inputs, so "dir/" must be taken as the value of -o without
    // disturbing the order of the files around it. A lone "-" is an input, not an option, and the
    // upper-case ending of "c.PMO" is kept as typed.
    const ParsedOptions parsed = parse({ "b.pmo", "-o", "dir/", "a.pmo", "-", "c.PMO" });
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    // The extra parentheses around the expected vector are needed: the preprocessor would
    // otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(parsed.options->inputs,
              (std::vector<std::string> { "b.pmo", "a.pmo", "-", "c.PMO" }));
    EXPECT_EQ(parsed.options->output, "dir/");
    EXPECT_TRUE(parsed.options->outputIsFolder());
}

// One command line that must be refused. It also serves the table of three-dimensional formats
// further down.
struct RejectedCase
{
    const char* name;
    std::vector<std::string_view> args;
    // Searched for anywhere in the error, so the rest of the wording may change freely. It must
    // not be empty, because an empty text is found in every string and the check would then prove
    // nothing.
    std::string_view errorPart;
};

// The size rows probe how numbers are read: "0x10" is a width of zero and a height of 10, not
// hexadecimal 16; 99999999999 does not fit a 32-bit int; "10x10px" and "10x10x10" leave text over
// after two good numbers. For --view, 1e309 lies beyond the largest double, about 1.8e308, and nan
// and inf are refused although common number parsers accept those words.
const RejectedCase kRejected[] = {
    { "nothing at all", {}, "no command file" },
    { "no output", { "a.pmo" }, "no output" },
    { "unknown extension", { "a.pmo", "-o", "a.bmp" }, "format" },
    { "unknown format", { "a.pmo", "--format", "gif", "-o", "a.png" }, "gif" },
    { "unknown option", { "a.pmo", "-o", "a.png", "--colour" }, "--colour" },
    { "flag given a value", { "a.pmo", "-o", "a.png", "--no-glyph=1" }, "--no-glyph=1" },
    { "option without its value", { "a.pmo", "-o" }, "-o needs a value" },
    { "two files into one output", { "a.pmo", "b.pmo", "-o", "a.png" }, "folder" },
    { "list of two files", { "--list", "a.pmo", "b.pmo" }, "exactly one" },
    { "size without x", { "--size", "378", "a.pmo", "-o", "a.png" }, "--size" },
    { "size zero", { "--size", "0x10", "a.pmo", "-o", "a.png" }, "--size" },
    { "size negative", { "--size", "-5x10", "a.pmo", "-o", "a.png" }, "--size" },
    { "size too large", { "--size", "16385x10", "a.pmo", "-o", "a.png" }, "--size" },
    { "size overflowing int", { "--size", "99999999999x10", "a.pmo", "-o", "a.png" }, "--size" },
    { "size with trailing text", { "--size", "10x10px", "a.pmo", "-o", "a.png" }, "--size" },
    { "size with a third part", { "--size", "10x10x10", "a.pmo", "-o", "a.png" }, "--size" },
    { "view with two angles", { "--view", "1,2", "a.pmo", "-o", "a.png" }, "--view" },
    { "view with four angles", { "--view", "1,2,3,4", "a.pmo", "-o", "a.png" }, "--view" },
    { "view with an empty angle", { "--view", "1,,3", "a.pmo", "-o", "a.png" }, "--view" },
    { "view with nan", { "--view", "nan,0,0", "a.pmo", "-o", "a.png" }, "--view" },
    { "view with infinity", { "--view", "0,inf,0", "a.pmo", "-o", "a.png" }, "--view" },
    { "view beyond double", { "--view", "0,0,1e309", "a.pmo", "-o", "a.png" }, "--view" },
    { "unknown colour", { "--background", "clPink", "a.pmo", "-o", "a.png" }, "clPink" },
    { "separator of two characters",
      { "--list", "--decimal-separator", ",,", "a.pmo" },
      "--decimal-separator" },
    { "digit as separator",
      { "--list", "--decimal-separator", "5", "a.pmo" },
      "--decimal-separator" },
    { "tab as separator",
      { "--list", "--decimal-separator", "\t", "a.pmo" },
      "--decimal-separator" },
    // Any other character would give numbers that neither the window nor a spreadsheet reads.
    { "semicolon as separator",
      { "--list", "--decimal-separator", ";", "a.pmo" },
      "--decimal-separator" },
    { "letter as separator",
      { "--list", "--decimal-separator", "e", "a.pmo" },
      "--decimal-separator" },
    { "minus as separator", { "--list", "--decimal-separator=-", "a.pmo" }, "--decimal-separator" },
};

TEST(RenderOptions, RejectedCommandLinesSayWhy)
{
    for (const RejectedCase& c : kRejected) {
        SCOPED_TRACE(c.name);
        const ParsedOptions parsed = parse(c.args);
        // Nothing is dereferenced here, so the non-fatal form is enough and one wrong row does not
        // hide the others.
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
    }
}

// Forms that general option parsers accept and this program refuses: a short option bundled or
// with its value attached ("-odd.pmo" would quietly write to "dd.pmo"), a flag with a value, an
// empty value that would take the next argument; and of several faults the first is reported.
TEST(RenderOptions, RefusesWhatTheCommandLineDoesNotSpellOut)
{
    // These rows compare the whole error, not a part of it, since the point is which argument gets
    // blamed and how it is quoted. The last two rows hold the same faults in opposite order: with
    // "--size 0x0" first the size is reported, with "--frobnicate" first the unknown option is.
    const struct
    {
        const char* name;
        std::vector<std::string_view> args;
        std::string_view error;
    } cases[] = {
        { "value attached to -o", { "a.pmo", "-ofile.png" }, "unknown option -ofile.png" },
        { "input that looks like -o", { "a.pmo", "-odd.pmo" }, "unknown option -odd.pmo" },
        { "-o with =", { "-o=a.png", "a.pmo" }, "unknown option -o=a.png" },
        { "short options bundled", { "-ho", "x" }, "unknown option -ho" },
        { "help given a value", { "a.pmo", "-o", "a.png", "--help=1" }, "unknown option --help=1" },
        { "list given a value", { "--list=0", "a.pmo" }, "unknown option --list=0" },
        { "long option with one dash",
          { "-size", "10x10", "a.pmo", "-o", "a.png" },
          "unknown option -size" },
        { "empty value after =",
          { "--size=", "a.pmo", "-o", "a.png" },
          "--size wants WIDTHxHEIGHT, each 1 to 16384, not \"\"" },
        { "a bad value before an unknown option",
          { "--size", "0x0", "--frobnicate", "a.pmo", "-o", "a.png" },
          "--size wants WIDTHxHEIGHT, each 1 to 16384, not \"0x0\"" },
        { "an unknown option before a bad value",
          { "--frobnicate", "--size", "0x0", "a.pmo", "-o", "a.png" },
          "unknown option --frobnicate" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedOptions parsed = parse(c.args);
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Covers OBJ, 3MF and STL output together with the options for scale, tube, bed and orientation,
// first the accepted command lines and then the refused ones.
TEST(RenderOptions, ThreeDimensionalFormatsAndTheirSizes)
{
    // The last three fields have default values, so a row may stop after the tube and then expects
    // a scale that is not fixed, a bed of 180 on each side and orientation switched on. To state a
    // later field, a row must also spell out those before it.
    struct Case
    {
        const char* name;
        std::vector<std::string_view> args;
        OutputFormat format;
        // 0.25 is expected wherever --scale is absent.
        double scale;
        double tube;
        // True only in the row that gives --scale: naming a scale is what fixes it, while --tube
        // or --bed alone leave it free.
        bool fixedScale = false;
        // A single number stands for all three sides, so "--bed 200" gives 200, 200, 200, whereas
        // "250x210x220.5" sets them one by one.
        std::array<double, 3> bed { 180, 180, 180 };
        bool orient = true;
    };
    // The tube is limited by its own range and by the bed. 1000 is accepted on a bed of 1001, and
    // also with the default bed of 180 when the output is a PNG, because the comparison with the
    // bed does not apply to pictures.
    const Case cases[] = {
        { "obj by extension", { "a.pmo", "-o", "a.obj" }, OutputFormat::obj, 0.25, 2 },
        { "3mf by extension", { "a.pmo", "-o", "A.3MF" }, OutputFormat::threeMf, 0.25, 2 },
        { "3mf into a folder",
          { "a.pmo", "b.pmo", "--format", "3mf", "-o", "out/" },
          OutputFormat::threeMf,
          0.25,
          2 },
        { "a cube bed, orientation kept",
          { "--bed", "200", "--no-orient", "a.pmo", "-o", "a.stl" },
          OutputFormat::stl,
          0.25,
          2,
          false,
          { 200, 200, 200 },
          false },
        { "a bed of three sides",
          { "--bed=250x210x220.5", "a.pmo", "-o", "a.stl" },
          OutputFormat::stl,
          0.25,
          2,
          false,
          { 250, 210, 220.5 } },
        { "stl by extension, upper case", { "a.pmo", "-o", "A.STL" }, OutputFormat::stl, 0.25, 2 },
        { "stl into a folder",
          { "a.pmo", "b.pmo", "--format", "stl", "-o", "out/" },
          OutputFormat::stl,
          0.25,
          2 },
        { "scale and tube: the scale is fixed",
          { "--scale", "0.5", "--tube=3.5", "a.pmo", "-o", "a.stl" },
          OutputFormat::stl,
          0.5,
          3.5,
          true },
        { "thickest tube on a bed wide enough",
          { "--tube", "1000", "--bed", "1001", "a.pmo", "-o", "a.stl" },
          OutputFormat::stl,
          0.25,
          1000,
          false,
          { 1001, 1001, 1001 } },
        { "a thick tube does not matter to a picture",
          { "--tube", "1000", "a.pmo", "-o", "a.png" },
          OutputFormat::png,
          0.25,
          1000 },
        { "obj named by --format",
          { "--format", "obj", "a.pmo", "-o", "a.txt" },
          OutputFormat::obj,
          0.25,
          2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedOptions parsed = parse(c.args);
        ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
        EXPECT_EQ(parsed.options->format, c.format);
        EXPECT_DOUBLE_EQ(parsed.options->scale, c.scale);
        EXPECT_DOUBLE_EQ(parsed.options->tube, c.tube);
        EXPECT_EQ(parsed.options->fixedScale, c.fixedScale);
        // Arrays compare their doubles exactly, which works because the sides used here, 220.5
        // included, have exact binary values. A side such as 0.1 would depend on both texts being
        // rounded alike.
        EXPECT_EQ(parsed.options->bed, c.bed);
        EXPECT_EQ(parsed.options->orient, c.orient);
    }
    // Two different refusals concern the tube: 0.09 and 1000.5 fall outside its range, while 180
    // on the default bed of 180 is in range but as wide as the bed, so "wider" is expected; the
    // bed must exceed the tube, equality is not enough. An OBJ written to a.mtl is refused because
    // its material file would get that same path.
    const RejectedCase rejected[] = {
        { "scale zero", { "--scale", "0", "a.pmo", "-o", "a.stl" }, "--scale" },
        { "scale negative", { "--scale", "-1", "a.pmo", "-o", "a.stl" }, "--scale" },
        { "scale nan", { "--scale", "nan", "a.pmo", "-o", "a.stl" }, "--scale" },
        { "scale infinite", { "--scale", "inf", "a.pmo", "-o", "a.stl" }, "--scale" },
        { "scale with a unit", { "--scale", "1mm", "a.pmo", "-o", "a.stl" }, "--scale" },
        { "tube zero", { "--tube", "0", "a.pmo", "-o", "a.stl" }, "--tube" },
        { "tube thinner than 0.1 mm", { "--tube", "0.09", "a.pmo", "-o", "a.stl" }, "--tube" },
        { "tube too thick", { "--tube", "1000.5", "a.pmo", "-o", "a.stl" }, "--tube" },
        { "tube as thick as the bed", { "--tube", "180", "a.pmo", "-o", "a.stl" }, "wider" },
        { "tube too thick for a 3mf folder",
          { "--tube", "50", "--bed", "40", "--format", "3mf", "a.pmo", "-o", "out/" },
          "wider" },
        { "bed zero", { "--bed", "0", "a.pmo", "-o", "a.stl" }, "--bed" },
        { "bed of two sides", { "--bed", "100x100", "a.pmo", "-o", "a.stl" }, "--bed" },
        { "bed of four sides", { "--bed", "1x2x3x4", "a.pmo", "-o", "a.stl" }, "--bed" },
        { "bed with a trailing x", { "--bed", "100x100x", "a.pmo", "-o", "a.stl" }, "--bed" },
        { "bed nan", { "--bed", "nan", "a.pmo", "-o", "a.stl" }, "--bed" },
        { "obj that would be its own material file",
          { "--format", "obj", "a.pmo", "-o", "a.mtl" },
          "own material file" },
    };
    for (const RejectedCase& c : rejected) {
        SCOPED_TRACE(c.name);
        const ParsedOptions parsed = parse(c.args);
        EXPECT_FALSE(parsed.options.has_value());
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos) << parsed.error;
    }
}

// Only the ending after the last dot of the file name is replaced, so "a.b.obj" keeps "a.b". A dot
// in a folder name does not count: "dir.d/plain" has no ending and gets .mtl appended instead of
// becoming "dir.mtl".
TEST(RenderOptions, MaterialFileBesideTheObj)
{
    EXPECT_EQ(materialPathFor("x.obj"), "x.mtl");
    EXPECT_EQ(materialPathFor("dir.d/Star.OBJ"), "dir.d/Star.mtl");
    EXPECT_EQ(materialPathFor("dir.d/plain"), "dir.d/plain.mtl");
    EXPECT_EQ(materialPathFor("out/a.b.obj"), "out/a.b.mtl");
}

TEST(RenderOptions, ArgvSkipsTheProgramName)
{
    // Unlike the array passed to main, this one has no closing null pointer, so the count of 3,
    // program name included, is what bounds the reading.
    const char* const argv[] = { "pmo-render", "--list", "x.pmo" };
    const ParsedOptions parsed = parseRenderOptions(3, argv);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    // Were the program name taken as an input, --list would see two files and refuse the command
    // line, as it accepts exactly one.
    EXPECT_EQ(parsed.options->inputs, std::vector<std::string> { "x.pmo" });
}

} // namespace
