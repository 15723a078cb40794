// armaton-render: renders a ray file (as Armaton writes them, or any file in
// the same grammar) with the path tracer, to a PNG picture. Parses the
// command line, reads the file (a malformed one is named by line and column,
// and nothing is written), renders, and saves through AtomicFile.
#include "image/AtomicFile.h"
#include "image/Png.h"
#include "render/Look.h"
#include "render/RayScene.h"
#include "render/Renderer.h"

#include <cerrno>
#include <cstdio>   // for: fwrite()
#include <cstring>  // for: strerror()
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// ExitFailed is for reading, parsing, rendering or writing that went wrong; ExitUsage is for a bad
// command line and comes with the usage text.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Filled in two steps: main() sets the look's defaults, then parseArguments() overwrites what the
// command line names. With help or version set, input and output may still be empty.
struct Options {
    std::string input;
    std::string output;
    render::RenderSettings settings;
    render::RaySceneOptions scene;
    bool help = false, version = false;
};

// Built as a string rather than a constant so that the default sample count shown is the one
// main() really sets.
std::string usage() {
    return "usage: armaton-render SCENE.ray -o OUT.png [--size WxH] [--samples N] [--threads T]\n"
           "                      [--view-eye] [--no-ground] [--transparent] [--output picture|albedo|normal]\n"
           "       armaton-render --help | --version\n"
           "\n"
           "Renders a ray file with Armaton's path tracer and saves the picture as a PNG.\n"
           "\n"
           "  -o, --output-file OUT.png  the picture to write (replaced only when complete)\n"
           "  --size WxH         picture size in pixels (default 340x296, the Model window's)\n"
           "  --samples N        samples per pixel (default " + std::to_string(render::look::DefaultSamples) + ")\n"
           "  --threads T        worker threads (default: one per core); the picture is the same for any T\n"
           "  --view-eye         render from the eye of the view that wrote the file (the origin,\n"
           "                     looking down -z, 30 degrees) instead of the file's camera\n"
           "  --no-ground        no ground plane under the lowest piece\n"
           "  --transparent      the sky's pixels transparent (an RGBA picture)\n"
           "  --output KIND      picture (default), albedo (the surfaces' colours, no light) or\n"
           "                     normal (camera-space normals as n/2 + 0.5)\n"
           "  --help, --version\n"
           "\n"
           "A malformed file is reported as FILE:LINE:COLUMN: what was expected; exit status 1.\n";
}

// Reads a whole number from 0 up to limit. Zero passes, so a caller that can't take it must check
// for itself, as parseArguments() does for the samples. On failure value keeps what it had.
bool parsePositive(const std::string& text, int& value, int limit) {
    // At most nine digits: 999999999 still fits an int, so std::stol can't throw and the cast
    // loses nothing.
    if (text.empty() || text.size() > 9) return false;
    // Digits only, so a sign, a space or a decimal point is refused: "-4", "+4" and "4.0" all
    // fail.
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const long v = std::stol(text);
    if (v > limit) return false;
    value = static_cast<int>(v);
    return true;
}

// Splits at the first x: "640x480" gives 640 and 480. In "640x480x2" the second part is "480x2",
// which fails on its x, and "x480" fails on its empty width. The width may already be stored when
// the height fails, so the caller must not go on after false.
bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parsePositive(text.substr(0, x), width, 1 << 30) && parsePositive(text.substr(x + 1), height, 1 << 30);
}

// Parses the arguments; false with a one-line error.
bool parseArguments(const std::vector<std::string>& args, Options& o, std::string& error) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is taken as a file of that name, not as standard input. After "--" even a
        // name that starts with a dash is the ray file.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!o.input.empty()) {
                error = "one ray file at a time ('" + o.input + "' and '" + arg + "')";
                return false;
            }
            o.input = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, past the checks at the end, so help needs no file names. Arguments are
        // taken in order, though: a mistake before --help is still reported as an error.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return true;
        }
        if (arg == "--version") {
            o.version = true;
            return true;
        }
        if (arg == "--view-eye") {
            o.scene.viewEye = true;
            continue;
        }
        if (arg == "--no-ground") {
            o.scene.ground = false;
            continue;
        }
        if (arg == "--transparent") {
            o.settings.transparentBackground = true;
            continue;
        }
        // Known names are sorted out before the value is fetched, so an unknown option at the end
        // is called unknown rather than said to lack a value.
        const bool takesValue = arg == "-o" || arg == "--output-file" || arg == "--size" || arg == "--samples" ||
                                arg == "--threads" || arg == "--output";
        if (!takesValue) {
            error = "unknown option '" + arg + "'";
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "'" + arg + "' needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like: "-o --help" names an output file
        // "--help". The ++i keeps the loop from reading the value again as an argument.
        const std::string value = args[++i];
        if (arg == "-o" || arg == "--output-file") {
            if (value.empty()) {
                error = "the output file name is empty";
                return false;
            }
            // A repeated option simply overwrites the earlier value, so the last one counts,
            // whereas a second ray file is an error.
            o.output = value;
        } else if (arg == "--size") {
            if (!parseSize(value, o.settings.width, o.settings.height)) {
                error = "--size wants WIDTHxHEIGHT in pixels, not '" + value + "'";
                return false;
            }
        } else if (arg == "--samples") {
            if (!parsePositive(value, o.settings.samples, 1 << 30)) {
                error = "--samples wants a whole number, not '" + value + "'";
                return false;
            }
        } else if (arg == "--threads") {
            if (!parsePositive(value, o.settings.threads, 1 << 30)) {
                error = "--threads wants a whole number, not '" + value + "'";
                return false;
            }
        } else if (arg == "--output") {
            if (value == "picture")
                o.settings.output = render::RenderOutput::Picture;
            else if (value == "albedo")
                o.settings.output = render::RenderOutput::Albedo;
            else if (value == "normal")
                o.settings.output = render::RenderOutput::Normal;
            else {
                error = "--output wants picture, albedo or normal, not '" + value + "'";
                return false;
            }
        }
    }
    if (o.input.empty()) {
        error = "no ray file given";
        return false;
    }
    if (o.output.empty()) {
        error = "no output picture given (-o OUT.png)";
        return false;
    }
    // Checked here, before anything is read or allocated.
    if (o.settings.samples == 0) {
        error = "--samples must be 1 or more";
        return false;
    }
    // Run once all options are in, since it judges the settings as a whole; an empty string means
    // they are accepted.
    const std::string problem = render::checkRenderSettings(o.settings);
    if (!problem.empty()) {
        error = problem;
        return false;
    }
    return true;
}

// Reads the file into text, which is changed only on success. On failure errno may hold the
// reason, which main() adds to its message.
bool readWhole(const std::string& path, std::string& text) {
    struct stat info;
    // A stat() that fails is no error here: the open below then decides.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;  // a folder opens, but is no file to read
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // The test is on the input, not on buffer: inserting from an empty file sets buffer's fail
    // bit, yet an empty file counts as read and is left for the parser to judge.
    if (in.bad()) return false;
    text = buffer.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Set before the arguments are parsed, so that --samples can override its default. The other
    // three have no option and stay as set here.
    o.settings.samples = render::look::DefaultSamples;
    o.settings.maxBounces = render::look::MaxBounces;
    o.settings.rouletteDepth = render::look::RouletteDepth;
    o.settings.exposure = render::look::Exposure;
    std::string error;
    if (!parseArguments(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        std::cerr << "armaton-render: " << error << "\n\n" << usage();
        return ExitUsage;
    }
    // Answered before the file is read, because the input name may be empty here.
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    if (o.version) {
        std::cout << "armaton-render " << ARMATON_VERSION << "\n";
        return 0;
    }

    std::string text;
    // Cleared first so that an older error isn't given as the reason; if it is still 0 after the
    // failure, the message leaves the reason out.
    errno = 0;
    if (!readWhole(o.input, text)) {
        std::cerr << "armaton-render: can't read " << o.input << (errno ? std::string(": ") + std::strerror(errno) : "") << "\n";
        return ExitFailed;
    }
    render::RayScene rayScene;
    render::RayParseError parseError;
    if (!render::parseRayScene(text, rayScene, parseError)) {
        // Starts with the file's name instead of the program's, in the FILE:LINE:COLUMN form that
        // the usage text promises.
        std::cerr << o.input << ":" << parseError.line << ":" << parseError.column << ": " << parseError.message << "\n";
        return ExitFailed;
    }

    // The output is opened before the render: a folder that cannot take it fails at once.
    AtomicFile out;
    errno = 0;
    if (!out.open(o.output.c_str())) {
        std::cerr << "armaton-render: can't write " << o.output << (errno ? std::string(": ") + std::strerror(errno) : "")
                  << " (nothing was replaced)\n";
        return ExitFailed;
    }
    // --view-eye and --no-ground act while the scene is built from the parsed file; the other
    // settings act in the render itself.
    const render::RenderImage image = render::renderScene(render::renderSceneFromRay(rayScene, o.scene), o.settings, &error);
    // A width of 0 marks a failed render, with the reason in error.
    if (image.width == 0) {
        std::cerr << "armaton-render: " << error << "\n";
        return ExitFailed;  // the temporary file goes with `out`
    }
    // pixels8() and channels() below must get the same settings, so that the bytes per pixel match
    // what the encoder is told.
    const std::vector<unsigned char> pixels = image.pixels8(o.settings);
    std::vector<unsigned char> bytes;
    errno = 0;
    // The order matters: commit() runs only when the encoding worked and every byte was written.
    // If any step fails, main() returns without a commit and the file already at the output path
    // stays.
    if (!encodePNGRows(image.width, image.height, image.channels(o.settings), pixels.data(), bytes) ||
        std::fwrite(bytes.data(), 1, bytes.size(), out.stream()) != bytes.size() || !out.commit()) {
        std::cerr << "armaton-render: can't write " << o.output << (errno ? std::string(": ") + std::strerror(errno) : "")
                  << " (nothing was replaced)\n";
        return ExitFailed;
    }
    return 0;
}
