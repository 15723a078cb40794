// Parsing of armaton-export's arguments: options with their values checked,
// pose files, and the checks that need all of them (something to write,
// output names that do not collide).
#include "app/ExportOptions.h"

#include "app/OutputName.h"

#include <climits>  // for: INT_MAX
#include <cstddef>

namespace {

// A whole decimal number of digits only, in [0, max].
bool parseNumber(const std::string& text, int max, int& value) {
    if (text.empty() || text.size() > 10) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > max) return false;
    value = static_cast<int>(n);
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseNumber(text.substr(0, x), MaxExportSide, width) &&
           parseNumber(text.substr(x + 1), MaxExportSide, height) && width >= 1 && height >= 1;
}

bool parseFrames(const std::string& text, FrameRange& frames) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const size_t second = text.find(':', colon + 1);
    std::string last = text.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
    FrameRange range;
    if (!parseNumber(text.substr(0, colon), INT_MAX, range.first) || !parseNumber(last, INT_MAX, range.last))
        return false;
    if (second != std::string::npos && !parseNumber(text.substr(second + 1), INT_MAX, range.step)) return false;
    if (range.last < range.first || range.step < 1) return false;
    frames = range;
    return true;
}

bool parseMode(const std::string& text, int& mode) {
    if (text == "normal") mode = Normal;
    else if (text == "flat") mode = FlatShaded;
    else if (text == "wireframe") mode = Wireframe;
    else return false;
    return true;
}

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

ParsedArguments failure(const std::string& error) {
    ParsedArguments result;
    result.error = error;
    return result;
}

std::string badValue(const std::string& option, const std::string& value, const std::string& why) {
    return "bad value '" + value + "' for " + option + ": " + why;
}

// Checks that need the whole command line.
std::string checkCombination(const ExportOptions& o) {
    struct Output {
        const char* option;
        const std::string& name;
        bool perFrame;  // one file per frame with --frames (the glTF holds them all)
    };
    const Output outputs[] = {{"--ray", o.rayOutput, true},
                              {"--bmp", o.bitmapOutput, true},
                              {"--png", o.pngOutput, true},
                              {"--gltf", o.gltfOutput, false}};
    bool any = false;
    for (const Output& out : outputs) any = any || !out.name.empty();
    if (!any) return "nothing to write: give --ray OUT, --bmp OUT, --png OUT and/or --gltf OUT";
    // The first file each output writes: two outputs naming one file collide.
    std::string first[4];
    for (int i = 0; i < 4; ++i) {
        const Output& out = outputs[i];
        if (out.name.empty()) continue;
        first[i] = out.name;
        if (o.animated && out.perFrame) {
            std::string why;
            FramePattern pattern;
            if (!FramePattern::parse(out.name, pattern, why)) return badValue(out.option, out.name, why);
            first[i] = pattern.fileName(o.frames.first);
        }
        for (int j = 0; j < i; ++j) {
            if (first[j].empty()) continue;
            if (outputs[i].name == outputs[j].name)
                return std::string(outputs[j].option) + " and " + out.option + " name the same file '" + out.name + "'";
            // Two spellings of one pattern ("f%d" and "f%i") would also collide.
            if (first[i] == first[j])
                return std::string(outputs[j].option) + " and " + out.option + " name the same files ('" +
                       first[i] + "')";
        }
    }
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

bool ExportOptions::needsDisplay() const { return !bitmapOutput.empty() || !pngOutput.empty(); }

ParsedArguments parseExportArguments(const std::vector<std::string>& args) {
    ExportOptions o;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            o.poseFiles.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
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
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        const bool known = name == "--ray" || name == "--bmp" || name == "--png" || name == "--gltf" ||
                           name == "--size" || name == "--mode" || name == "--quality" || name == "--frames";
        if (!known) return failure("unknown option '" + name + "'");
        if (!hasValue) {
            // The next argument is the value, unless it is the next option.
            if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
                return failure("option '" + name + "' needs a value");
            value = args[++i];
        }

        if (name == "--ray" || name == "--bmp" || name == "--png" || name == "--gltf") {
            if (!namesAFile(value)) return failure(badValue(name, value, "it names no file"));
            (name == "--ray" ? o.rayOutput : name == "--bmp" ? o.bitmapOutput : name == "--png" ? o.pngOutput : o.gltfOutput) =
                value;
        } else if (name == "--size") {
            if (!parseSize(value, o.width, o.height))
                return failure(badValue(name, value, "expected WIDTHxHEIGHT in pixels, each 1 to " +
                                                         std::to_string(MaxExportSide) + ", e.g. 340x296"));
        } else if (name == "--mode") {
            if (!parseMode(value, o.drawMode)) return failure(badValue(name, value, "expected normal, flat or wireframe"));
        } else if (name == "--quality") {
            if (!parseQuality(value, o.quality))
                return failure(badValue(name, value, "expected high, medium, low or poor"));
            o.qualityGiven = true;
        } else {
            if (!parseFrames(value, o.frames))
                return failure(badValue(name, value, "expected FIRST:LAST[:STEP], whole numbers with "
                                                     "FIRST <= LAST and STEP >= 1, e.g. 0:399:100"));
            o.animated = true;
        }
    }

    ParsedArguments result;
    if (!o.showHelp && !o.showVersion) {
        const std::string error = checkCombination(o);
        if (!error.empty()) return failure(error);
    }
    result.ok = true;
    result.options = o;
    return result;
}

std::string exportUsage() {
    return "usage: armaton-export [POSE.pos...] [--ray OUT] [--bmp OUT] [--png OUT] [--gltf OUT]\n"
           "                      [--size WxH] [--mode normal|flat|wireframe]\n"
           "                      [--quality high|medium|low|poor] [--frames FIRST:LAST[:STEP]]\n"
           "       armaton-export --help | --version\n"
           "\n"
           "Writes the ray file and/or the picture that Armaton's \"Save Raytracer File\"\n"
           "and \"Save Bitmap File\" would write for each pose file (saved with \"Save\n"
           "Position File\"), and the PNG picture and glTF scene of its Export menu,\n"
           "without interaction. No pose file: the initial pose.\n"
           "\n"
           "  --ray OUT          write the scene as a ray-tracer file\n"
           "  --bmp OUT          write the view as a 24-bit BMP picture\n"
           "  --png OUT          write the view as an 8-bit RGB PNG picture\n"
           "  --gltf OUT         write the scene as binary glTF 2.0 (.glb); with --frames,\n"
           "                     one file holding the animation\n"
           "  --size WxH         picture size in pixels (default 340x296)\n"
           "  --mode MODE        normal (default), flat or wireframe (pictures only)\n"
           "  --quality Q        high, medium, low or poor (default: medium for\n"
           "                     pictures, high for glTF)\n"
           "  --frames F:L[:S]   one file per animation frame F, F+S, ... up to L (S: 1);\n"
           "                     walk.ray gives walk_0000.ray ..., frame%03d.bmp gives\n"
           "                     frame000.bmp ...\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "With several pose files each one's name is added to OUT: out.ray gives\n"
           "out_walk.ray for walk.pos. Textures bear.bmp and fish.bmp are read from the\n"
           "working directory, or else from the images installed with the program.\n"
           "Exit status: 0 all written, 1 a file could not be read or written (the\n"
           "others are still written), 2 a usage error.\n";
}
