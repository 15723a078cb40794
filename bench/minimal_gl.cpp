// bench_minimal_gl: the start-up floor, a minimal FLTK program that opens one
// double-buffered Fl_Gl_Window of the model view's size and clears it; it
// reports the end of that first frame (clear + glFinish) and ends.
#include "FirstFrame.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <GL/gl.h>

namespace {

class ClearWindow : public Fl_Gl_Window {
public:
    ClearWindow() : Fl_Gl_Window(340, 296, "Minimal") {}
    void draw() override {
        markPhase("draw-start");
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        reportFirstFrameAndExit();
    }
};

}  // namespace

int main() {
    markPhase("main");
    Fl::visual(FL_DOUBLE);
    ClearWindow window;
    window.show();
    return Fl::run();
}
