// RenderJob: the work behind the viewer's Render window, without the
// toolkit. It renders one pose, path-traced, pass by pass on the renderer's
// threads until ViewerRenderSamples samples per pixel or until stopped; keeps
// the picture to show (the renderer's latest whole pass, taken by update());
// says what state the render is in; and saves that picture as a PNG. The
// scene is built from the pose when the render starts, so the render keeps
// that pose whatever the viewer does meanwhile. Everything but the pass
// callback runs on the caller's thread.
#pragma once

#include "app/FileCommands.h"  // for: CommandResult
#include "app/RenderCommands.h"
#include "model/Animation.h"
#include "model/Pose.h"
#include "render/Look.h"
#include "render/Renderer.h"

#include <functional>
#include <string>
#include <vector>

// Where the viewer's render stops: the exporter's default, which gives a
// clean picture at the Model window's size (docs/rendering.md), so that a
// finished render is, byte for byte, what `armaton-export --render` writes
// for the same pose and size.
constexpr int ViewerRenderSamples = render::look::DefaultSamples;
// The nice value added to the render's threads: they take every core, and
// yield them whenever the viewer's own thread (and the OpenGL drawer's
// threads) want them, so that the viewer stays usable and the animation
// keeps its pace (docs/rendering.md, "The Render window").
constexpr int ViewerRenderNice = 10;

// The viewer's render of a width x height picture: ViewerRenderSamples, the
// ground and the textures, one thread for each core this process may run on,
// at ViewerRenderNice.
PoseRenderSettings viewerRenderSettings(int width, int height);

// The cores this process may run on (its affinity), at least 1.
int availableCores();

// What a render has come to, for the window to word.
struct RenderStatus {
    enum class State {
        Idle,     // nothing started
        Running,  // passes are being rendered
        Done,     // every sample wanted is in the picture
        Stopped,  // stopped before that (Stop, or the window closed)
        Failed,   // the film could not be allocated
    };
    State state = State::Idle;
    int samples = 0;        // per pixel, in the picture shown
    int samplesWanted = 0;  // per pixel, when done
    double seconds = 0;     // from the start to the picture shown (to the end, once ended)
    int width = 0, height = 0;  // pixels
};

class RenderJob {
public:
    // `passDone` is called on the render's thread after every pass (and once
    // if the render fails); a window wakes its event loop there. It may do
    // nothing else with the job.
    explicit RenderJob(std::function<void()> passDone = {});
    ~RenderJob();  // stops the render and joins its threads

    RenderJob(const RenderJob&) = delete;
    RenderJob& operator=(const RenderJob&) = delete;

    // Stops any render running, forgets its picture and starts rendering
    // `pose` in `animation`'s state as a width x height picture with
    // viewerRenderSettings. False when the size is refused (see
    // render::checkRenderSettings); the job is then Idle.
    bool start(const Pose& pose, AnimationState animation, int width, int height);
    // Cancels the render and joins its threads; the picture of the last whole
    // pass becomes the one shown. Stopped, unless it had already ended.
    void stop();
    // Takes the renderer's latest whole pass as the picture shown; true when
    // that changed the picture.
    bool update();

    RenderStatus status() const;
    bool hasPicture() const { return !pixels.empty(); }
    // The picture shown: 8-bit RGB, rows top first, status().width x height;
    // empty before the first pass.
    const std::vector<unsigned char>& picture() const { return pixels; }
    // The picture shown as a PNG through AtomicFile: NotWritten (errno of the
    // failure; EINVAL before the first pass) leaves the file that was there.
    CommandResult savePng(const char* path) const;

    const PoseRenderSettings& settings() const { return current; }

private:
    render::Renderer renderer;
    PoseRenderSettings current;
    std::vector<unsigned char> pixels;
    int pixelSamples = 0;     // the samples per pixel of `pixels`
    double pixelSeconds = 0;  // when that pass was published
    bool started = false;
    bool stoppedEarly = false;
};
