// The table of output formats: every file the scene can be exported to, one
// row each, read by armaton-export (its options, usage, messages, plan and
// frame loop) and by the viewer's Export menu. A row names the format and
// makes its writer; the writer gets the export's frames one at a time, made
// once by the exporter's loop and handed to every output.
#pragma once

#include "app/FileCommands.h"
#include "model/Animation.h"
#include "model/Pose.h"

#include <memory>
#include <string>
#include <vector>

class ArmatonView;
class KeyedAnimation;
struct ExportOptions;

// One frame of an export: a pose (with "ANIMATE" set for an animation frame)
// and the animation state it is drawn in, made once and handed to every
// output. Pictures of it are drawn on demand, once, and shared.
class ExportFrame {
public:
    // `pose` outlives the frame. `view`: the view pictures are drawn in, out
    // of sight; null when no output draws a picture.
    ExportFrame(const Pose& pose, bool animated, int number, ArmatonView* view);

    const Pose& pose;
    const AnimationState animation{};  // the clock off: "ANIMATE" in the pose picks the frame
    const bool animated;               // an animation frame (--frames)
    const int number;                  // the animation frame, >= 0, when animated

    // The view's picture of the frame, drawn by OpenGL on the first call and
    // kept for the other outputs; empty without a view.
    const Picture& picture() const;

private:
    ArmatonView* view;
    mutable bool pictureTaken = false;
    mutable Picture captured;
};

// What an output does with the frames of one file: begin the file, add its
// frames (one for a file per frame; every frame of a pose for an animation),
// finish it. A writer is used for one file after another.
class OutputWriter {
public:
    virtual ~OutputWriter() = default;  // a file begun and not finished is dropped

    // Starts the file at `path`. NotCreated (with its reason): the output
    // cannot be written there, and no frame is drawn for it.
    virtual CommandResult begin(const std::string& path) = 0;
    // The file's next frame (animation frames in increasing order).
    virtual void add(const ExportFrame& frame) = 0;
    // Writes the file and puts it in place; after begin() and add().
    virtual CommandResult finish() = 0;
    // Drops the file begun (the run stopped): nothing is put in place, and a
    // file that was there stays as it was.
    virtual void discard() = 0;
    // After finish(): what the file could not hold of its frames, as a
    // warning's text; empty when it holds them all.
    virtual std::string warning() const { return ""; }
};

// What a writer is made from: the export's settings (size, mode, quality,
// frames, and the formats' own options).
struct WriterContext {
    const ExportOptions& options;
};

enum class OutputExtent {
    FilePerFrame,      // with --frames, one file per frame ("walk.ray" -> "walk_0000.ray", ...)
    FileForAnimation,  // one file for every frame of a pose (an animation)
};

// An option of a format's own ("--samples N"), given after the format's
// output option. Its value is checked when the command line is read and
// kept, as given, in ExportOptions::formatOptions for the writer.
struct FormatOption {
    const char* name;         // "--samples"
    const char* valueName;    // "N", as the usage shows it
    const char* description;  // the usage line's text; '\n' starts a continuation line
    // True when `value` is good; else false with a reason for the message.
    bool (*check)(const std::string& value, std::string& why);
};

// What the viewer exports from: the view (its camera, its quality and its
// next frame) and the viewer's own animation, its keys (empty: none), with
// the pose shown.
struct ViewExport {
    ArmatonView& view;
    const KeyedAnimation& keys;
    const Pose& current;
};

// The format's item in the viewer's Export menu.
struct ExportMenuEntry {
    const char* label = nullptr;         // the item's label; null: not in the Export menu
    const char* chooserTitle = nullptr;  // the file chooser's title
    const char* pattern = nullptr;       // the chooser's filter, e.g. "*.glb"
    int place = 0;                       // the item's place in the menu, from 0
    // The work once a name is chosen: the view's next frame as that file (a
    // file for an animation: the keys' motion, when there are keys). What
    // the file could not hold goes into `warning` (empty: nothing).
    CommandResult (*saveView)(const ViewExport& source, const char* path, std::string& warning) = nullptr;
};

struct OutputFormat {
    const char* option;       // "--ray": the exporter's option; its value names the output
    const char* fileKind;     // "ray file": what messages call one of its files
    OutputExtent extent;
    bool needsDisplay;        // drawn by OpenGL through the X display (pictures)
    const char* description;  // the usage line's text; '\n' starts a continuation line
    std::vector<FormatOption> options;  // its own options, after it in the usage
    std::unique_ptr<OutputWriter> (*makeWriter)(const WriterContext& context);
    // Whether a file of this format under its name is whole (--skip-existing
    // leaves out only such files). Null: any file there is, since every save
    // goes through AtomicFile; a check catches a file cut short outside the
    // program (a disk fault, a copy stopped part way).
    bool (*isComplete)(const char* path);
    ExportMenuEntry menu;
};

// Every output format, in the order of the usage, the plan and the messages.
const std::vector<OutputFormat>& outputFormats();

// The row of an output option ("--png") in `formats`; null when there is none.
const OutputFormat* findOutputFormat(const std::string& option,
                                     const std::vector<OutputFormat>& formats = outputFormats());

// Whether a file of `format` is at `path`, whole: a regular file that passes
// the format's check. A missing file, a folder or a file cut short is not.
bool isCompleteOutputFile(const OutputFormat& format, const std::string& path);

// The row of the format whose own option `name` is (and the option); null
// when none has it.
const OutputFormat* formatOwningOption(const std::string& name, const std::vector<OutputFormat>& formats,
                                       const FormatOption** option = nullptr);
