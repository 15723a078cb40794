// Test support: the application fixture, its reset, and ray-file reading.
#include "support/AppFixture.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileChooser.h"
#include "app/KeyCommands.h"
#include "model/Controls.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/BearFishModel.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

namespace {

ControlSpec testControls[ControlCount];

bool initialised() { return ArmatonApplication::instance().getNumControls() != -1; }

}  // namespace

ArmatonWindows& initApplication() {
    if (!initialised()) {
        fillControlTable(testControls);
        ArmatonApplication::instance().init(createBearFishModel, testControls, ControlCount);
    }
    return *ArmatonApplication::instance().getWindows();
}

ArmatonWindows& showApplication() {
    ArmatonWindows& windows = initApplication();
    if (!windows.view->shown()) {
        Fl::visual(FL_DOUBLE);
        windows.show();
        for (int i = 0; i < 300 && !windows.view->shown(); ++i) Fl::wait(0.01);
        // Until the view has drawn its first frame, as the running program
        // does at its start: the toolkit draws a window only once it is
        // exposed. (Flat Shaded and Wireframe light the pieces with the
        // material a Normal frame left behind, so pictures depend on it.)
        windows.view->redraw();
        for (int i = 0; i < 500 && windows.view->damage(); ++i) Fl::wait(0.01);
    }
    windows.view->make_current();
    return windows;
}

void resetViewer() {
    resetFileChooser();  // the program's one chooser, which is not the viewer's
    if (!initialised()) return;
    ArmatonApplication& app = ArmatonApplication::instance();
    ArmatonWindows& windows = *app.getWindows();
    const bool resized = windows.modelWindow->w() != 340 || windows.modelWindow->h() != 296 ||
                         windows.mainWindow->w() != 395 || windows.mainWindow->h() != 326;
    app.reset();
    // Let the window system resize the windows (and the GL drawable) before
    // anything is drawn at the new size.
    if (resized)
        for (int i = 0; i < 20; ++i) Fl::wait(0.01);
}

ArmatonWindows& showFishKeys(double lastFishScale) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    windows.view->animation.running = false;
    Pose pose = Pose::initial();
    pose.controls[FishXPosition] = -4;
    app.changePose(pose);
    setKeyHere(app);
    goToFrame(app, 40);
    pose.controls[FishXPosition] = 4;
    pose.controls[FishScaleFactor] = lastFishScale;
    app.changePose(pose);
    setKeyHere(app);
    goToFrame(app, 20);
    return windows;
}

ArmatonWindows& showFishKeys() { return showFishKeys(Pose::initial().controls[FishScaleFactor]); }

std::string exportRayText(const std::string& path) {
    ArmatonWindows& windows = showApplication();
    EXPECT_TRUE(windows.exportRayFile(path.c_str()));
    return readFileText(path);
}
