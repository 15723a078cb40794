// The output formats' table and their writers. A new format is a row here
// and a writer (a class of its own, or a function that writes one frame's
// file whole for a file per frame).
#include "app/OutputFormat.h"

#include "app/ExportOptions.h"
#include "app/KeyedAnimationGltf.h"  // for: heldControlWarning()
#include "app/RenderCommands.h"
#include "image/Png.h"  // for: isCompletePNG()
#include "render/Look.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <sys/stat.h>  // for: stat()

namespace {

// A file per frame written whole by one call when its frame comes.
using WriteFrameFile = CommandResult (*)(const ExportFrame& frame, const char* path);

class FrameFileWriter : public OutputWriter {
public:
    explicit FrameFileWriter(WriteFrameFile write) : write(write) {}
    CommandResult begin(const std::string& file) override {
        path = file;
        return CommandResult();
    }
    void add(const ExportFrame& frame) override { result = write(frame, path.c_str()); }
    CommandResult finish() override { return result; }
    void discard() override {}  // nothing is open between two calls

private:
    WriteFrameFile write;
    std::string path;
    CommandResult result;
};

template <WriteFrameFile write>
std::unique_ptr<OutputWriter> frameFileWriter(const WriterContext&) {
    return std::make_unique<FrameFileWriter>(write);
}

CommandResult writeRayFrame(const ExportFrame& frame, const char* path) {
    return writeRayFile(frame.pose, frame.animation, path);
}

CommandResult writeBitmapFrame(const ExportFrame& frame, const char* path) {
    return writeBitmapFile(frame.picture(), path);
}

CommandResult writePngFrame(const ExportFrame& frame, const char* path) { return writePngFile(frame.picture(), path); }

// A glTF scene of a pose: its one frame, or with --frames all of them as an
// animation. Tessellated at --quality when given, else at High (pictures
// keep the viewer's start-up Medium).
class GltfWriter : public OutputWriter {
public:
    explicit GltfWriter(const ExportOptions& options)
        : file(static_cast<double>(options.width) / options.height, options.qualityGiven ? options.quality : High,
               options.animated) {}
    CommandResult begin(const std::string& path) override { return file.open(path.c_str()); }
    void add(const ExportFrame& frame) override { file.addFrame(frame.pose, frame.animation, frame.number); }
    CommandResult finish() override { return file.commit(); }
    void discard() override { file.discard(); }
    std::string warning() const override { return heldControlWarning(file.heldControl()); }

private:
    GltfSceneFile file;
};

std::unique_ptr<OutputWriter> gltfWriter(const WriterContext& context) {
    return std::make_unique<GltfWriter>(context.options);
}

constexpr int MaxRenderThreads = 256;

// The usage line of --samples, with the renderer's default.
const char* renderSamplesUsage() {
    static const std::string text = "samples per pixel (default " + std::to_string(render::look::DefaultSamples) +
                                    ", a clean picture)";
    return text.c_str();
}

// A path-traced picture of each frame (--samples N, --threads T).
class RenderWriter : public OutputWriter {
public:
    explicit RenderWriter(const ExportOptions& options) {
        settings.picture.width = options.width;
        settings.picture.height = options.height;
        const auto samples = options.formatOptions.find("--samples");
        if (samples != options.formatOptions.end()) settings.picture.samples = std::stoi(samples->second);
        const auto threads = options.formatOptions.find("--threads");
        if (threads != options.formatOptions.end()) settings.picture.threads = std::stoi(threads->second);
    }
    CommandResult begin(const std::string& file) override {
        path = file;
        return CommandResult();
    }
    void add(const ExportFrame& frame) override {
        result = writeRenderFile(frame.pose, frame.animation, settings, path.c_str());
    }
    CommandResult finish() override { return result; }
    void discard() override {}  // each file is written whole by add()

private:
    PoseRenderSettings settings;
    std::string path;
    CommandResult result;
};

std::unique_ptr<OutputWriter> renderWriter(const WriterContext& context) {
    return std::make_unique<RenderWriter>(context.options);
}

// A whole number in [low, high], digits only.
bool wholeNumberIn(const std::string& value, long low, long high) {
    if (value.empty() || value.size() > 9) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    const long n = std::stol(value);
    return n >= low && n <= high;
}

bool checkSamples(const std::string& value, std::string& why) {
    if (wholeNumberIn(value, 1, render::MaxRenderSamples)) return true;
    why = "expected a whole number of samples per pixel from 1 to " + std::to_string(render::MaxRenderSamples);
    return false;
}

bool checkThreads(const std::string& value, std::string& why) {
    if (wholeNumberIn(value, 0, MaxRenderThreads)) return true;
    why = "expected a whole number of threads from 0 (one per core) to " + std::to_string(MaxRenderThreads);
    return false;
}

// At the View menu's quality: the scene shown, or with keys their motion
// from the first key to the last (the camera the view's unless keyed).
CommandResult saveViewAsGltf(const ViewExport& source, const char* path, std::string& warning) {
    ArmatonView& view = source.view;
    const int quality = view.drawState().quality;
    if (source.keys.empty()) return writeGltfFile(view, path, quality);
    const double aspect = static_cast<double>(view.w()) / view.h();
    const KeyedGltfResult keyed = writeKeyedAnimationGltf(source.keys, source.current, aspect, quality, path);
    if (keyed.result.written()) warning = heldControlWarning(keyed.held);
    return keyed.result;
}

CommandResult saveViewAsPng(const ViewExport& source, const char* path, std::string&) {
    return writePngFile(source.view, path);
}

}  // namespace

ExportFrame::ExportFrame(const Pose& pose, bool animated, int number, ArmatonView* view)
    : pose(pose), animated(animated), number(number), view(view) {}

const Picture& ExportFrame::picture() const {
    if (!pictureTaken && view) {
        // The view draws this frame's pose from the pose's controls and camera.
        PoseControls controls(pose);
        const ControlSource* previous = view->controls;
        view->controls = &controls;
        view->camera->setPose(pose.camera);
        captured = capturePicture(*view);
        view->controls = previous;
    }
    pictureTaken = true;
    return captured;
}

const std::vector<OutputFormat>& outputFormats() {
    using Extent = OutputExtent;
    static const std::vector<OutputFormat> formats = {
        {"--ray", "ray file", Extent::FilePerFrame, false, "write the scene as a ray-tracer file", {},
         frameFileWriter<writeRayFrame>, nullptr, {}},
        {"--bmp", "bitmap file", Extent::FilePerFrame, true, "write the view as a 24-bit BMP picture", {},
         frameFileWriter<writeBitmapFrame>, nullptr, {}},
        {"--png", "PNG file", Extent::FilePerFrame, true, "write the view as an 8-bit RGB PNG picture", {},
         frameFileWriter<writePngFrame>, isCompletePNG,
         {"Export PNG Picture...", "Export PNG Picture", "*.png", 1, saveViewAsPng}},
        {"--gltf", "glTF file", Extent::FileForAnimation, false,
         "write the scene as binary glTF 2.0 (.glb); with --frames,\none file holding the animation", {}, gltfWriter,
         nullptr,
         {"Export glTF Scene...", "Export glTF Scene", "*.glb", 0, saveViewAsGltf}},
        {"--render", "rendered picture", Extent::FilePerFrame, false,
         "write a path-traced picture of the pose as an 8-bit RGB PNG\n(no display needed)",
         {{"--samples", "N", renderSamplesUsage(), checkSamples},
          {"--threads", "T", "rendering threads (default 0: one per core)", checkThreads}},
         renderWriter, isCompletePNG, {}},
    };
    return formats;
}

const OutputFormat* findOutputFormat(const std::string& option, const std::vector<OutputFormat>& formats) {
    for (const OutputFormat& format : formats)
        if (option == format.option) return &format;
    return nullptr;
}

bool isCompleteOutputFile(const OutputFormat& format, const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return !format.isComplete || format.isComplete(path.c_str());
}

const OutputFormat* formatOwningOption(const std::string& name, const std::vector<OutputFormat>& formats,
                                       const FormatOption** option) {
    for (const OutputFormat& format : formats)
        for (const FormatOption& own : format.options)
            if (name == own.name) {
                if (option) *option = &own;
                return &format;
            }
    return nullptr;
}
