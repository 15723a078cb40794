// The Timeline window: the strip, its scale and mouse, the buttons, the
// frame field and the line of state.
#include "app/TimelineWindow.h"

#include "app/Timeline.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/fl_draw.H>
#include <algorithm>  // for: clamp(), max(), min()
#include <cstdlib>    // for: abs()
#include <cstdint>    // for: intptr_t

namespace {

// The layout, in pixels: the strip across the top, the buttons and the
// frame field under it, then the Ghosts button and the line of state.
namespace Layout {
constexpr int StripHeight = 52;
constexpr int RowY = 56, RowHeight = 24;
constexpr int StatusY = 84, StatusHeight = 24;
constexpr int LabelSize = 12;
constexpr int FieldX = 228, FieldWidth = 62;
}  // namespace Layout

// The ruler's ticks: the smallest steps (in frames) that leave at least this
// many pixels between ticks, and between labelled ticks.
constexpr int TickPixels = 8;
constexpr int LabelPixels = 60;
constexpr int Steps[] = {1,     2,     5,     10,    20,     40,     100,    200,    400,    1000,
                         2000,  4000,  10000, 20000, 40000,  100000, 200000, 400000, 1000000};

int stepFor(const TimelineScale& scale, int pixels) {
    for (int step : Steps)
        if (static_cast<long long>(step) * scale.width >= static_cast<long long>(pixels) * scale.span) return step;
    return scale.span;
}

// The frame field: digits and editing keys are its own; every other key
// (letters, punctuation, Ctrl+Z and the like) goes on as a shortcut, so that
// the menus' shortcuts work over this window as over the others.
class FrameField : public Fl_Int_Input {
public:
    FrameField(int x, int y, int w, int h, const char* label) : Fl_Int_Input(x, y, w, h, label) {}

    int handle(int event) override {
        if (event == FL_KEYBOARD && !isFieldKey()) return 0;
        return Fl_Int_Input::handle(event);
    }

private:
    static bool isFieldKey() {
        const int key = Fl::event_key();
        if (Fl::event_state(FL_CTRL | FL_ALT | FL_META))
            return Fl::event_state(FL_CTRL) && (key == 'a' || key == 'c' || key == 'v' || key == 'x');
        switch (key) {
        case FL_BackSpace: case FL_Delete: case FL_Left: case FL_Right: case FL_Home: case FL_End:
        case FL_Enter: case FL_KP_Enter: case FL_Tab:
            return true;
        default:
            return (key >= '0' && key <= '9') || (key >= FL_KP + '0' && key <= FL_KP + '9');
        }
    }
};

void buttonPressed(Fl_Widget* widget, void* button) {
    auto* window = static_cast<TimelineWindow*>(widget->window());
    if (TimelineListener* listener = static_cast<TimelineListener*>(window->user_data()))
        listener->buttonPressed(static_cast<int>(reinterpret_cast<intptr_t>(button)));
}

void frameEntered(Fl_Widget* widget, void*) {
    auto* window = static_cast<TimelineWindow*>(widget->window());
    if (TimelineListener* listener = static_cast<TimelineListener*>(window->user_data()))
        listener->frameTyped(static_cast<Fl_Int_Input*>(widget)->value());
}

// Close requests hide the window (Keys > Show Timeline shows it again);
// Escape, which the toolkit also sends here, does nothing, as in the other
// two windows.
void closeRequested(Fl_Widget* widget, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    widget->hide();
    if (TimelineListener* listener = static_cast<TimelineListener*>(widget->user_data())) listener->closed();
}

// A key's mark: the corners of a diamond of half-width r about (x, y).
void diamondCorners(int x, int y, int r) {
    fl_vertex(x, y - r);
    fl_vertex(x + r, y);
    fl_vertex(x, y + r);
    fl_vertex(x - r, y);
}

void diamond(int x, int y, int r) {
    fl_begin_polygon();
    diamondCorners(x, y, r);
    fl_end_polygon();
}

void diamondOutline(int x, int y, int r) {
    fl_begin_loop();
    diamondCorners(x, y, r);
    fl_end_loop();
}

}  // namespace

int TimelineScale::spanFor(int lastKey, int frame) {
    const int needed = std::max(lastKey, frame);
    int span = 500;
    while (span < needed && span < KeyedAnimation::MaxFrame) span = std::min(span * 2, KeyedAnimation::MaxFrame);
    return span;
}

int TimelineScale::xOf(int frame) const {
    const long long twice = 2LL * frame * width + span;  // rounded to the nearest pixel
    return left + static_cast<int>(twice / (2LL * span));
}

int TimelineScale::frameAt(int x) const {
    const long long offset = std::clamp(x - left, 0, width);
    return static_cast<int>((2 * offset * span + width) / (2LL * width));
}

TimelineStrip::TimelineStrip(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
    box(FL_DOWN_BOX);
    color(FL_WHITE);
}

TimelineScale TimelineStrip::scale() const {
    if (holding) return held;
    TimelineScale scale;
    scale.left = x() + Margin;
    scale.width = std::max(1, w() - 2 * Margin);
    scale.span = timeline ? TimelineScale::spanFor(timeline->animation().lastFrame(), timeline->frame()) : 500;
    return scale;
}

void TimelineStrip::draw() {
    draw_box();
    const TimelineScale s = scale();
    fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);

    // The ruler: ticks, taller and numbered at the labelled ones.
    fl_font(FL_HELVETICA, 10);
    const int tick = stepFor(s, TickPixels), label = stepFor(s, LabelPixels);
    for (int frame = 0; frame <= s.span; frame += tick) {
        const int x = s.xOf(frame);
        const bool labelled = frame % label == 0;
        fl_color(labelled ? FL_BLACK : FL_DARK3);
        fl_line(x, y() + (labelled ? 14 : 18), x, y() + 22);
        if (labelled) {
            fl_color(FL_BLACK);
            fl_draw(std::to_string(frame).c_str(), x - 20, y() + 2, 40, 11, FL_ALIGN_CENTER);
        }
    }
    fl_color(FL_DARK3);
    fl_line(s.left, y() + 22, s.left + s.width, y() + 22);

    if (timeline) {
        // The keys, the one being dragged drawn where it would go.
        const int middle = y() + (KeyLaneTop + KeyLaneBottom) / 2;
        for (const Key& key : timeline->animation().keys()) {
            const int frame = key.frame == draggedKey ? dropFrame : key.frame;
            const int x = s.xOf(frame);
            fl_color(frame == timeline->frame() ? FL_DARK_YELLOW : FL_YELLOW);
            diamond(x, middle, 6);
            fl_color(FL_BLACK);
            diamondOutline(x, middle, 6);
        }
        // The current frame.
        const int x = s.xOf(timeline->frame());
        fl_color(FL_RED);
        fl_line_style(FL_SOLID, 2);
        fl_line(x, y() + 12, x, y() + h() - 4);
        fl_line_style(0);
    }
    fl_pop_clip();
}

int TimelineStrip::handle(int event) {
    switch (event) {
    case FL_PUSH: {
        if (Fl::event_button() != FL_LEFT_MOUSE || !timeline) return 0;
        held = scale();
        holding = true;
        draggedKey = -1;
        const int ey = Fl::event_y() - y();
        if (ey >= KeyLaneTop && ey <= KeyLaneBottom) {
            // The nearest mark within reach, if any, picks its key.
            int nearest = MarkReach + 1;
            for (const Key& key : timeline->animation().keys()) {
                const int distance = std::abs(held.xOf(key.frame) - Fl::event_x());
                if (distance < nearest) {
                    nearest = distance;
                    draggedKey = key.frame;
                }
            }
        }
        if (draggedKey >= 0) {
            dropFrame = draggedKey;
            redraw();
        } else if (listener) {
            listener->scrubbed(held.frameAt(Fl::event_x()));
        }
        return 1;
    }
    case FL_DRAG:
        if (!holding) return 0;
        if (draggedKey >= 0) {
            dropFrame = held.frameAt(Fl::event_x());
            redraw();
        } else if (listener) {
            listener->scrubbed(held.frameAt(Fl::event_x()));
        }
        return 1;
    case FL_RELEASE: {
        if (!holding) return 0;
        holding = false;
        const int from = draggedKey;
        draggedKey = -1;
        redraw();
        if (from >= 0 && dropFrame != from && listener) listener->keyDragged(from, dropFrame);
        return 1;
    }
    default:
        return Fl_Widget::handle(event);
    }
}

TimelineWindow::TimelineWindow() : Fl_Window(Width, Height, "Timeline") {
    using namespace Layout;
    callback(closeRequested);
    strip = new TimelineStrip(0, 0, Width, StripHeight);

    // (label, x, width, tooltip) by TimelineButton; the tooltips name the
    // menu items and their shortcuts.
    const struct {
        const char* label;
        int x, w;
        const char* tip;
    } row[TimelineButtonCount] = {
        {"|<", 4, 28, "First Key"},
        {"<", 34, 28, "Previous Key (,)"},
        {"Play", 64, 52, "Play or Stop (Alt+A)"},
        {">", 118, 28, "Next Key (.)"},
        {">|", 148, 28, "Last Key"},
        {"Set Key", 296, 64, "Set Key (I)"},
        {"Delete Key", 362, 76, "Delete Key (Alt+I)"},
        {"Auto Key", 440, 76, "Auto Key (N): every edit sets a key at this frame"},
        {"Ghosts", 4, 76, "Ghosts: the keys before and after this frame, drawn faintly"},
    };
    for (int i = 0; i < TimelineButtonCount; ++i) {
        const bool light = i == AutoKeyButton || i == GhostsButton;
        const int y = i == GhostsButton ? StatusY : RowY;
        Fl_Button* button = light ? new Fl_Light_Button(row[i].x, y, row[i].w, RowHeight, row[i].label)
                                  : new Fl_Button(row[i].x, y, row[i].w, RowHeight, row[i].label);
        button->labelsize(LabelSize);
        button->tooltip(row[i].tip);
        // Buttons take no keyboard focus: a Space or Return typed over the
        // window must not press one.
        button->clear_visible_focus();
        button->callback(buttonPressed, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        buttons[i] = button;
    }
    frameField = new FrameField(FieldX, RowY, FieldWidth, RowHeight, "Frame");
    frameField->labelsize(LabelSize);
    frameField->textsize(LabelSize);
    frameField->when(FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
    frameField->callback(frameEntered);
    status = new Fl_Box(84, StatusY, Width - 88, StatusHeight);
    status->box(FL_FLAT_BOX);
    status->labelsize(LabelSize);
    status->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    end();
    resizable(strip);
    size_range(300, Height, 0, Height);  // wider shows more of the strip; the rows keep their place
}

void TimelineWindow::setListener(TimelineListener* l) {
    listener = l;
    user_data(l);
    strip->setListener(l);
}

int TimelineWindow::handle(int event) {
    const int used = Fl_Window::handle(event);
    if (used || event != FL_SHORTCUT || !shortcutTarget || !shortcutTarget->visible_r()) return used;
    return shortcutTarget->handle(FL_SHORTCUT);
}

void TimelineWindow::show(const Timeline& timeline, const Pose& shown) {
    strip->showTimeline(&timeline);
    strip->redraw();

    const KeyedAnimation& keys = timeline.animation();
    const bool any = !keys.empty();
    const bool keyHere = keys.keyAt(timeline.frame()) != nullptr;
    const bool enabled[TimelineButtonCount] = {
        any, timeline.previousKey().has_value(), any, timeline.nextKey().has_value(), any, true, keyHere, true, true};
    for (int i = 0; i < TimelineButtonCount; ++i) {
        if (enabled[i])
            buttons[i]->activate();
        else
            buttons[i]->deactivate();
    }
    buttons[PlayButton]->label(timeline.playing() ? "Stop" : "Play");
    buttons[AutoKeyButton]->value(timeline.autoKey);
    buttons[GhostsButton]->value(timeline.ghosts);

    if (timeline.frame() != fieldFrame) {
        fieldFrame = timeline.frame();
        frameField->value(std::to_string(fieldFrame).c_str());
    }

    const std::string text = timelineStatus(timeline, shown);
    if (text != statusText) {
        statusText = text;
        status->copy_label(statusText.c_str());
        status->redraw();
    }
    const Fl_Color shade = timeline.autoKey                    ? fl_rgb_color(255, 205, 205)
                           : timeline.unkeyedEdit(shown)       ? fl_rgb_color(255, 238, 170)
                                                               : FL_BACKGROUND_COLOR;
    if (status->color() != shade) {
        status->color(shade);
        status->redraw();
    }
}

std::string timelineStatus(const Timeline& timeline, const Pose& shown) {
    const KeyedAnimation& keys = timeline.animation();
    std::string text;
    if (keys.empty())
        text = "No keys.";
    else if (keys.keyCount() == 1)
        text = "1 key, at frame " + std::to_string(keys.firstFrame()) + ".";
    else
        text = std::to_string(keys.keyCount()) + " keys, frames " + std::to_string(keys.firstFrame()) + " to " +
               std::to_string(keys.lastFrame()) + ".";
    if (timeline.playing()) return text + " Playing.";
    if (timeline.autoKey) return text + " Auto Key: every edit sets a key at this frame.";
    if (keys.empty()) return text + " Set Key keys the pose at this frame.";
    if (timeline.unkeyedEdit(shown)) return text + " Not keyed: this edit is lost when the frame changes.";
    if (keys.keyAt(timeline.frame())) return text + " A key at this frame: Set Key keeps an edit.";
    return text + " No key at this frame: an edit is lost when the frame changes.";
}
