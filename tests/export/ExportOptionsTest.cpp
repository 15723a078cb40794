// armaton-export's command line: every option and its values, the defaults,
// every mistake coming back as a one-line error naming the option or value,
// and the options and usage lines that come from the table of output formats.
#include "app/ExportOptions.h"
#include "app/OutputFormat.h"
#include "draw/DrawState.h"

#include <gtest/gtest.h>
#include <iterator>  // for: std::size()
#include <string>
#include <vector>

namespace {

// Passes argument lists to parseExportArguments inside the test process and checks the
// ParsedArguments that come back: ok, the error text and the options. A test that reads many
// options asserts ok first, so a refused command line ends it with the parser's own message
// instead of a row of puzzling mismatches. The later tests turn to the table behind the parser,
// outputFormats(), and to the usage text built from it. Table rows are compared by address, so a
// parsed output must point at the row itself, and loops over the table take in a new row without
// being edited. The lists written out by hand, such as the expected rows, have to be changed
// together with the table.
ParsedArguments parse(const std::vector<std::string>& args) { return parseExportArguments(args); }

}  // namespace

TEST(ExportOptions, WithOnlyAnOutputTheDefaultsAreTheViewersStartUpState) {
    const ParsedArguments p = parse({"--ray", "out.ray"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.poseFiles.empty());
    EXPECT_EQ(p.options.output("--ray"), "out.ray");
    // A format that was not asked for reads as an empty name, so output() can be called without
    // first looking whether the option was given. The outputs list holds entries for given formats
    // alone, hence the size of 1 below.
    EXPECT_EQ(p.options.output("--bmp"), "");
    ASSERT_EQ(p.options.outputs.size(), 1u);
    // Compares addresses: the entry must point at the table's own row, not at a copy of it.
    EXPECT_EQ(p.options.outputs[0].format, findOutputFormat("--ray"));
    EXPECT_EQ(p.options.width, 340);
    EXPECT_EQ(p.options.height, 296);
    EXPECT_EQ(p.options.drawMode, Normal);
    EXPECT_EQ(p.options.quality, Medium);
    EXPECT_FALSE(p.options.animated);
    EXPECT_FALSE(p.options.skipExisting);
    EXPECT_FALSE(p.options.keepGoing);
    EXPECT_FALSE(p.options.showHelp);
    EXPECT_FALSE(p.options.showVersion);
}

TEST(ExportOptions, EveryOptionIsReadWithSeparateOrAttachedValues) {
    // Runs the same command line twice, once as "--size 640x480" in two arguments and once as
    // "--size=640x480" in one; both must give identical options.
    for (bool attached : {false, true}) {
        // Returns one argument or two depending on the form, so the result is spliced into args
        // with insert rather than pushed as a single string.
        auto opt = [&](const std::string& name, const std::string& value) {
            return attached ? std::vector<std::string>{name + "=" + value} : std::vector<std::string>{name, value};
        };
        // One pose file stands before the options and another between two flags further down: pose
        // files may appear anywhere and keep their order.
        std::vector<std::string> args = {"a.pos"};
        for (auto part : {opt("--gltf", "g.glb"), opt("--ray", "r.ray"), opt("--bmp", "b.bmp"), opt("--size", "640x480"),
                          opt("--mode", "wireframe"), opt("--quality", "poor"), opt("--frames", "5:29:8"),
                          opt("--png", "p.png")})
            args.insert(args.end(), part.begin(), part.end());
        // These flags take no value, so they bypass opt(). The name right after --keep-going must
        // be read as a pose file and not swallowed as the flag's value.
        args.insert(args.end(), {"--keep-going", "b.pos", "--skip-existing"});
        const ParsedArguments p = parse(args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.poseFiles, (std::vector<std::string>{"a.pos", "b.pos"}));
        EXPECT_EQ(p.options.output("--ray"), "r.ray");
        EXPECT_EQ(p.options.output("--bmp"), "b.bmp");
        EXPECT_EQ(p.options.output("--png"), "p.png");
        EXPECT_EQ(p.options.output("--gltf"), "g.glb");
        // In the table's order, whatever the command line's.
        ASSERT_EQ(p.options.outputs.size(), 4u);
        // The command line gave gltf, ray, bmp, png, while the rows run ray, bmp, png, gltf. The
        // indexes match one to one because the row left out, --render, is the last.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.options.outputs[i].format, &outputFormats()[i]);
        EXPECT_TRUE(p.options.keepGoing);
        EXPECT_TRUE(p.options.skipExisting);
        EXPECT_EQ(p.options.width, 640);
        EXPECT_EQ(p.options.height, 480);
        EXPECT_EQ(p.options.drawMode, Wireframe);
        EXPECT_EQ(p.options.quality, Poor);
        // The range is looked at after animated is known to be true, since it describes the run
        // just when --frames was given.
        ASSERT_TRUE(p.options.animated);
        EXPECT_EQ(p.options.frames.first, 5);
        EXPECT_EQ(p.options.frames.last, 29);
        EXPECT_EQ(p.options.frames.step, 8);
        // 5, 13, 21, 29
        EXPECT_EQ(p.options.frames.count(), 4);
        // Frame numbers count from index 0: 5 + 3 * 8 = 29. The last frame belongs to the range
        // when a step lands on it.
        EXPECT_EQ(p.options.frames.frame(3), 29);
    }
}

TEST(ExportOptions, ModeAndQualityNamesMapToTheViewMenusChoices) {
    // There are three modes but four qualities, so "normal" appears twice to give every quality
    // name a row.
    const struct { const char* mode; int drawMode; const char* quality; int q; } cases[] = {
        {"normal", Normal, "high", High}, {"flat", FlatShaded, "medium", Medium},
        {"wireframe", Wireframe, "low", Low}, {"normal", Normal, "poor", Poor}};
    for (const auto& c : cases) {
        const ParsedArguments p = parse({"--bmp", "x.bmp", "--mode", c.mode, "--quality", c.quality});
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.drawMode, c.drawMode) << c.mode;
        EXPECT_EQ(p.options.quality, c.q) << c.quality;
    }
}

// Both ends of the range are included and the step defaults to 1, so 0:2 gives (2 - 0) / 1 + 1 = 3
// frames. With 0:399:1000 the division gives 0, which leaves the one frame at the start.
TEST(ExportOptions, FramesWithoutAStepTakeEveryFrame) {
    const ParsedArguments p = parse({"--frames", "0:2", "--ray", "w.ray"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.frames.step, 1);
    EXPECT_EQ(p.options.frames.count(), 3);
    // Equal ends are a valid range of one frame, not an empty one; it is 10:5, with the ends
    // reversed, that is refused.
    const ParsedArguments single = parse({"--frames", "7:7", "--ray", "w.ray"});
    ASSERT_TRUE(single.ok) << single.error;
    EXPECT_EQ(single.options.frames.count(), 1);
    // A step past the end still gives the first frame only.
    const ParsedArguments wide = parse({"--frames", "0:399:1000", "--ray", "w.ray"});
    ASSERT_TRUE(wide.ok) << wide.error;
    EXPECT_EQ(wide.options.frames.count(), 1);
}

TEST(ExportOptions, TheLargestSizeAndFrameNumbersAreAccepted) {
    // Values exactly on their limits: 8192 is MaxExportSide, 1 is the smallest height, and
    // 2147483647 is the largest 32-bit int. The table of mistakes holds the neighbours just
    // outside, 8193, 0 and 2147483648. With the frame number at the top of int, arithmetic that
    // goes one past the last frame would overflow.
    const ParsedArguments p = parse({"--size", "8192x1", "--frames", "2147483647:2147483647", "--bmp", "f%d.bmp"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.width, MaxExportSide);
    EXPECT_EQ(p.options.height, 1);
    EXPECT_EQ(p.options.frames.first, 2147483647);
}

TEST(ExportOptions, DoubleDashEndsTheOptions) {
    // Without the separator a word that starts with a dash is taken for an option and refused if
    // unknown. After it, such words are plain file names, and the "--" itself is not kept as one.
    const ParsedArguments p = parse({"--ray", "o.ray", "--", "--odd.pos", "-x.pos"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.poseFiles, (std::vector<std::string>{"--odd.pos", "-x.pos"}));
}

TEST(ExportOptions, HelpAndVersionNeedNothingElseAndWinOverLaterMistakes) {
    // Succeeds with no output named, although a command line without one is otherwise refused with
    // "nothing to write".
    EXPECT_TRUE(parse({"--help"}).options.showHelp);
    EXPECT_TRUE(parse({"-h"}).options.showHelp);
    EXPECT_TRUE(parse({"--version"}).options.showVersion);
    // Arguments are judged from left to right and --help ends the reading, so --bogus is never
    // looked at and ok stays true.
    const ParsedArguments p = parse({"--help", "--bogus"});
    EXPECT_TRUE(p.ok);
    EXPECT_TRUE(p.options.showHelp);
    // A mistake before --help is still a mistake.
    EXPECT_FALSE(parse({"--bogus", "--help"}).ok);
}

TEST(ExportOptions, MistakesComeBackAsOneLineNamingTheOptionOrValue) {
    // The error column holds the start of the message, so a row may stop before the explanation
    // that follows. Some rows need a second look: in "--ray --bmp b.bmp" the next option is not
    // taken as the missing value; "f%d" and "f%i" differ as text but both become f3 at the first
    // frame, 3; a/walk.pos and b/walk.pos clash because output names take the pose's base name
    // without its folder; and "--skip" shows that a shortened option is not completed to
    // --skip-existing.
    const struct { std::vector<std::string> args; std::string error; } cases[] = {
        {{"--foo"}, "unknown option '--foo'"},
        {{"-x", "--ray", "o.ray"}, "unknown option '-x'"},
        {{"--rays=o.ray"}, "unknown option '--rays'"},
        {{"--ray"}, "option '--ray' needs a value"},
        {{"--ray", "--bmp", "b.bmp"}, "option '--ray' needs a value"},
        {{"--ray="}, "bad value '' for --ray: it names no file"},
        {{"--bmp", "out/"}, "bad value 'out/' for --bmp: it names no file"},
        {{"--ray", "o.ray", "--size", "340"}, "bad value '340' for --size"},
        {{"--ray", "o.ray", "--size", "0x296"}, "bad value '0x296' for --size"},
        {{"--ray", "o.ray", "--size", "8193x296"}, "bad value '8193x296' for --size"},
        {{"--ray", "o.ray", "--size", "-340x296"}, "bad value '-340x296' for --size"},
        {{"--ray", "o.ray", "--size", "340x296x3"}, "bad value '340x296x3' for --size"},
        {{"--ray", "o.ray", "--size", "99999999999x2"}, "bad value '99999999999x2' for --size"},
        {{"--ray", "o.ray", "--mode", "shaded"}, "bad value 'shaded' for --mode: expected normal, flat or wireframe"},
        {{"--ray", "o.ray", "--quality", "best"}, "bad value 'best' for --quality: expected high, medium, low or poor"},
        {{"--ray", "o.ray", "--frames", "10"}, "bad value '10' for --frames"},
        {{"--ray", "o.ray", "--frames", "10:5"}, "bad value '10:5' for --frames"},
        {{"--ray", "o.ray", "--frames", "0:9:0"}, "bad value '0:9:0' for --frames"},
        {{"--ray", "o.ray", "--frames", "-5:9"}, "bad value '-5:9' for --frames"},
        {{"--ray", "o.ray", "--frames", "0:2147483648"}, "bad value '0:2147483648' for --frames"},
        {{"--ray", "o.ray", "--frames", "0:9:1:1"}, "bad value '0:9:1:1' for --frames"},
        {{"--ray", "o.ray", "--frames", "a:b"}, "bad value 'a:b' for --frames"},
        {{"a.pos"}, "nothing to write: give --ray OUT, --bmp OUT, --png OUT, --gltf OUT and/or --render OUT"},
        {{"--ray", "same", "--bmp", "same"}, "--ray and --bmp name the same file 'same'"},
        {{"--frames", "3:9", "--ray", "f%d", "--bmp", "f%i"}, "--ray and --bmp name the same files ('f3')"},
        {{"--frames", "0:3", "--ray", "f%s.ray"}, "bad value 'f%s.ray' for --ray: '%' must start one integer conversion"},
        {{"--frames", "0:3", "--bmp", "f%d%d.bmp"}, "bad value 'f%d%d.bmp' for --bmp: only one frame number conversion"},
        {{"--frames", "0:3", "--bmp", "f%999d.bmp"}, "bad value 'f%999d.bmp' for --bmp: the frame number's width"},
        {{"--ray", "o.ray", "a/walk.pos", "b/walk.pos"},
         "pose files 'a/walk.pos' and 'b/walk.pos' would write the same output files"},
        {{"--ray", "o.ray", "--keep-going=yes"}, "option '--keep-going' takes no value"},
        {{"--ray", "o.ray", "--skip-existing=1"}, "option '--skip-existing' takes no value"},
        {{"--ray", "o.ray", "--skip"}, "unknown option '--skip'"},
    };
    for (const auto& c : cases) {
        const ParsedArguments p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.error;
        // rfind with position 0 can match at the very start alone, which makes this a "starts
        // with" test.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << "got: " << p.error;
        // Searches the whole message, including the tail that the prefix comparison passes over.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
    }
}

TEST(ExportOptions, WithoutFramesAPercentSignInAnOutputIsJustAName) {
    // An output name becomes a pattern through --frames alone. With --frames 0:3 a %s is refused,
    // as the table of mistakes shows; here the name must come back character for character.
    const ParsedArguments p = parse({"--ray", "100%s.ray"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.output("--ray"), "100%s.ray");
}

TEST(ExportOptions, EveryOutputGivenTwiceIsRefusedNamingTheOptionAndBothNames) {
    // Takes the options from the table, so --render and later additions are covered too.
    for (const OutputFormat& format : outputFormats()) {
        const std::string option = format.option;
        for (bool attached : {false, true}) {
            // The attached form repeats the option at once; the separate form puts --frames in
            // between, so the repeat must be noticed even when the two are not neighbours.
            const std::vector<std::string> args =
                attached ? std::vector<std::string>{option + "=a.out", option + "=b.out"}
                         : std::vector<std::string>{option, "a.out", "--frames", "0:1", option, "b.out"};
            const ParsedArguments p = parse(args);
            EXPECT_FALSE(p.ok) << option;
            // Compares the whole text: the first name given comes first in the message.
            EXPECT_EQ(p.error, "option '" + option + "' given twice ('a.out' and 'b.out')") << option;
        }
        // The same name twice is no better: one of them would be lost.
        EXPECT_FALSE(parse({option, "a.out", option, "a.out"}).ok) << option;
    }
}

TEST(ExportOptions, TheTableNamesEveryFormatOnceWithItsMessagesAndUsage) {
    const std::vector<OutputFormat>& formats = outputFormats();
    // Order matters as well as content: parsed outputs follow the rows, and so does the list of
    // options in the "nothing to write" message.
    const struct { const char* option; const char* kind; OutputExtent extent; bool display; } expected[] = {
        {"--ray", "ray file", OutputExtent::FilePerFrame, false},
        {"--bmp", "bitmap file", OutputExtent::FilePerFrame, true},
        {"--png", "PNG file", OutputExtent::FilePerFrame, true},
        {"--gltf", "glTF file", OutputExtent::FileForAnimation, false},
        {"--render", "rendered picture", OutputExtent::FilePerFrame, false},
    };
    // Has to stop the test on a mismatch, because the loop below uses one index for both lists and
    // a longer table would read past the end of expected.
    ASSERT_EQ(formats.size(), std::size(expected));
    for (size_t i = 0; i < formats.size(); ++i) {
        EXPECT_STREQ(formats[i].option, expected[i].option);
        EXPECT_STREQ(formats[i].fileKind, expected[i].kind);
        EXPECT_EQ(formats[i].extent, expected[i].extent) << formats[i].option;
        EXPECT_EQ(formats[i].needsDisplay, expected[i].display) << formats[i].option;
        EXPECT_NE(formats[i].makeWriter, nullptr) << formats[i].option;
        // Looking up a row's option must lead back to that same row. This also fails if two rows
        // share an option, since the lookup can return just one of them.
        EXPECT_EQ(findOutputFormat(formats[i].option), &formats[i]);
        // A format in the Export menu has everything its item needs.
        if (formats[i].menu.label) {
            EXPECT_NE(formats[i].menu.chooserTitle, nullptr) << formats[i].option;
            EXPECT_NE(formats[i].menu.pattern, nullptr) << formats[i].option;
            EXPECT_NE(formats[i].menu.saveView, nullptr) << formats[i].option;
        }
    }
    // --size is a real option but belongs to no format, and both lookups answer that with null, so
    // a caller has to test the result before using it.
    EXPECT_EQ(findOutputFormat("--size"), nullptr);
    EXPECT_EQ(formatOwningOption("--size", outputFormats()), nullptr);
    // The ray file and the bitmap are the File menu's; glTF and PNG the
    // Export menu's, in that order; the render has a window of its own.
    EXPECT_EQ(formats[0].menu.label, nullptr);
    EXPECT_EQ(formats[1].menu.label, nullptr);
    EXPECT_EQ(formats[4].menu.label, nullptr);
    EXPECT_STREQ(formats[3].menu.label, "Export glTF Scene...");
    EXPECT_STREQ(formats[3].menu.chooserTitle, "Export glTF Scene");
    EXPECT_STREQ(formats[3].menu.pattern, "*.glb");
    EXPECT_STREQ(formats[2].menu.label, "Export PNG Picture...");
    EXPECT_STREQ(formats[2].menu.chooserTitle, "Export PNG Picture");
    EXPECT_STREQ(formats[2].menu.pattern, "*.png");
    // The menu order comes from place and not from the row number: glTF is row 3 and PNG row 2,
    // yet glTF stands first in the menu.
    EXPECT_LT(formats[3].menu.place, formats[2].menu.place);
}

TEST(ExportOptions, OnlyPicturesNeedADisplay) {
    EXPECT_FALSE(parse({"--ray", "a.ray", "--gltf", "a.glb"}).options.needsDisplay());
    // One output that needs a display is enough, whatever the others need; the ray file alone
    // would not ask for it.
    EXPECT_TRUE(parse({"--ray", "a.ray", "--png", "a.png"}).options.needsDisplay());
    EXPECT_TRUE(parse({"--bmp", "a.bmp"}).options.needsDisplay());
}

TEST(ExportOptions, TheUsageShowsEveryOption) {
    const std::string usage = exportUsage();
    // --render is absent from this list; its line is checked by the loop over the table further
    // down.
    for (const char* option : {"--ray OUT", "--bmp OUT", "--png OUT", "--gltf OUT", "--size WxH",
                               "--mode normal|flat|wireframe", "--quality high|medium|low|poor",
                               "--frames FIRST:LAST[:STEP]", "--skip-existing", "--keep-going", "--help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(usage.rfind("usage: armaton-export", 0), 0u);
    // Every format's line, from its row: the option, its description at column 21.
    for (const OutputFormat& format : outputFormats()) {
        const std::string description = format.description;
        // A description may run over several lines, of which the first shares a line with the
        // option. Without a line break, find gives npos and substr takes the whole text.
        const std::string firstLine = description.substr(0, description.find('\n'));
        std::string line = std::string("  ") + format.option + " OUT";
        // Pads the option to 21 characters: "  --ray OUT" has 11, so 10 spaces follow. The
        // subtraction is unsigned, so an option name may have at most 15 characters before it
        // would wrap round to a huge count.
        line += std::string(21 - line.size(), ' ') + firstLine + "\n";
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    }
    // No line wider than a terminal.
    size_t start = 0;
    // The length leaves out the line break itself. In the loop's step, start must move past the
    // old break before end is searched again from there.
    for (size_t end = usage.find('\n'); end != std::string::npos; start = end + 1, end = usage.find('\n', start))
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}
