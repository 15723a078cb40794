// TimelineWindow: the "Timeline" window: a strip with the frames, the keys
// as marks and the current frame (drag on it to scrub, drag a mark to move
// its key), the buttons of the Keys menu's commands, the current frame as a
// number to type, and a line that says what an edit here does. It shows what
// it is given (show) and hands what the user does to its listener: the
// widgets keep no state of the animation. Shortcuts that nothing in the
// window takes go on to the main window's menu bar, as the "Model" window's do.
#pragma once

#include "model/Pose.h"

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Int_Input;
class Fl_Light_Button;
class Timeline;

// Where the frames are on the strip: frame 0 at `left`, frame `span` at
// `left + width` (pixels, in the strip's window), whole frames in between.
struct TimelineScale {
    int left = 0;
    int width = 1;   // > 0
    int span = 500;  // frames shown, > 0

    // The frames the strip shows: 500, doubled until both frames fit, at
    // most KeyedAnimation::MaxFrame.
    static int spanFor(int lastKey, int frame);
    int xOf(int frame) const;  // the nearest pixel
    int frameAt(int x) const;  // the nearest frame, kept within [0, span]
};

// What the user does on the timeline; KeysMenu is the one listener.
class TimelineListener {
public:
    virtual void scrubbed(int frame) = 0;               // a press or a drag on the strip
    virtual void keyDragged(int from, int to) = 0;      // a key's mark dropped on another frame
    virtual void frameTyped(const char* text) = 0;      // the frame field's text, on Return
    virtual void buttonPressed(int button) = 0;         // a TimelineButton
    virtual void closed() = 0;                          // the window's close button hid it

protected:
    ~TimelineListener() = default;  // not deleted through this interface
};

// The buttons, by what they do (the menu item each stands for).
enum TimelineButton {
    FirstKeyButton,     // "|<": Keys > First Key
    PreviousKeyButton,  // "<": Keys > Previous Key
    PlayButton,         // "Play" or "Stop": Keys > Play, Keys > Stop
    NextKeyButton,      // ">": Keys > Next Key
    LastKeyButton,      // ">|": Keys > Last Key
    SetKeyButton,       // "Set Key"
    DeleteKeyButton,    // "Delete Key"
    AutoKeyButton,      // "Auto Key", lit while on
    GhostsButton,       // "Ghosts", lit while on
    TimelineButtonCount
};

// The strip: a ruler of frames, the keys' marks (diamonds, the one at the
// current frame filled darker) and the current frame (a red line).
class TimelineStrip : public Fl_Widget {
public:
    TimelineStrip(int x, int y, int w, int h);

    void draw() override;
    int handle(int event) override;  // left button: press and drag scrub, or drag a key's mark

    void setListener(TimelineListener* l) { listener = l; }  // not owned
    void showTimeline(const Timeline* t) { timeline = t; }   // not owned; null: nothing to show
    TimelineScale scale() const;  // of the frames shown now (held during a drag)

    static constexpr int Margin = 10;         // pixels between the strip's ends and frames 0 and span
    static constexpr int KeyLaneTop = 26;     // pixels from the strip's top: the keys' marks
    static constexpr int KeyLaneBottom = 44;
    static constexpr int MarkReach = 5;       // pixels from a mark's centre that pick its key

private:
    const Timeline* timeline = nullptr;
    TimelineListener* listener = nullptr;
    TimelineScale held;      // the scale while a button is down
    bool holding = false;
    int draggedKey = -1;     // the frame of the key being dragged; -1: scrubbing
    int dropFrame = 0;       // where the dragged key would go
};

class TimelineWindow : public Fl_Window {
public:
    static constexpr int Width = 520, Height = 112;  // pixels, at start

    TimelineWindow();

    int handle(int event) override;  // unused shortcuts go to the shortcut target

    void setListener(TimelineListener* listener);  // not owned
    // The widget offered the shortcuts nothing here took (the main window's
    // menu bar), as ModelWindow's. Not owned; it must outlive this window.
    void setShortcutTarget(Fl_Widget* target) { shortcutTarget = target; }

    // Shows the timeline: its frame, keys and playing state, and whether
    // `shown` (the pose on the sliders) is what the keys give here.
    void show(const Timeline& timeline, const Pose& shown);
    using Fl_Window::show;

    TimelineStrip* strip;
    Fl_Button* buttons[TimelineButtonCount];
    Fl_Int_Input* frameField;  // the current frame; type one and press Return to go there
    Fl_Box* status;            // what an edit here does (timelineStatus)

private:
    Fl_Widget* shortcutTarget = nullptr;
    TimelineListener* listener = nullptr;
    int fieldFrame = -1;  // the frame the field last showed: typing is not overwritten meanwhile
    std::string statusText;
};

// The timeline's line of state: the keys' frames, then what an edit of the
// pose at the current frame does: kept by Auto Key, lost when the frame
// changes (an edit made, or to be made, where the sliders no longer show the
// keys' pose), or nothing to lose.
std::string timelineStatus(const Timeline& timeline, const Pose& shown);
