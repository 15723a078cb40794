// Redraw pacing through a one-shot idle callback.
//
// Fl::wait, in one pass: runs the due timers, calls the idle callback if one
// is set, takes the time to the next timer as the time to wait (zero while an
// idle callback is set), draws the damaged windows and then waits for events
// for that time. An idle callback that stays set through the pass that draws
// makes that pass poll instead of sleeping; in the next pass it removes
// itself, and the wait is then computed after the drawing, from the clock.
#include "app/RedrawPacing.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>

namespace {

bool redrawPending = false;  // a redraw was asked for since the last idle call

void endPassWithoutSleep(void*) {
    if (redrawPending) {
        redrawPending = false;  // this pass draws: stay set so that it does not sleep
        return;
    }
    Fl::remove_idle(endPassWithoutSleep);  // the drawing is done: wait normally again
}

}  // namespace

void redrawWithoutStaleWait(Fl_Widget& widget) {
    widget.redraw();
    redrawPending = true;
    if (!Fl::has_idle(endPassWithoutSleep)) Fl::add_idle(endPassWithoutSleep);
}
