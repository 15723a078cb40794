// Test support: the application fixture, its reset, and ray-file reading.
#include "support/AppFixture.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/FileChooser.h"
#include "draw/DrawState.h"
#include "draw/SceneSink.h"
#include "draw/Textures.h"
#include "model/Animation.h"
#include "model/Controls.h"
#include "support/GlTestWindow.h"
#include "support/TempDir.h"
#include "view/ArmatonView.h"
#include "view/BearFishModel.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

namespace {

ControlSpec testControls[ControlCount];

bool initialised() { return ArmatonApplication::instance().getNumControls() != -1; }

// A radio item of the View menu, set as the only one of its group.
void markRadio(const char* label) {
    for (Fl_Menu_Item* item = menuTable; ; ++item) {
        if (!item->label() && !(item + 1)->label()) break;
        if (item->label() && std::string(item->label()) == label) {
            item->setonly();
            return;
        }
    }
}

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
    Fl::remove_timeout(animationTick);  // a test that ran the event loop leaves it registered
    // Undo and Redo greyed out, as at start, even with no application to clear its history.
    for (Fl_Menu_Item* item : {undoItem, redoItems[0], redoItems[1]})
        if (item) item->deactivate();
    resetFileChooser();
    if (!initialised()) return;

    ArmatonApplication& app = ArmatonApplication::instance();
    ArmatonWindows& windows = *app.getWindows();
    if (windows.modelWindow->w() != 340 || windows.modelWindow->h() != 296 || windows.mainWindow->w() != 395 ||
        windows.mainWindow->h() != 326) {
        windows.mainWindow->size(395, 326);
        windows.modelWindow->size(340, 296);
        // Let the window system resize the windows (and the GL drawable)
        // before anything is drawn at the new size.
        for (int i = 0; i < 20; ++i) Fl::wait(0.01);
    }
    ArmatonView& view = *windows.view;
    view.controls = &app;  // a test may have pointed the view at a Pose of its own
    view.drawState().reset();
    view.sinks = SceneSinks{&view.drawer};  // no observer left attached
    view.animation = AnimationClock();      // running, frame 0, as at start
    app.applyPose(Pose::initial());
    app.clearHistory();  // and Undo and Redo greyed out again
    app.animationEnabled = false;
    animateEnableItem->clear();
    markRadio("Normal");
    markRadio("Medium Quality");
    windows.controlBrowser->deselect();
    for (int i = 0; i < app.getNumControls(); ++i) app.hideControl(i);
    if (view.shown()) {
        view.make_current();
        view.drawer.textures.reset();  // in the context the textures were made in
    } else {
        // No window of ours holds a GL context now: textures made in an
        // earlier one went with it.
        view.drawer.textures.forget();
    }
}

std::string exportRayText(const std::string& path) {
    ArmatonWindows& windows = showApplication();
    EXPECT_TRUE(windows.exportRayFile(path.c_str()));
    return readFileText(path);
}
