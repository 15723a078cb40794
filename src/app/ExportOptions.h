// The command line of armaton-export, parsed into the export it asks for.
// Parsing never ends the process: a mistake comes back as a one-line error
// that names the option or value, for the caller to report with the usage.
// The output options and their own options come from the table of output
// formats (app/OutputFormat.h).
#pragma once

#include "draw/DrawState.h"  // for: DrawMode, Quality

#include <map>
#include <string>
#include <vector>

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
    bool animated = false;               // --frames given
    FrameRange frames;                   // meaningful when animated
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

// The usage text printed by --help and after a usage error.
std::string exportUsage();
std::string exportUsage(const std::vector<OutputFormat>& formats);
