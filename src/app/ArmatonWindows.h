// ArmatonWindows: the two top-level windows and everything in them (menu bar
// and its items, control browser, slider panel, the model view) and the
// owner of every menu command. The commands are small: ask for a name, hand
// the work to FileCommands (or the view's draw state, or the application),
// and tell the user what came of it. Created by ArmatonApplication::init; the
// widgets live until the application is destroyed. The menus are File, View,
// Animate, Pose, Export, Render and Keys; only Pose's and Keys' items have
// shortcuts, which work over every window (the "Pose Library", "Render" and
// "Timeline" windows too). The Export menu's items are the output formats'
// (app/OutputFormat.h). Render > Render View opens the Render window
// (app/RenderWindow.h), made at its first use; the Keys menu's items, with
// the Timeline window, are KeysMenu's (app/KeysMenu.h).
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <vector>

struct OutputFormat;
class KeysMenu;
class Fl_Window;
class Fl_Menu_Bar;
class Fl_Browser;
class Fl_Scroll;
class Fl_Pack;
class Fl_Widget;
class ArmatonView;
class PoseLibraryWindow;
class RenderWindow;

class ArmatonWindows {
public:
    ArmatonWindows();   // builds every widget; shows nothing
    ~ArmatonWindows();  // destroys both windows and everything in them

    ArmatonWindows(const ArmatonWindows&) = delete;
    ArmatonWindows& operator=(const ArmatonWindows&) = delete;

    void show();  // main window, then "Model" window, then the view

    // Back to the windows as built, widgets kept: the menu's items as in the
    // template (View marks on Normal and Medium Quality, Enable off, Undo and
    // Redo greyed out), no browser line selected, both windows at their
    // first size, the view as new (ArmatonView::reset), and the Render
    // window, if one was made, closed (its render stopped).
    void reset();

    // Menu commands: (the widget that triggered it, the callback's user data).
    void saveRaytracerFile(Fl_Widget* w, void* data);
    void saveBitmapFile(Fl_Widget* w, void* data);
    void openPositionFile(Fl_Widget* w, void* data);
    void savePositionFile(Fl_Widget* w, void* data);
    void exitCommand(Fl_Widget* w, void* data);  // asks first when keys were never saved
    void chooseDrawMode(Fl_Widget* w, void* data);  // data: the item's DrawMode
    void chooseQuality(Fl_Widget* w, void* data);   // data: the item's Quality
    void toggleAnimation(Fl_Widget* w, void* data);
    void undoChange(Fl_Widget* w, void* data);   // Pose > Undo (Ctrl+Z)
    void redoChange(Fl_Widget* w, void* data);   // Pose > Redo (Ctrl+Shift+Z, Ctrl+Y)
    void resetPose(Fl_Widget* w, void* data);    // Pose > Reset Pose
    void resetCamera(Fl_Widget* w, void* data);  // Pose > Reset Camera
    void mirrorPose(Fl_Widget* w, void* data);   // Pose > Mirror Pose (Ctrl+M)
    void savePoseToLibrary(Fl_Widget* w, void* data);  // Pose > Save Pose to Library...
    void showPoseLibrary(Fl_Widget* w, void* data);    // Pose > Pose Library...
    void exportOutput(Fl_Widget* w, void* data);  // an Export menu item; data: its OutputFormat
    void renderView(Fl_Widget* w, void* data);    // Render > Render View
    void controlSelectionChanged(Fl_Widget* w, void* data);
    void closeMainWindow(Fl_Widget* w, void* data);
    void closeModelWindow(Fl_Widget* w, void* data);

    // The file commands once a name is chosen: the work, then the report of a
    // failure: an alert naming the file and the reason, and for all but the
    // ray file a line on standard error. True when the work was done (for a
    // position file that stopped early: when what it held was applied).
    bool exportRayFile(const char* path);
    bool exportBitmapFile(const char* path);
    bool loadPositionFile(const char* path);
    bool storePositionFile(const char* path);
    bool saveOutput(const OutputFormat& format, const char* path);  // an Export menu item's work
    bool saveGltfScene(const char* path);   // saveOutput for "--gltf": at the View menu's quality
    bool savePngPicture(const char* path);  // saveOutput for "--png"

    // Undo and Redo active when there is a step to undo or redo, greyed out
    // when there is none.
    void showHistory(bool canUndo, bool canRedo);

    Fl_Window* mainWindow;
    Fl_Menu_Bar* menuBar;
    Fl_Browser* controlBrowser;
    Fl_Scroll* sliderScroll;
    Fl_Pack* sliderPack;
    Fl_Window* modelWindow;  // a ModelWindow: passes unused shortcuts on to the menu bar
    ArmatonView* view;
    PoseLibraryWindow* poseLibraryWindow;  // shown by Pose > Pose Library...
    KeysMenu* keys;  // owned: the Keys menu's commands and the Timeline window
    RenderWindow* renderWindow = nullptr;  // owned; made by the first Render View

    // The menu bar's items: these windows' own copy of menuTemplate, which
    // the bar shows itself, so the items' states (radio marks, the toggle,
    // greyed-out items) live here and a new windows object starts afresh.
    std::vector<Fl_Menu_Item> menuTable;
    // The items the program changes, found by their paths when the menu bar
    // is built: "Animate/Enable", Pose's "Undo" and its two "Redo" items (the
    // second never shown: it gives Redo its second shortcut). They point into
    // menuTable.
    Fl_Menu_Item* animateEnableItem = nullptr;
    Fl_Menu_Item* undoItem = nullptr;
    Fl_Menu_Item* redoItems[2] = {nullptr, nullptr};
};

// The menu table as the windows start with it: File, View and Animate in
// their first 19 entries, then Pose, then Export with an item for each output
// format that has one, in their places (glTF and PNG), then Render, then Keys.
extern const std::vector<Fl_Menu_Item> menuTemplate;
