// The two windows, the menu table and every menu command.
#include "app/ArmatonWindows.h"

#include "app/ArmatonApplication.h"
#include "app/FileChooser.h"
#include "app/PositionFile.h"
#include "draw/DrawState.h"
#include "draw/RayFile.h"
#include "image/AtomicFile.h"
#include "image/FrameCapture.h"
#include "view/ArmatonView.h"
#include "view/OrbitCamera.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Shared_Image.H>  // for: fl_register_images()
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>          // for: fl_alert()
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using Command = void (ArmatonWindows::*)(Fl_Widget*, void*);

// Menu items and the browser: the widget is the menu bar or the browser,
// whose parent, the main window, carries the windows object.
template <Command command>
void fromMainWindowChild(Fl_Widget* widget, void* data) {
    (static_cast<ArmatonWindows*>(widget->parent()->user_data())->*command)(widget, data);
}

// The two windows carry the windows object themselves.
template <Command command>
void fromWindow(Fl_Widget* widget, void* data) {
    (static_cast<ArmatonWindows*>(widget->user_data())->*command)(widget, data);
}

constexpr int MenuLabelSize = 14;

}  // namespace

#define ARMATON_ITEM(label, command, flags) \
    {label, 0, fromMainWindowChild<&ArmatonWindows::command>, nullptr, flags, FL_NORMAL_LABEL, 0, MenuLabelSize, 0}
#define ARMATON_SUBMENU(label) {label, 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, MenuLabelSize, 0}
#define ARMATON_END {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}

Fl_Menu_Item menuTable[] = {
    ARMATON_SUBMENU("File"),
    ARMATON_ITEM("Save Raytracer File", saveRaytracerFile, 0),
    ARMATON_ITEM("Save Bitmap File", saveBitmapFile, FL_MENU_DIVIDER),
    ARMATON_ITEM("Open Position File", openPositionFile, 0),
    ARMATON_ITEM("Save Position File", savePositionFile, FL_MENU_DIVIDER),
    ARMATON_ITEM("Exit", exitCommand, 0),
    ARMATON_END,
    ARMATON_SUBMENU("View"),
    ARMATON_ITEM("Normal", setNormalMode, FL_MENU_RADIO | FL_MENU_VALUE),
    ARMATON_ITEM("Flat Shaded", setFlatShadedMode, FL_MENU_RADIO),
    // The divider splits the radio items into two groups: modes and qualities.
    ARMATON_ITEM("Wireframe", setWireframeMode, FL_MENU_RADIO | FL_MENU_DIVIDER),
    ARMATON_ITEM("High Quality", setHighQuality, FL_MENU_RADIO),
    ARMATON_ITEM("Medium Quality", setMediumQuality, FL_MENU_RADIO | FL_MENU_VALUE),
    ARMATON_ITEM("Low Quality", setLowQuality, FL_MENU_RADIO),
    ARMATON_ITEM("Poor Quality", setPoorQuality, FL_MENU_RADIO),
    ARMATON_END,
    ARMATON_SUBMENU("Animate"),
    ARMATON_ITEM("Enable", toggleAnimation, FL_MENU_TOGGLE),
    ARMATON_END,
    ARMATON_END,
};

#undef ARMATON_ITEM
#undef ARMATON_SUBMENU
#undef ARMATON_END

Fl_Menu_Item* const animateEnableItem = &menuTable[17];

ArmatonWindows::ArmatonWindows() {
    mainWindow = new Fl_Window(395, 326, "TRN204 Armaton (VI04)");
    mainWindow->callback(fromWindow<&ArmatonWindows::closeMainWindow>, this);
    menuBar = new Fl_Menu_Bar(0, 0, 395, 25);
    menuBar->menu(menuTable);  // the table itself: item states live in it
    controlBrowser = new Fl_Browser(0, 25, 140, 300, "Controls");
    controlBrowser->type(FL_MULTI_BROWSER);
    controlBrowser->textsize(10);
    controlBrowser->callback(fromMainWindowChild<&ArmatonWindows::controlSelectionChanged>);
    mainWindow->resizable(controlBrowser);
    sliderScroll = new Fl_Scroll(145, 25, 250, 300);
    sliderScroll->type(Fl_Scroll::VERTICAL_ALWAYS);
    sliderPack = new Fl_Pack(145, 25, 225, 300);
    sliderPack->end();
    sliderScroll->end();
    mainWindow->end();

    modelWindow = new Fl_Window(340, 296, "Model");
    modelWindow->callback(fromWindow<&ArmatonWindows::closeModelWindow>, this);
    view = new ArmatonView(0, 0, 340, 295, "ArmatonView");  // placeholder until init installs the model
    modelWindow->resizable(view);
    modelWindow->end();
}

ArmatonWindows::~ArmatonWindows() {
    // The process is ending: take the windows down with everything in them.
    delete modelWindow;
    delete mainWindow;
}

void ArmatonWindows::show() {
    mainWindow->show();
    modelWindow->show();
    view->show();
}

ArmatonWindows::RayFileResult ArmatonWindows::writeRayFile(const char* path) {
    if (!beginRayFile(path)) return RayFileResult::NotOpened;
    if (view->shown()) view->make_current();
    view->draw();  // every primitive writes its record instead of drawing
    return closeRayFile() ? RayFileResult::Written : RayFileResult::NotWritten;
}

bool ArmatonWindows::exportRayFile(const char* path) {
    warnRayFileFormat();  // on every export, whatever the outcome
    switch (writeRayFile(path)) {
    case RayFileResult::Written: return true;
    case RayFileResult::NotOpened: fl_alert("Error opening file."); return false;
    case RayFileResult::NotWritten: fl_alert("Error writing file."); return false;
    }
    return false;
}

void ArmatonWindows::saveRaytracerFile(Fl_Widget*, void*) {
    const char* name = chooseFile("Save RAY File", "*.ray");
    if (name) exportRayFile(name);
}

bool ArmatonWindows::writeBitmapFile(const char* path) {
    modelWindow->show();
    return saveViewAsBMP(*view, path);
}

bool ArmatonWindows::exportBitmapFile(const char* path) {
    if (writeBitmapFile(path)) return true;
    std::fprintf(stderr, "Error: couldn't write bitmap file %s\n", path);
    return false;
}

void ArmatonWindows::saveBitmapFile(Fl_Widget*, void*) {
    fl_register_images();  // lets the chooser preview images
    const char* name = chooseFile("Save BMP File", "*.bmp");
    if (name) exportBitmapFile(name);
}

bool ArmatonWindows::applyPositionFile(const char* path) {
    std::ifstream ifs(path);
    if (!ifs) return false;
    // A folder opens like a file but its first read fails: it cannot be read
    // either, and is reported as such rather than loaded as an empty pose.
    ifs.peek();
    if (ifs.bad()) return false;
    ArmatonApplication& app = ArmatonApplication::instance();
    readPosition(ifs, *view->camera, app.getNumControls(),
                 [&app](int index, double value) { app.setControlValue(index, value); });
    view->redraw();
    return true;
}

bool ArmatonWindows::loadPositionFile(const char* path) {
    if (applyPositionFile(path)) return true;
    std::fprintf(stderr, "Error: couldn't read position file %s\n", path);
    std::fflush(stderr);
    return false;
}

void ArmatonWindows::openPositionFile(Fl_Widget*, void*) {
    const char* name = chooseFile("Open .pos File", "*.pos");
    if (name) loadPositionFile(name);
}

bool ArmatonWindows::storePositionFile(const char* path) {
    ArmatonApplication& app = ArmatonApplication::instance();
    const std::string text = formatPosition(*view->camera, app.getNumControls(),
                                            [&app](int index) { return app.getControlValue(index); });
    if (AtomicFile::writeWhole(path, text.data(), text.size())) return true;
    std::fprintf(stderr, "Error: couldn't write position file %s\n", path);
    std::fflush(stderr);
    return false;
}

void ArmatonWindows::savePositionFile(Fl_Widget*, void*) {
    const char* name = chooseFile("Save .pos File", "*.pos");
    if (name) storePositionFile(name);
}

void ArmatonWindows::exitCommand(Fl_Widget*, void*) {
    mainWindow->hide();
    modelWindow->hide();
}

void ArmatonWindows::setNormalMode(Fl_Widget*, void*) {
    setDrawMode(Normal);
    view->redraw();
}

void ArmatonWindows::setFlatShadedMode(Fl_Widget*, void*) {
    setDrawMode(FlatShaded);
    view->redraw();
}

void ArmatonWindows::setWireframeMode(Fl_Widget*, void*) {
    setDrawMode(Wireframe);
    view->redraw();
}

void ArmatonWindows::setHighQuality(Fl_Widget*, void*) {
    setQuality(High);
    view->redraw();
}

void ArmatonWindows::setMediumQuality(Fl_Widget*, void*) {
    setQuality(Medium);
    view->redraw();
}

void ArmatonWindows::setLowQuality(Fl_Widget*, void*) {
    setQuality(Low);
    view->redraw();
}

void ArmatonWindows::setPoorQuality(Fl_Widget*, void*) {
    setQuality(Poor);
    view->redraw();
}

void ArmatonWindows::toggleAnimation(Fl_Widget*, void*) {
    // The toolkit has already flipped the toggle; the timer acts on it next tick.
    ArmatonApplication::instance().animationEnabled = animateEnableItem->value() != 0;
}

void ArmatonWindows::controlSelectionChanged(Fl_Widget*, void*) {
    ArmatonApplication& app = ArmatonApplication::instance();
    for (int i = 0; i < app.getNumControls(); ++i) {
        if (controlBrowser->selected(i + 1))
            app.showControl(i);
        else
            app.hideControl(i);
    }
}

// Close requests and Escape are ignored: "Exit" is the only way out.
void ArmatonWindows::closeMainWindow(Fl_Widget*, void*) {}

void ArmatonWindows::closeModelWindow(Fl_Widget*, void*) {}
