// Test support: mouse and keyboard events as the toolkit gets them from the
// window system, handed to a window of the running viewer, and a settle of
// pending layout and drawing.
#pragma once

class Fl_Widget;
class Fl_Window;

// Lets the toolkit lay out and draw what is pending (the slider pack places
// its children when it draws).
void settle();

// A mouse event as the toolkit gets it from the window system: window
// coordinates, the button, and the button held during a drag.
void mouse(Fl_Window* window, int event, int x, int y, int button = 1);

// Press at (x0, y0), move to (x1, y1) in `steps` steps, release there.
void dragIn(Fl_Window* window, int x0, int y0, int x1, int y1, int button = 1, int steps = 3);

// A key typed with the pointer over `pointer` (in `window`): the window
// system sends it to the window under the pointer. `key` is the keysym,
// `state` the modifiers, `text` what the key types.
void typeKey(Fl_Window* window, Fl_Widget* pointer, int key, int state, const char* text);
