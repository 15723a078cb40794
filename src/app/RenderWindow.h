// RenderWindow: the "Render" window that Render > Render View opens. It
// shows the path-traced picture of the view's pose from the view's camera, at
// the size of the view (the Model window's), refined pass by pass; under it a
// line with the samples per pixel and the time so far, and the buttons
// "Save PNG...", "Stop" and "Render Again". The work is a RenderJob's; the
// window only shows it and words it. The render's threads never touch the
// toolkit: after each pass they wake the event loop (Fl::awake), and the
// window takes the new picture on the main thread. Closing the window (its
// close button or Escape) stops the render and joins its threads. Owned by
// ArmatonWindows, which makes it at the first Render View and keeps it.
#pragma once

#include "app/RenderJob.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>

#include <string>

class ArmatonView;
class Fl_Box;
class Fl_Button;

// The picture area: the job's picture drawn as it is, pixel for pixel (black
// before the first pass).
class RenderPicture : public Fl_Widget {
public:
    RenderPicture(int x, int y, int w, int h, const RenderJob& job) : Fl_Widget(x, y, w, h), job(job) {}
    void draw() override;
    int samplesDrawn = 0;  // the samples per pixel of the picture last drawn; 0: none of this render's yet

private:
    const RenderJob& job;
};

class RenderWindow : public Fl_Double_Window {
public:
    // Renders what `view` shows (its pose, animation state and size); the
    // view must outlive the window. Builds the widgets; shows nothing.
    explicit RenderWindow(ArmatonView& view);
    ~RenderWindow() override;  // stops the render and joins its threads

    // Render View and Render Again: the view's pose as it is now, at the
    // view's size now (the window is laid out for it), from the first pass;
    // shows the window.
    void renderView();
    // Stop: the picture stays at the last whole pass.
    void stop();
    // Closing: stops the render, joins its threads, hides the window.
    void close();
    // Save PNG once a name is chosen: the picture shown, through AtomicFile;
    // a failure is reported as every save's (an alert and a line on standard
    // error) and leaves the file that was there. True when written.
    bool savePng(const char* path);
    // A pass has ended (on the main thread, woken by the render's): shows
    // the new picture and the status line.
    void showPass();

    // Button and window callbacks: (the widget, the callback's user data).
    void savePngCommand(Fl_Widget* w, void* data);
    void stopCommand(Fl_Widget* w, void* data);
    void renderAgainCommand(Fl_Widget* w, void* data);
    void closeCommand(Fl_Widget* w, void* data);

    int handle(int event) override;  // shortcuts nothing here took go on to the shortcut target
    // The widget offered the shortcuts nothing here took (the main window's
    // menu bar, as for the Model window); null: none. Not owned.
    void setShortcutTarget(Fl_Widget* target) { shortcutTarget = target; }

    const RenderJob& job() const { return render; }

    RenderPicture* picture;
    Fl_Box* statusLine;
    Fl_Button* saveButton;   // "Save PNG...": active once there is a picture
    Fl_Button* stopButton;   // "Stop": active while the render runs
    Fl_Button* againButton;  // "Render Again"

private:
    void layOut(int pictureWidth, int pictureHeight);
    void showStatus();

    ArmatonView& view;
    RenderJob render;
    Fl_Widget* shortcutTarget = nullptr;
};

// The status line's words for a render: "Rendering: 16 of 256 samples per
// pixel, 1.4 s", "Done: 256 samples per pixel in 21.3 s", "Stopped: 48 of
// 256 samples per pixel, 4.0 s", "Failed: not enough memory for a picture
// of 340x296"; empty when idle.
std::string renderStatusText(const RenderStatus& status);
