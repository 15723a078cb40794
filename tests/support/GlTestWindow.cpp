// Test support: a shown OpenGL window for GL state and pixel checks.
#include "support/GlTestWindow.h"

#include <FL/Fl.H>
#include <FL/gl.h>

// Gives tests a window whose GL context they can use: showing it runs the event loop until the
// window is up, and reading makes the context current again first.
GlTestWindow::GlTestWindow(int w, int h) : Fl_Gl_Window(0, 0, w, h, "test") {
    end();
}

GlTestWindow::~GlTestWindow() { hide(); }

void GlTestWindow::showAndMakeCurrent() {
    show();
    for (int i = 0; i < 200 && !shown(); ++i) Fl::wait(0.01);
    Fl::flush();
    make_current();
}

std::vector<unsigned char> GlTestWindow::readBackBuffer() {
    make_current();
    std::vector<unsigned char> pixels(static_cast<size_t>(w()) * h() * 3);
    glReadBuffer(GL_BACK);
    // Packs rows without padding, to fit the w * h * 3 bytes allocated: at GL's default alignment
    // of 4, a row of 5 pixels would take 16 bytes, not 15.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void pumpEvents(double seconds) {
    double left = seconds;
    while (left > 0) {
        Fl::wait(0.01);
        left -= 0.01;
    }
}
