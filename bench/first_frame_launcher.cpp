// bench_first_frame: the viewer's start-up as main.cpp does it, with a model
// view that reports the end of its first frame (draw + glFinish) to the
// start-up benchmark and then ends the process. Reads no arguments.
#include "FirstFrame.h"

#include "app/ArmatonApplication.h"
#include "app/TuneAllocator.h"
#include "view/BearFishModel.h"
#include "model/Controls.h"

#include <GL/gl.h>
#include <cstdlib>

namespace {

class FirstFrameModel : public BearFishModel {
public:
    using BearFishModel::BearFishModel;
    void draw() override {
        markPhase("draw-start");
        BearFishModel::draw();
        glFinish();
        reportFirstFrameAndExit();
    }
};

ArmatonView* createFirstFrameModel(int x, int y, int w, int h, const char* label) {
    return new FirstFrameModel(x, y, w, h, label);
}

}  // namespace

int main() {
    markPhase("main");
    if (!std::getenv("ARMATON_BENCH_UNTUNED")) tuneAllocator();  // the variable: to measure what it changes

    ControlSpec controls[ControlCount];
    fillControlTable(controls);

    ArmatonApplication::instance().init(createFirstFrameModel, controls, ControlCount);
    markPhase("windows-built");
    int result = ArmatonApplication::instance().run();
    ArmatonApplication::destroyInstance();
    return result;
}
