// Test support: events handed to the toolkit as the window system sends them.
#include "support/Input.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <cstring>

void settle() {
    for (int i = 0; i < 5; ++i) {
        Fl::wait(0.01);
        Fl::flush();
    }
}

void mouse(Fl_Window* window, int event, int x, int y, int button) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_x_root = window->x_root() + x;
    Fl::e_y_root = window->y_root() + y;
    Fl::e_keysym = FL_Button + button;
    Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON(button);
    Fl::e_clicks = 0;
    Fl::e_is_click = 0;
    Fl::handle(event, window);
}

void dragIn(Fl_Window* window, int x0, int y0, int x1, int y1, int button, int steps) {
    mouse(window, FL_PUSH, x0, y0, button);
    for (int i = 1; i <= steps; ++i)
        mouse(window, FL_DRAG, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, button);
    mouse(window, FL_RELEASE, x1, y1, button);
}

void typeKey(Fl_Window* window, Fl_Widget* pointer, int key, int state, const char* text) {
    // The text is copied: the toolkit may swap the case of a letter in place.
    static char buffer[8];
    std::strncpy(buffer, text, sizeof buffer - 1);
    Fl::belowmouse(pointer);
    Fl::e_keysym = key;
    Fl::e_state = state;
    Fl::e_text = buffer;
    Fl::e_length = static_cast<int>(std::strlen(buffer));
    Fl::handle(FL_KEYBOARD, window);
}
