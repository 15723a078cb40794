// The two windows, the menu table and every menu command.
#include "app/ArmatonWindows.h"

#include "app/ArmatonApplication.h"
#include "app/CommandReport.h"
#include "app/FileChooser.h"
#include "app/FileCommands.h"
#include "app/KeysMenu.h"
#include "app/ModelWindow.h"
#include "app/OutputFormat.h"
#include "app/PoseLibraryWindow.h"
#include "app/RenderWindow.h"
#include "draw/DrawState.h"
#include "draw/RayFile.h"  // for: warnRayFileFormat()
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Shared_Image.H>  // for: fl_register_images()
#include <FL/Fl_Window.H>
#include <algorithm>           // for: copy(), sort()
#include <cstdint>             // for: intptr_t
#include <iterator>            // for: begin(), end()
#include <vector>

namespace {

// The layout, in pixels: the main window holds the menu bar across its top,
// the control browser at its left and the slider panel at its right; the
// "Model" window holds the view alone.
namespace Layout {
constexpr int MainWidth = 395, MainHeight = 326;
constexpr int MenuHeight = 25;
constexpr int BrowserWidth = 140, BrowserHeight = 300;
constexpr int BrowserTextSize = 10;
constexpr int PanelX = 145, PanelWidth = 250, PanelHeight = 300;  // the scroll area
constexpr int PackWidth = 225;  // the scroll area less its scrollbar
constexpr int ModelWidth = 340, ModelHeight = 296;
constexpr int PlaceholderHeight = 295;  // the view's until init installs the model
constexpr int MenuLabelSize = 14;
}  // namespace Layout

// Both windows' class for the window system, which desktops match with the
// menu entry's StartupWMClass to show the program's icon for its windows.
const char* const WindowClass = "armaton";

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

void* asData(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
int fromData(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

#define ARMATON_ITEM(label, command, data, flags) \
    {label, 0, fromMainWindowChild<&ArmatonWindows::command>, data, flags, FL_NORMAL_LABEL, 0, Layout::MenuLabelSize, 0}
#define ARMATON_KEY_ITEM(label, key, command, flags) \
    {label, key, fromMainWindowChild<&ArmatonWindows::command>, nullptr, flags, FL_NORMAL_LABEL, 0, Layout::MenuLabelSize, 0}
#define ARMATON_SUBMENU(label) {label, 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, Layout::MenuLabelSize, 0}
#define ARMATON_END {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}

// File, View, Animate and Pose; the Export menu follows, made from the table
// of output formats.
const Fl_Menu_Item fixedMenus[] = {
    ARMATON_SUBMENU("File"),
    ARMATON_ITEM("Save Raytracer File", saveRaytracerFile, nullptr, 0),
    ARMATON_ITEM("Save Bitmap File", saveBitmapFile, nullptr, FL_MENU_DIVIDER),
    ARMATON_ITEM("Open Position File", openPositionFile, nullptr, 0),
    ARMATON_ITEM("Save Position File", savePositionFile, nullptr, FL_MENU_DIVIDER),
    ARMATON_ITEM("Exit", exitCommand, nullptr, 0),
    ARMATON_END,
    ARMATON_SUBMENU("View"),
    ARMATON_ITEM("Normal", chooseDrawMode, asData(Normal), FL_MENU_RADIO | FL_MENU_VALUE),
    ARMATON_ITEM("Flat Shaded", chooseDrawMode, asData(FlatShaded), FL_MENU_RADIO),
    // The divider splits the radio items into two groups: modes and qualities.
    ARMATON_ITEM("Wireframe", chooseDrawMode, asData(Wireframe), FL_MENU_RADIO | FL_MENU_DIVIDER),
    ARMATON_ITEM("High Quality", chooseQuality, asData(High), FL_MENU_RADIO),
    ARMATON_ITEM("Medium Quality", chooseQuality, asData(Medium), FL_MENU_RADIO | FL_MENU_VALUE),
    ARMATON_ITEM("Low Quality", chooseQuality, asData(Low), FL_MENU_RADIO),
    ARMATON_ITEM("Poor Quality", chooseQuality, asData(Poor), FL_MENU_RADIO),
    ARMATON_END,
    ARMATON_SUBMENU("Animate"),
    ARMATON_ITEM("Enable", toggleAnimation, nullptr, FL_MENU_TOGGLE),
    ARMATON_END,
    // Undo and Redo start greyed out: there is nothing to undo or redo yet.
    ARMATON_SUBMENU("Pose"),
    ARMATON_KEY_ITEM("Undo", FL_CTRL + 'z', undoChange, FL_MENU_INACTIVE),
    ARMATON_KEY_ITEM("Redo", FL_CTRL + FL_SHIFT + 'z', redoChange, FL_MENU_INACTIVE | FL_MENU_DIVIDER),
    // Never shown: Redo's second shortcut, as an item of its own (an item has one).
    ARMATON_KEY_ITEM("Redo", FL_CTRL + 'y', redoChange, FL_MENU_INACTIVE | FL_MENU_INVISIBLE),
    ARMATON_KEY_ITEM("Reset Pose", 0, resetPose, 0),
    ARMATON_KEY_ITEM("Reset Camera", 0, resetCamera, FL_MENU_DIVIDER),
    // Ctrl+M: "mirror", as in 3D tools; no slider, list or chooser takes it.
    ARMATON_KEY_ITEM("Mirror Pose", FL_CTRL + 'm', mirrorPose, FL_MENU_DIVIDER),
    ARMATON_KEY_ITEM("Save Pose to Library...", 0, savePoseToLibrary, 0),
    ARMATON_KEY_ITEM("Pose Library...", 0, showPoseLibrary, 0),
    ARMATON_END,
};

// The menus after Export and before Keys, in the menu bar's order: each its
// title, its items and its end, as in fixedMenus. A new menu is added here.
const Fl_Menu_Item menusAfterExport[] = {
    ARMATON_SUBMENU("Render"),
    ARMATON_ITEM("Render View", renderView, nullptr, 0),
    ARMATON_END,
};

// New commands go into menus after the first three: Pose, then Export, an
// item for each output format that has one, in its place (each item carries
// its format as user data); then the menus after it, and Keys last.
std::vector<Fl_Menu_Item> buildMenuTemplate() {
    std::vector<Fl_Menu_Item> items(std::begin(fixedMenus), std::end(fixedMenus));
    std::vector<const OutputFormat*> exports;
    for (const OutputFormat& format : outputFormats())
        if (format.menu.label) exports.push_back(&format);
    std::sort(exports.begin(), exports.end(),
              [](const OutputFormat* a, const OutputFormat* b) { return a->menu.place < b->menu.place; });
    items.push_back(ARMATON_SUBMENU("Export"));
    for (const OutputFormat* format : exports)
        items.push_back(ARMATON_ITEM(format->menu.label, exportOutput, const_cast<OutputFormat*>(format), 0));
    items.push_back(ARMATON_END);
    items.insert(items.end(), std::begin(menusAfterExport), std::end(menusAfterExport));
    const std::vector<Fl_Menu_Item> keys = keysMenuItems();
    items.insert(items.end(), keys.begin(), keys.end());
    items.push_back(ARMATON_END);
    return items;
}

}  // namespace

const std::vector<Fl_Menu_Item> menuTemplate = buildMenuTemplate();

#undef ARMATON_ITEM
#undef ARMATON_KEY_ITEM
#undef ARMATON_SUBMENU
#undef ARMATON_END

ArmatonWindows::ArmatonWindows() : menuTable(menuTemplate) {
    using namespace Layout;
    mainWindow = new Fl_Window(MainWidth, MainHeight, "TRN204 Armaton (VI04)");
    mainWindow->xclass(WindowClass);
    mainWindow->callback(fromWindow<&ArmatonWindows::closeMainWindow>, this);
    menuBar = new Fl_Menu_Bar(0, 0, MainWidth, MenuHeight);
    menuBar->menu(menuTable.data());  // our copy itself, not a copy of it: item states live in it
    // The bar's items are our table's, so the item found is writable.
    animateEnableItem = const_cast<Fl_Menu_Item*>(menuBar->find_item("Animate/Enable"));
    undoItem = const_cast<Fl_Menu_Item*>(menuBar->find_item("Pose/Undo"));
    redoItems[0] = const_cast<Fl_Menu_Item*>(menuBar->find_item("Pose/Redo"));
    redoItems[1] = redoItems[0] + 1;  // the table's next entry: the hidden one
    controlBrowser = new Fl_Browser(0, MenuHeight, BrowserWidth, BrowserHeight, "Controls");
    controlBrowser->type(FL_MULTI_BROWSER);
    controlBrowser->textsize(BrowserTextSize);
    controlBrowser->callback(fromMainWindowChild<&ArmatonWindows::controlSelectionChanged>);
    mainWindow->resizable(controlBrowser);
    sliderScroll = new Fl_Scroll(PanelX, MenuHeight, PanelWidth, PanelHeight);
    sliderScroll->type(Fl_Scroll::VERTICAL_ALWAYS);
    sliderPack = new Fl_Pack(PanelX, MenuHeight, PackWidth, PanelHeight);
    sliderPack->end();
    sliderScroll->end();
    mainWindow->end();

    ModelWindow* model = new ModelWindow(ModelWidth, ModelHeight, "Model");
    model->setShortcutTarget(menuBar);  // the menu bar goes first: it is deleted after this window
    modelWindow = model;
    modelWindow->xclass(WindowClass);
    modelWindow->callback(fromWindow<&ArmatonWindows::closeModelWindow>, this);
    view = new ArmatonView(0, 0, ModelWidth, PlaceholderHeight, "ArmatonView");
    modelWindow->resizable(view);
    modelWindow->end();

    poseLibraryWindow = new PoseLibraryWindow();
    poseLibraryWindow->xclass(WindowClass);
    poseLibraryWindow->setShortcutTarget(menuBar);  // deleted before the menu bar

    keys = new KeysMenu(*this);
}

ArmatonWindows::~ArmatonWindows() {
    // The process is ending: take the windows down with everything in them.
    delete renderWindow;  // first: it renders what the view shows
    delete poseLibraryWindow;
    delete keys;
    delete modelWindow;
    delete mainWindow;
}

void ArmatonWindows::show() {
    mainWindow->show();
    modelWindow->show();
    view->show();
}

void ArmatonWindows::reset() {
    using namespace Layout;
    std::copy(menuTemplate.begin(), menuTemplate.end(), menuTable.begin());  // in place: the bar keeps it
    menuBar->redraw();
    controlBrowser->deselect();
    poseLibraryWindow->reset();
    if (mainWindow->w() != MainWidth || mainWindow->h() != MainHeight) mainWindow->size(MainWidth, MainHeight);
    if (modelWindow->w() != ModelWidth || modelWindow->h() != ModelHeight) modelWindow->size(ModelWidth, ModelHeight);
    view->reset();
    keys->reset();
    if (renderWindow) renderWindow->close();
}

bool ArmatonWindows::exportRayFile(const char* path) {
    warnRayFileFormat();  // on every export, whatever the outcome
    const CommandResult result = writeRayFile(*view, path);
    tell(rayFileReport(result, path));
    return result.written();
}

bool ArmatonWindows::exportBitmapFile(const char* path) {
    modelWindow->show();
    const CommandResult result = writeBitmapFile(*view, path);
    tell(bitmapReport(result, path));
    return result.written();
}

bool ArmatonWindows::loadPositionFile(const char* path) {
    ArmatonApplication& app = ArmatonApplication::instance();
    Pose pose = app.currentPose();
    const CommandResult result = readPositionFile(path, pose);
    if (result.applied()) app.changePose(pose);  // one step to undo (when it changed the pose), one redraw
    tell(positionOpenReport(result, path));
    return result.applied();
}

bool ArmatonWindows::storePositionFile(const char* path) {
    const CommandResult result = writePositionFile(ArmatonApplication::instance().currentPose(), path);
    tell(positionSaveReport(result, path));
    return result.written();
}

bool ArmatonWindows::saveOutput(const OutputFormat& format, const char* path) {
    if (format.needsDisplay) modelWindow->show();
    ArmatonApplication& app = ArmatonApplication::instance();
    const Pose current = app.currentPose();
    std::string warning;
    const CommandResult result = format.menu.saveView({*view, app.keyedAnimation(), current}, path, warning);
    tell(saveReport(result, format.fileKind, path));
    if (!warning.empty()) tell(saveWarningReport(format.fileKind, path, warning));
    return result.written();
}

bool ArmatonWindows::saveGltfScene(const char* path) { return saveOutput(*findOutputFormat("--gltf"), path); }

bool ArmatonWindows::savePngPicture(const char* path) { return saveOutput(*findOutputFormat("--png"), path); }

void ArmatonWindows::saveRaytracerFile(Fl_Widget*, void*) {
    if (const char* name = chooseSaveFile("Save RAY File", "*.ray")) exportRayFile(name);
}

void ArmatonWindows::saveBitmapFile(Fl_Widget*, void*) {
    fl_register_images();  // lets the chooser preview images
    if (const char* name = chooseSaveFile("Save BMP File", "*.bmp")) exportBitmapFile(name);
}

void ArmatonWindows::openPositionFile(Fl_Widget*, void*) {
    if (const char* name = chooseFile("Open .pos File", "*.pos")) loadPositionFile(name);
}

void ArmatonWindows::savePositionFile(Fl_Widget*, void*) {
    if (const char* name = chooseSaveFile("Save .pos File", "*.pos")) storePositionFile(name);
}

void ArmatonWindows::exportOutput(Fl_Widget*, void* data) {
    const OutputFormat& format = *static_cast<const OutputFormat*>(data);
    fl_register_images();  // lets the chooser preview images
    if (const char* name = chooseSaveFile(format.menu.chooserTitle, format.menu.pattern)) saveOutput(format, name);
}

void ArmatonWindows::exitCommand(Fl_Widget*, void*) {
    if (!keys->mayExit()) return;  // keys never saved: asked, and kept
    if (renderWindow) renderWindow->close();
    mainWindow->hide();
    modelWindow->hide();
    keys->hideWindow();
    poseLibraryWindow->hide();  // the loop ends when no window is shown
}

void ArmatonWindows::renderView(Fl_Widget*, void*) {
    if (!renderWindow) {
        renderWindow = new RenderWindow(*view);
        renderWindow->xclass(WindowClass);
        renderWindow->setShortcutTarget(menuBar);  // deleted after this window
    }
    renderWindow->renderView();
}

void ArmatonWindows::chooseDrawMode(Fl_Widget*, void* data) {
    view->drawState().drawMode = fromData(data);
    view->redraw();
}

void ArmatonWindows::chooseQuality(Fl_Widget*, void* data) {
    view->drawState().quality = fromData(data);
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

void ArmatonWindows::undoChange(Fl_Widget*, void*) { ArmatonApplication::instance().undo(); }

void ArmatonWindows::redoChange(Fl_Widget*, void*) { ArmatonApplication::instance().redo(); }

void ArmatonWindows::resetPose(Fl_Widget*, void*) { ArmatonApplication::instance().resetPose(); }

void ArmatonWindows::resetCamera(Fl_Widget*, void*) { ArmatonApplication::instance().resetCamera(); }

void ArmatonWindows::mirrorPose(Fl_Widget*, void*) { ArmatonApplication::instance().mirrorPose(); }

void ArmatonWindows::savePoseToLibrary(Fl_Widget*, void*) { poseLibraryWindow->saveCurrentPose(); }

void ArmatonWindows::showPoseLibrary(Fl_Widget*, void*) { poseLibraryWindow->open(); }

void ArmatonWindows::showHistory(bool canUndo, bool canRedo) {
    if (canUndo)
        undoItem->activate();
    else
        undoItem->deactivate();
    for (Fl_Menu_Item* item : redoItems) {
        if (canRedo)
            item->activate();
        else
            item->deactivate();
    }
}

// Close requests and Escape are ignored: "Exit" is the only way out.
void ArmatonWindows::closeMainWindow(Fl_Widget*, void*) {}

void ArmatonWindows::closeModelWindow(Fl_Widget*, void*) {}
