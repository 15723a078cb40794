// The command line of armaton-export, parsed into the export it asks for.
// Parsing never ends the process: a mistake comes back as a one-line error
// that names the option or value, for the caller to report with the usage.
// The output options and their own options come from the table of output
// formats (app/OutputFormat.h).
#pragma once

#include "draw/DrawState.h"  // for: DrawMode, Quality

#include <map>
#include <memory>
#include <string>
#include <vector>

class KeyedAnimation;

struct OutputFormat;

constexpr int MaxExportSide = 8192;  // pixels: largest --size width or height

// The frames of --frames FIRST:LAST[:STEP]: first, first + step, ... up to last.
struct FrameRange {
    int first = 0;  // >= 0
    int last = 0;   // >= first
    int step = 1;   // >= 1
    long long count() const { return (static_cast<long long>(last) - first) / step + 1; }
    int frame(long long i) const { return static_cast<int>(first + i * step); }  // i in [0, count())
};

// One output asked for: a format and the name given to its option.
struct RequestedOutput {
    const OutputFormat* format;  // a row of outputFormats()
    std::string name;            // OUT as given: a file name, or with --frames a pattern
};

struct ExportOptions {
    std::vector<std::string> poseFiles;  // in the order given; none: the initial pose
    std::vector<RequestedOutput> outputs;  // in the table's order, each format at most once
    std::map<std::string, std::string> formatOptions;  // formats' own options given ("--samples" -> "64"), checked
    int width = 340;                     // pixels, in [1, MaxExportSide]; the "Model" window's
    int height = 296;                    // pixels, in [1, MaxExportSide]
    int drawMode = Normal;               // a DrawMode; the viewer's start-up mode
    int quality = Medium;                // a Quality; the viewer's start-up quality
    bool qualityGiven = false;           // --quality given
    bool animated = false;               // --frames or --animation given: one export per frame
    bool framesGiven = false;            // --frames given
    std::string framesText;              // its value as given, for messages
    FrameRange frames;                   // meaningful when animated
    std::string animationFile;           // --animation FILE; empty: the built-in animation, if any
    // The keyed animation read from animationFile (loadExportAnimation());
    // each frame's pose is its poseAt(frame, the pose file's pose). Null: none.
    std::shared_ptr<const KeyedAnimation> animation;
    bool skipExisting = false;           // --skip-existing: a file already there is not written again
    bool keepGoing = false;              // --keep-going: a file that cannot be written does not stop the run
    bool showHelp = false;
    bool showVersion = false;

    // The name given to an output option ("--ray"); empty when not given.
    std::string output(const std::string& option) const;
    // Pictures are drawn by OpenGL, which needs a display; the other outputs do not.
    bool needsDisplay() const;
};

struct ParsedArguments {
    bool ok = false;
    ExportOptions options;  // complete when ok
    std::string error;      // one line, without the program name, when not ok
};

// Parses the arguments after the program name. "--help" and "--version" win
// over everything after them; "--" ends the options. The outputs and their
// own options are those of `formats` (the table of output formats unless a
// test gives one of its own; it outlives the options).
ParsedArguments parseExportArguments(const std::vector<std::string>& args);
ParsedArguments parseExportArguments(const std::vector<std::string>& args, const std::vector<OutputFormat>& formats);

// What reading --animation's file came to.
struct AnimationLoad {
    bool ok = false;
    bool usageError = false;  // the file read, but it does not go with the rest of the command line
    std::string error;        // one line, without the program name, when not ok
};

// With --animation: reads its file into options.animation and, without
// --frames, sets the frames to its first key's to its last key's. The
// reader's message ("walk.anim:4:5: ...") when the file cannot be read or
// is not an animation; a usage error when pose files are given with an
// animation that keys the camera (they would change nothing). Without
// --animation: ok, nothing done.
AnimationLoad loadExportAnimation(ExportOptions& options);

// The usage text printed by --help and after a usage error.
std::string exportUsage();
std::string exportUsage(const std::vector<OutputFormat>& formats);
