// The Render window: its widgets, its commands and the wake-ups from the
// render's threads.
#include "app/RenderWindow.h"

#include "app/CommandReport.h"
#include "app/FileChooser.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Shared_Image.H>  // for: fl_register_images()
#include <FL/fl_draw.H>          // for: fl_draw_image(), fl_rectf()
#include <algorithm>             // for: std::find(), std::max()
#include <cstdio>                // for: snprintf()
#include <vector>

namespace {

// The layout, in pixels: the picture at the top left, at its own size; under
// it the status line, and under that the three buttons in a row.
namespace Layout {
constexpr int Margin = 5;
constexpr int StatusHeight = 20;
constexpr int ButtonHeight = 25;
constexpr int SaveWidth = 95, StopWidth = 60, AgainWidth = 105;
constexpr int BarHeight = Margin + StatusHeight + ButtonHeight + Margin;  // below the picture
constexpr int MinWidth = Margin + SaveWidth + Margin + StopWidth + Margin + AgainWidth + Margin;  // the buttons'
constexpr int StatusTextSize = 12;
}  // namespace Layout

// The file kind a failed save names, as the exporter's messages name its --render files.
const char* const RenderedPicture = "rendered picture";

// The windows alive. A pass's wake-up can still be waiting in the toolkit's
// queue when its window is deleted (its threads are joined, but what they
// sent stays); such a wake-up finds its window gone and does nothing.
std::vector<RenderWindow*>& liveWindows() {
    static std::vector<RenderWindow*> windows;
    return windows;
}

// A pass has ended: run by the event loop on the main thread (Fl::awake).
void passEnded(void* data) {
    std::vector<RenderWindow*>& live = liveWindows();
    auto* window = static_cast<RenderWindow*>(data);
    if (std::find(live.begin(), live.end(), window) != live.end()) window->showPass();
}

// Fl::awake's handlers run only once the toolkit's thread support is on,
// which its first Fl::lock() turns on. The main thread then holds the lock;
// the event loop lets go of it while it waits, and no other thread takes it.
void startToolkitThreads() {
    static const bool started = (Fl::lock(), true);
    (void)started;
}

using Command = void (RenderWindow::*)(Fl_Widget*, void*);

// The buttons' parent is the window; the window is its own callback's widget.
template <Command command>
void fromButton(Fl_Widget* widget, void* data) {
    (static_cast<RenderWindow*>(widget->window())->*command)(widget, data);
}

template <Command command>
void fromWindow(Fl_Widget* widget, void* data) {
    (static_cast<RenderWindow*>(widget)->*command)(widget, data);
}

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

std::string renderStatusText(const RenderStatus& status) {
    const std::string samples = std::to_string(status.samples);
    const std::string wanted = std::to_string(status.samplesWanted);
    switch (status.state) {
    case RenderStatus::State::Idle: return "";
    case RenderStatus::State::Running:
        return "Rendering: " + samples + " of " + wanted + " samples per pixel, " + secondsText(status.seconds);
    case RenderStatus::State::Done: return "Done: " + wanted + " samples per pixel in " + secondsText(status.seconds);
    case RenderStatus::State::Stopped:
        return "Stopped: " + samples + " of " + wanted + " samples per pixel, " + secondsText(status.seconds);
    case RenderStatus::State::Failed:
        return "Failed: not enough memory for a picture of " + std::to_string(status.width) + "x" +
               std::to_string(status.height);
    }
    return "";
}

void RenderPicture::draw() {
    if (!job.hasPicture()) {
        fl_rectf(x(), y(), w(), h(), FL_BLACK);
        samplesDrawn = 0;
        return;
    }
    const RenderStatus status = job.status();
    fl_draw_image(job.picture().data(), x(), y(), status.width, status.height, 3);
    samplesDrawn = status.samples;
}

RenderWindow::RenderWindow(ArmatonView& view)
    : Fl_Double_Window(Layout::MinWidth, Layout::BarHeight, "Render"), view(view),
      render([this] { Fl::awake(passEnded, this); }) {
    startToolkitThreads();
    liveWindows().push_back(this);
    callback(fromWindow<&RenderWindow::closeCommand>);
    picture = new RenderPicture(0, 0, 0, 0, render);
    statusLine = new Fl_Box(0, 0, 0, 0);
    statusLine->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    statusLine->labelsize(Layout::StatusTextSize);
    saveButton = new Fl_Button(0, 0, 0, 0, "Save PNG...");
    saveButton->callback(fromButton<&RenderWindow::savePngCommand>);
    stopButton = new Fl_Button(0, 0, 0, 0, "Stop");
    stopButton->callback(fromButton<&RenderWindow::stopCommand>);
    againButton = new Fl_Button(0, 0, 0, 0, "Render Again");
    againButton->callback(fromButton<&RenderWindow::renderAgainCommand>);
    end();
    resizable(nullptr);  // the layout follows the picture's size, set by layOut
    layOut(view.w(), view.h());
    showStatus();
}

RenderWindow::~RenderWindow() {
    render.stop();  // no pass ends after this, so no new wake-up names this window
    std::vector<RenderWindow*>& live = liveWindows();
    live.erase(std::find(live.begin(), live.end(), this));
}

void RenderWindow::layOut(int pictureWidth, int pictureHeight) {
    using namespace Layout;
    const int width = std::max(pictureWidth, MinWidth), height = pictureHeight + BarHeight;
    if (w() != width || h() != height) size(width, height);
    size_range(width, height, width, height);
    picture->resize(0, 0, pictureWidth, pictureHeight);
    statusLine->resize(Margin, pictureHeight + Margin, width - 2 * Margin, StatusHeight);
    const int buttonsY = pictureHeight + Margin + StatusHeight;
    saveButton->resize(Margin, buttonsY, SaveWidth, ButtonHeight);
    stopButton->resize(saveButton->x() + SaveWidth + Margin, buttonsY, StopWidth, ButtonHeight);
    againButton->resize(stopButton->x() + StopWidth + Margin, buttonsY, AgainWidth, ButtonHeight);
    redraw();
}

void RenderWindow::renderView() {
    const int width = view.w(), height = view.h();
    layOut(width, height);
    render.start(view.pose(), view.animation.state(), width, height);
    picture->samplesDrawn = 0;  // the redraw asked for shows no pass yet
    picture->redraw();
    showStatus();
    show();
}

void RenderWindow::stop() {
    render.stop();
    picture->redraw();
    showStatus();
}

void RenderWindow::close() {
    render.stop();
    hide();
}

void RenderWindow::showPass() {
    if (render.update()) picture->redraw();
    showStatus();
}

void RenderWindow::showStatus() {
    const RenderStatus status = render.status();
    statusLine->copy_label(renderStatusText(status).c_str());
    if (status.state == RenderStatus::State::Running)
        stopButton->activate();
    else
        stopButton->deactivate();
    if (render.hasPicture())
        saveButton->activate();
    else
        saveButton->deactivate();
}

bool RenderWindow::savePng(const char* path) {
    const CommandResult result = render.savePng(path);
    tell(saveReport(result, RenderedPicture, path));
    return result.written();
}

void RenderWindow::savePngCommand(Fl_Widget*, void*) {
    fl_register_images();  // lets the chooser preview images
    if (const char* name = chooseSaveFile("Save PNG File", "*.png")) savePng(name);
}

void RenderWindow::stopCommand(Fl_Widget*, void*) { stop(); }

void RenderWindow::renderAgainCommand(Fl_Widget*, void*) { renderView(); }

void RenderWindow::closeCommand(Fl_Widget*, void*) { close(); }

int RenderWindow::handle(int event) {
    const int used = Fl_Double_Window::handle(event);
    if (used || event != FL_SHORTCUT || !shortcutTarget || !shortcutTarget->visible_r()) return used;
    return shortcutTarget->handle(FL_SHORTCUT);
}
