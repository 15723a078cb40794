// Redraw pacing: asks for a redraw of a widget such that the event loop does
// not fall asleep right after drawing it. The toolkit's Fl::wait works out how
// long to sleep (until the next timer) before it draws the damaged windows,
// and then sleeps that long after the drawing, so a frame that takes 30 ms is
// followed by up to one timer period of idleness although the next timer is
// already due. Used for the animation's redraws, where that idleness halved
// the frame rate.
#pragma once

class Fl_Widget;

// Requests a redraw of `widget` (as widget.redraw()) and makes the event
// loop pass that draws it end without sleeping, so the next pass reads the
// clock afresh. Costs one extra, empty pass of the loop per call.
void redrawWithoutStaleWait(Fl_Widget& widget);
