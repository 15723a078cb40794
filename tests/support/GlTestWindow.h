// Test support: a shown OpenGL window whose context tests can draw into and
// read back from (pixels, matrices, enables). Needs an X display (Xvfb).
#pragma once

#include <FL/Fl_Gl_Window.H>
#include <vector>

class GlTestWindow : public Fl_Gl_Window {
public:
    GlTestWindow(int w = 64, int h = 64);
    ~GlTestWindow() override;

    // Shows the window, waits until it is mapped and makes its context current.
    void showAndMakeCurrent();

    // Reads the back buffer's RGB pixels, bottom row first.
    std::vector<unsigned char> readBackBuffer();

    void draw() override {}
};

// Lets the toolkit handle pending events for about `seconds`.
void pumpEvents(double seconds);
