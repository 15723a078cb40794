// Parsing of armaton-export's arguments: options with their values checked,
// pose files, and the checks that need all of them (something to write,
// output names that do not collide).
#include "app/ExportOptions.h"

#include "app/AnimationFile.h"
#include "app/KeyedAnimationGltf.h"  // for: keyedFrames()
#include "app/OutputFormat.h"
#include "app/OutputName.h"
#include "model/KeyedAnimation.h"

#include <climits>  // for: INT_MAX
#include <cstddef>

namespace {

// A whole decimal number of digits only, in [0, max].
bool parseNumber(const std::string& text, int max, int& value) {
    // The limit of ten digits keeps n below 10^10, far inside a long long, so the sum cannot
    // overflow and n > max alone settles the range. Leading zeros count towards the ten. Empty
    // text is refused here because the loop would let it through as 0; a sign, space or point
    // fails the digit test.
    if (text.empty() || text.size() > 10) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > max) return false;
    // Written only on success, so a caller's default survives a refused text.
    value = static_cast<int>(n);
    return true;
}

// Splits at the first x or X and reads a number on each side: "340x296" gives 340 and 296, while
// "3x4x5" fails because "4x5" is not all digits. `width` may already be changed when the height is
// refused, so a caller must drop both on false.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // parseNumber() accepts 0, so the lower limit of 1 is tested here, after both numbers have
    // been set.
    return parseNumber(text.substr(0, x), MaxExportSide, width) &&
           parseNumber(text.substr(x + 1), MaxExportSide, height) && width >= 1 && height >= 1;
}

// Reads FIRST:LAST[:STEP]: "0:399:100" gives first 0, last 399 and step 100, which are the frames
// 0, 100, 200 and 300. It works on a range of its own and copies it at the end, so `frames` is
// untouched on failure.
bool parseFrames(const std::string& text, FrameRange& frames) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const size_t second = text.find(':', colon + 1);
    // Without a second colon LAST is all the rest; with one it is what lies between the two. In
    // "0:399:100" the colons are at 1 and 5, so the length is 5 - 1 - 1 = 3.
    std::string last = text.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
    FrameRange range;
    if (!parseNumber(text.substr(0, colon), INT_MAX, range.first) || !parseNumber(last, INT_MAX, range.last))
        return false;
    // An absent STEP leaves the default 1. A third colon would land in this text and fail the
    // digit test, as does an empty step ("0:9:").
    if (second != std::string::npos && !parseNumber(text.substr(second + 1), INT_MAX, range.step)) return false;
    // FrameRange relies on both rules: count() divides by the step and takes last - first as not
    // negative.
    if (range.last < range.first || range.step < 1) return false;
    frames = range;
    return true;
}

// The match is exact, capitals included, and `mode` is left alone when no word fits. The words are
// repeated in the parser's error message and in the usage text, which must change with them.
bool parseMode(const std::string& text, int& mode) {
    if (text == "normal") mode = Normal;
    else if (text == "flat") mode = FlatShaded;
    else if (text == "wireframe") mode = Wireframe;
    else return false;
    return true;
}

// Works as parseMode() does, for the Quality values; its words too are spelled out again in the
// error message and the usage.
bool parseQuality(const std::string& text, int& quality) {
    if (text == "high") quality = High;
    else if (text == "medium") quality = Medium;
    else if (text == "low") quality = Low;
    else if (text == "poor") quality = Poor;
    else return false;
    return true;
}

// An output name must name a file, not a folder.
bool namesAFile(const std::string& path) { return !path.empty() && path.back() != '/'; }

// `ok` keeps its default false and the options are fresh ones, so nothing half parsed reaches the
// caller with an error.
ParsedArguments failure(const std::string& error) {
    ParsedArguments result;
    result.error = error;
    return result;
}

// For example "bad value '0x5' for --size: expected WIDTHxHEIGHT ...".
std::string badValue(const std::string& option, const std::string& value, const std::string& why) {
    return "bad value '" + value + "' for " + option + ": " + why;
}

// Used for the outputs, the formats' own options and --animation. The other options may be
// repeated, and the last value wins.
std::string givenTwice(const std::string& option, const std::string& first, const std::string& second) {
    return "option '" + option + "' given twice ('" + first + "' and '" + second + "')";
}

// The options that take no value.
struct Flag {
    const char* name;
    // A pointer to member lets the parser set the right bool through the row it found, without a
    // branch for each flag.
    bool ExportOptions::*field;
};
// A further flag needs a row here and its bool in ExportOptions; the usage text lists the flags
// separately.
const Flag flags[] = {{"--skip-existing", &ExportOptions::skipExisting}, {"--keep-going", &ExportOptions::keepGoing}};

// The options that are neither outputs nor flags, with their value.
const char* const settingOptions[] = {"--size", "--mode", "--quality", "--frames", "--animation"};

// Only tells whether the name is known. The parser's chain of branches handles each name, and its
// final else takes what is left as --frames, so a name added to the list without a branch would be
// read as a frame range.
bool isSettingOption(const std::string& name) {
    for (const char* option : settingOptions)
        if (name == option) return true;
    return false;
}

// "--ray OUT, --bmp OUT, --png OUT and/or --gltf OUT"
std::string everyOutputOption(const std::vector<OutputFormat>& formats) {
    std::string text;
    for (size_t i = 0; i < formats.size(); ++i) {
        // The last entry is joined with " and/or ", those between with a comma, and the first has
        // nothing before it. A single format therefore gives just its option and OUT.
        if (i > 0) text += i + 1 == formats.size() ? " and/or " : ", ";
        text += std::string(formats[i].option) + " OUT";
    }
    return text;
}

// Checks that need the whole command line.
std::string checkCombination(const ExportOptions& o, const std::vector<OutputFormat>& formats) {
    // The result is an error text, empty when all is well, and the first problem found ends the
    // checks.
    if (o.outputs.empty()) return "nothing to write: give " + everyOutputOption(formats);
    // The first file each output writes: two outputs naming one file collide.
    std::vector<std::string> first(o.outputs.size());
    for (size_t i = 0; i < o.outputs.size(); ++i) {
        const RequestedOutput& out = o.outputs[i];
        first[i] = out.name;
        // Only a format with a file per frame has its name read as a pattern; any other format's
        // name is compared as it stands, even in an animated export.
        if (o.animated && out.format->extent == OutputExtent::FilePerFrame) {
            std::string why;
            FramePattern pattern;
            if (!FramePattern::parse(out.name, pattern, why)) return badValue(out.format->option, out.name, why);
            // With --animation but no --frames the range is still the default 0:0, as the file is
            // read later. Frame 0 serves as well for comparing two patterns.
            first[i] = pattern.fileName(o.frames.first);
        }
        // Comparing with the earlier outputs only meets each pair once, and first[j] is already
        // filled in.
        for (size_t j = 0; j < i; ++j) {
            const RequestedOutput& earlier = o.outputs[j];
            // The names as typed are compared before the file names made from them, so that the
            // message quotes what the user wrote where it can.
            if (out.name == earlier.name)
                return std::string(earlier.format->option) + " and " + out.format->option + " name the same file '" +
                       out.name + "'";
            // Two spellings of one pattern ("f%d" and "f%i") would also collide.
            if (first[i] == first[j])
                return std::string(earlier.format->option) + " and " + out.format->option +
                       " name the same files ('" + first[i] + "')";
        }
    }
    // A keyed animation's frames are those its keys can be at.
    if (!o.animationFile.empty() && o.framesGiven && o.frames.last > KeyedAnimation::MaxFrame)
        return badValue("--frames", o.framesText, "an animation's frames go from 0 to " +
                                                      std::to_string(KeyedAnimation::MaxFrame));
    // A format's own option without the format's output does nothing.
    for (const auto& given : o.formatOptions) {
        // The parser put an option into formatOptions only after finding it with this same lookup
        // in the same table, so an owner is expected here and not tested for null.
        const OutputFormat* owner = formatOwningOption(given.first, formats);
        if (o.output(owner->option).empty())
            return "option '" + given.first + "' is for " + owner->option + ", which is not given";
    }
    // A single pose file adds nothing to the output names, so the clash can arise only from two
    // on.
    if (o.poseFiles.size() > 1) {
        // Each pose's name goes into the output names, so two poses of the
        // same name would overwrite each other's files.
        for (size_t i = 0; i < o.poseFiles.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (poseStem(o.poseFiles[i]) == poseStem(o.poseFiles[j]))
                    return "pose files '" + o.poseFiles[j] + "' and '" + o.poseFiles[i] +
                           "' would write the same output files";
    }
    return "";
}

}  // namespace

// The empty result can only mean "not given", because the parser refuses an empty output name.
std::string ExportOptions::output(const std::string& option) const {
    for (const RequestedOutput& out : outputs)
        if (option == out.format->option) return out.name;
    return "";
}

// One output that needs the display is enough; with no outputs the answer is false.
bool ExportOptions::needsDisplay() const {
    for (const RequestedOutput& out : outputs)
        if (out.format->needsDisplay) return true;
    return false;
}

ParsedArguments parseExportArguments(const std::vector<std::string>& args) {
    return parseExportArguments(args, outputFormats());
}

// Goes through the arguments once from left to right, then checks the combination. The first
// mistake ends the parsing, so "--size 0x0 --help" is an error while "--help --size 0x0" shows the
// help: what follows --help is not looked at.
ParsedArguments parseExportArguments(const std::vector<std::string>& args, const std::vector<OutputFormat>& formats) {
    ExportOptions o;
    // By row, so that the outputs keep the table's order; empty: not given.
    std::vector<std::string> outputNames(formats.size());
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as pose files, and after "--" so does everything,
        // which allows pose files whose names begin with a dash.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            o.poseFiles.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The break leaves only the loop: the code after it still fills in the result and sets
        // `ok`, but skips the checks of the whole command line.
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
            break;
        }
        if (arg == "--version") {
            o.showVersion = true;
            break;
        }

        // Options with a value: "--name VALUE" or "--name=VALUE".
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const size_t equals = arg.find('=');
        // Splits at the first '=' only, so "--png=a=b.png" gives the value "a=b.png". An argument
        // with a single dash is kept whole as the name.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        const Flag* flag = nullptr;
        // Flags are settled before the value is looked for; otherwise "--keep-going walk.pos"
        // would swallow the pose file.
        for (const Flag& f : flags)
            if (name == f.name) flag = &f;
        if (flag) {
            if (hasValue) return failure("option '" + name + "' takes no value");
            o.*(flag->field) = true;
            continue;
        }
        // A name may be an output option, a format's own option or a setting. `format` and `own`
        // remember which was found and choose the branch below; with neither, the name must be a
        // setting.
        const OutputFormat* format = findOutputFormat(name, formats);
        const FormatOption* own = nullptr;
        formatOwningOption(name, formats, &own);
        if (!format && !own && !isSettingOption(name)) return failure("unknown option '" + name + "'");
        // "--name=" counts as having a value, an empty one, which the branches below judge. A
        // following argument with a single dash is taken as the value; one that starts with "--"
        // can be given only in the "--name=VALUE" form.
        if (!hasValue) {
            // The next argument is the value, unless it is the next option.
            if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
                return failure("option '" + name + "' needs a value");
            // Moving `i` on keeps the loop from reading the value again as a pose file.
            value = args[++i];
        }

        if (format) {
            // `format` points into the elements of `formats`, so the difference of the pointers is
            // its row.
            std::string& given = outputNames[static_cast<size_t>(format - formats.data())];
            if (!given.empty()) return failure(givenTwice(name, given, value));
            if (!namesAFile(value)) return failure(badValue(name, value, "it names no file"));
            given = value;
        } else if (own) {
            // Uses find() because operator[] would insert an empty entry for an option not yet
            // given.
            const auto earlier = o.formatOptions.find(name);
            if (earlier != o.formatOptions.end()) return failure(givenTwice(name, earlier->second, value));
            std::string why;
            if (!own->check(value, why)) return failure(badValue(name, value, why));
            o.formatOptions[name] = value;
        } else if (name == "--size") {
            if (!parseSize(value, o.width, o.height))
                return failure(badValue(name, value, "expected WIDTHxHEIGHT in pixels, each 1 to " +
                                                         std::to_string(MaxExportSide) + ", e.g. 340x296"));
        } else if (name == "--mode") {
            if (!parseMode(value, o.drawMode)) return failure(badValue(name, value, "expected normal, flat or wireframe"));
        } else if (name == "--quality") {
            if (!parseQuality(value, o.quality))
                return failure(badValue(name, value, "expected high, medium, low or poor"));
            // Lets an explicit "medium" be told from the default one, since the usage promises
            // glTF a different default.
            o.qualityGiven = true;
        } else if (name == "--animation") {
            if (!o.animationFile.empty()) return failure(givenTwice(name, o.animationFile, value));
            if (!namesAFile(value)) return failure(badValue(name, value, "it names no file"));
            o.animationFile = value;
            // The export counts as animated from here on, though the file is read only by
            // loadExportAnimation(), which also sets the frames when --frames is absent.
            o.animated = true;
        } else {
            if (!parseFrames(value, o.frames))
                return failure(badValue(name, value, "expected FIRST:LAST[:STEP], whole numbers with "
                                                     "FIRST <= LAST and STEP >= 1, e.g. 0:399:100"));
            o.animated = true;
            o.framesGiven = true;
            // Kept because the upper limit of the frames depends on --animation, which may come
            // later on the line; checkCombination() then quotes this text.
            o.framesText = value;
        }
    }
    // Each output points to its row in `formats` instead of copying it, which is why the table
    // must outlive the options.
    for (size_t row = 0; row < outputNames.size(); ++row)
        if (!outputNames[row].empty()) o.outputs.push_back({&formats[row], outputNames[row]});

    ParsedArguments result;
    // Help and version need no output, so "nothing to write" must not be reported for them.
    if (!o.showHelp && !o.showVersion) {
        const std::string error = checkCombination(o, formats);
        if (!error.empty()) return failure(error);
    }
    result.ok = true;
    result.options = o;
    return result;
}

// Changes `options` only once the file has been read and accepted; on an error they stay as they
// were parsed.
AnimationLoad loadExportAnimation(ExportOptions& options) {
    AnimationLoad load;
    if (options.animationFile.empty()) {
        load.ok = true;
        return load;
    }
    AnimationRead read = readAnimationFile(options.animationFile);
    if (!read.ok) {
        load.error = read.error + " (nothing written)";
        return load;
    }
    if (read.animation.cameraKeyed() && !options.poseFiles.empty()) {
        // Every key holds all the controls and, here, the camera: a pose
        // file would give nothing, and its name would only multiply the files.
        load.usageError = true;
        load.error = "animation file '" + options.animationFile + "' keys the camera, so pose file '" +
                     options.poseFiles.front() + "' would change nothing: give one or the other";
        return load;
    }
    // Must come before the next line, which moves the animation out of `read`.
    if (!options.framesGiven) options.frames = keyedFrames(read.animation);
    // Shared and const: copies of the options refer to the same animation, and none can change it
    // through them.
    options.animation = std::make_shared<const KeyedAnimation>(std::move(read.animation));
    load.ok = true;
    return load;
}

namespace {

constexpr size_t UsageWidth = 80;      // columns of the synopsis
// optionLine() pads to this column: "  --ray OUT" is 11 characters long and gets 10 spaces.
constexpr size_t DescriptionColumn = 21;  // where an option's description starts

// "  --ray OUT          write the scene ...": the description in its column,
// its continuation lines ('\n' in `description`) under it.
std::string optionLine(const std::string& option, const std::string& description) {
    std::string line = "  " + option;
    // The + 1 asks for at least one space before the description. A text of 20 characters still
    // fits; one of 21 puts its description on the next line.
    if (line.size() + 1 > DescriptionColumn) line += "\n" + std::string(DescriptionColumn, ' ');
    else line += std::string(DescriptionColumn - line.size(), ' ');
    // Indents after every '\n', so a description must carry its own line breaks: nothing here
    // wraps a long line.
    for (char c : description) line += c == '\n' ? "\n" + std::string(DescriptionColumn, ' ') : std::string(1, c);
    return line + "\n";
}

// The synopsis: the groups in order, wrapped under the first.
std::string synopsis(const std::vector<std::string>& groups) {
    const std::string start = "usage: armaton-export";
    // `text` gathers the whole synopsis, while `line` copies only the current line, to measure it.
    std::string text = start, line = start;
    for (const std::string& group : groups) {
        // The second condition is false while a line holds no group yet. A group too wide for the
        // room is then written on that line, instead of leaving an empty one before it.
        if (line.size() + 1 + group.size() > UsageWidth && line.size() > start.size()) {
            text += "\n" + std::string(start.size(), ' ');
            line = std::string(start.size(), ' ');
        }
        text += " " + group;
        line += " " + group;
    }
    return text + "\n";
}

}  // namespace

std::string exportUsage() { return exportUsage(outputFormats()); }

// One pass over the table builds both the synopsis groups and the option lines, so a new format
// appears in both without a change here.
std::string exportUsage(const std::vector<OutputFormat>& formats) {
    std::vector<std::string> groups = {"[POSE.pos...]"};
    std::string outputLines;
    for (const OutputFormat& format : formats) {
        std::string group = std::string("[") + format.option + " OUT";
        outputLines += optionLine(std::string(format.option) + " OUT", format.description);
        for (const FormatOption& own : format.options) {
            // A format's own options go inside its brackets, as in "[--name OUT [--own VALUE]]",
            // to show that they need that output.
            group += std::string(" [") + own.name + " " + own.valueName + "]";
            // The two extra spaces set the option in under its format's line.
            outputLines += optionLine(std::string("  ") + own.name + " " + own.valueName, own.description);
        }
        groups.push_back(group + "]");
    }
    // These groups are written by hand: a new setting or flag needs its group here and its
    // optionLine() below.
    for (const char* group : {"[--size WxH]", "[--mode normal|flat|wireframe]", "[--quality high|medium|low|poor]",
                              "[--frames FIRST:LAST[:STEP]]", "[--animation FILE.anim]", "[--skip-existing]",
                              "[--keep-going]"})
        groups.push_back(group);
    // The defaults named in this text (340x296, normal, medium) repeat the initial values in
    // ExportOptions and must change with them.
    return synopsis(groups) +
           "       armaton-export --help | --version\n"
           "\n"
           "Writes the ray file and/or the picture that Armaton's \"Save Raytracer File\"\n"
           "and \"Save Bitmap File\" would write for each pose file (saved with \"Save\n"
           "Position File\"), the PNG picture and glTF scene of its Export menu, and\n"
           "a path-traced picture of the pose, without interaction. No pose file: the\n"
           "initial pose.\n"
           "\n" +
           outputLines +
           optionLine("--size WxH", "picture size in pixels (default 340x296)") +
           optionLine("--mode MODE", "normal (default), flat or wireframe (pictures only)") +
           optionLine("--quality Q", "high, medium, low or poor (default: medium for\npictures, high for glTF)") +
           optionLine("--frames F:L[:S]", "one file per animation frame F, F+S, ... up to L (S: 1);\n"
                                          "walk.ray gives walk_0000.ray ..., frame%03d.bmp gives\n"
                                          "frame000.bmp ...") +
           optionLine("--animation FILE", "export the keyed animation FILE (.anim, saved by \"Save\n"
                                          "Animation\"): each frame is posed by its keys; its\n"
                                          "frames are its first to last key's unless --frames") +
           optionLine("--skip-existing", "leave out the files that are already there, and the\n"
                                         "frames whose files all are (to resume a stopped run)") +
           optionLine("--keep-going", "go on after a file that cannot be written (by default\n"
                                      "the run stops there)") +
           optionLine("--help", "show this text") +
           optionLine("--version", "show the version") +
           "\n"
           "With several pose files each one's name is added to OUT: out.ray gives\n"
           "out_walk.ray for walk.pos. With --animation a pose file gives the camera,\n"
           "unless the animation keys it. Textures bear.bmp and fish.bmp are read from the\n"
           "working directory, or else from the images installed with the program.\n"
           "Every output's folder is checked before anything is drawn. The files written\n"
           "before a failure or a stop are kept; on SIGINT (Ctrl-C), SIGTERM or SIGHUP\n"
           "the file being written is removed and a file it would replace is kept.\n"
           "Exit status: 0 all written, 1 a folder, pose file, animation file or file\n"
           "could not be read or written, 2 a usage error, 130, 143 or 129 stopped by\n"
           "SIGINT, SIGTERM or SIGHUP.\n";
}
