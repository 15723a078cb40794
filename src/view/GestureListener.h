// GestureListener: told when a mouse gesture on a widget that changes the
// pose begins (the button goes down) and ends (it comes up), so that the
// layer above can treat everything in between as one change. The view and
// the control sliders call it; what the listener does with it is its own
// business (the application keeps its undo history with it).
#pragma once

class GestureListener {
public:
    virtual void gestureBegins() = 0;  // before the press has changed anything
    virtual void gestureEnds() = 0;    // after the release has been handled

protected:
    ~GestureListener() = default;  // not deleted through this interface
};
