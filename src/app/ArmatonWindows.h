// ArmatonWindows: the two top-level windows and everything in them (menu bar,
// control browser, slider panel, the model view) and the owner of every menu
// command. Created by ArmatonApplication::init; the widgets live until the
// process ends.
#pragma once

class Fl_Window;
class Fl_Menu_Bar;
class Fl_Browser;
class Fl_Scroll;
class Fl_Pack;
class Fl_Widget;
struct Fl_Menu_Item;
class ArmatonView;

class ArmatonWindows {
public:
    ArmatonWindows();   // builds every widget; shows nothing
    ~ArmatonWindows();  // destroys both windows and everything in them

    ArmatonWindows(const ArmatonWindows&) = delete;
    ArmatonWindows& operator=(const ArmatonWindows&) = delete;

    void show();  // main window, then "Model" window, then the view

    // Menu commands: (the widget that triggered it, the callback's user data).
    void saveRaytracerFile(Fl_Widget* w, void* data);
    void saveBitmapFile(Fl_Widget* w, void* data);
    void openPositionFile(Fl_Widget* w, void* data);
    void savePositionFile(Fl_Widget* w, void* data);
    void exitCommand(Fl_Widget* w, void* data);
    void setNormalMode(Fl_Widget* w, void* data);
    void setFlatShadedMode(Fl_Widget* w, void* data);
    void setWireframeMode(Fl_Widget* w, void* data);
    void setHighQuality(Fl_Widget* w, void* data);
    void setMediumQuality(Fl_Widget* w, void* data);
    void setLowQuality(Fl_Widget* w, void* data);
    void setPoorQuality(Fl_Widget* w, void* data);
    void toggleAnimation(Fl_Widget* w, void* data);
    void controlSelectionChanged(Fl_Widget* w, void* data);
    void closeMainWindow(Fl_Widget* w, void* data);
    void closeModelWindow(Fl_Widget* w, void* data);

    // The work behind the file commands, once a name is chosen, with the
    // commands' own reports of a failure.
    bool exportRayFile(const char* path);     // false: shows "Error opening file." or the write alert
    bool exportBitmapFile(const char* path);  // false: one line on standard error
    bool loadPositionFile(const char* path);  // false: the file could not be opened
    bool storePositionFile(const char* path); // false: one line on standard error

    // The same work without any report, for callers that report failures
    // their own way (the batch exporter): no dialog, nothing on standard error.
    enum class RayFileResult { Written, NotOpened, NotWritten };
    RayFileResult writeRayFile(const char* path);  // the view draws once into the file
    bool writeBitmapFile(const char* path);        // shows the "Model" window; false: not written
    bool applyPositionFile(const char* path);      // false: the file could not be opened

    Fl_Window* mainWindow;
    Fl_Menu_Bar* menuBar;
    Fl_Browser* controlBrowser;
    Fl_Scroll* sliderScroll;
    Fl_Pack* sliderPack;
    Fl_Window* modelWindow;
    ArmatonView* view;
};

// The process-wide menu table (20 entries) and its "Enable" item.
extern Fl_Menu_Item menuTable[];
extern Fl_Menu_Item* const animateEnableItem;
