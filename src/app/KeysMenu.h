// KeysMenu: the Keys menu and the Timeline window, and the commands both
// run: keys set, deleted and moved, interpolations, the camera setting, Auto
// Key, ghosts, the next and previous key, Play and Stop, the animation files,
// and Exit's question about unsaved keys. Each command is small: it asks for
// what it needs (a file name, a frame), hands the work to app/KeyCommands.h
// and tells the user what came of it (app/KeyReport.h). Owned by
// ArmatonWindows, made once its menu bar is built; the timeline window is
// hidden until Keys > Show Timeline (or Set Key, or Open Animation) shows it.
#pragma once

#include "app/TimelineWindow.h"
#include "model/KeyedAnimation.h"

#include <FL/Fl_Menu_Item.H>
#include <vector>

class ArmatonWindows;
class Timeline;

class KeysMenu final : public TimelineListener {
public:
    explicit KeysMenu(ArmatonWindows& windows);  // finds its items in the windows' menu bar
    ~KeysMenu();                                  // destroys the timeline window

    KeysMenu(const KeysMenu&) = delete;
    KeysMenu& operator=(const KeysMenu&) = delete;

    // The items' states, the timeline window and the view's ghosts follow
    // the timeline and the pose on the sliders.
    void show(const Timeline& timeline, const Pose& shown);
    // As built: the window hidden at its first size.
    void reset();
    void hideWindow();  // with the other windows, at Exit

    // Exit's question: true when the program may end (nothing unsaved, or
    // the keys saved or given up); asks with the toolkit's question.
    bool mayExit();

    // The menu's commands: (the widget that triggered it, the callback's user data).
    void setKey(Fl_Widget* w, void* data);             // Keys > Set Key (I)
    void deleteKey(Fl_Widget* w, void* data);          // Keys > Delete Key (Alt+I)
    void moveKey(Fl_Widget* w, void* data);            // Keys > Move Key...: asks for the frame
    void chooseInterpolation(Fl_Widget* w, void* data);  // data: the item's Interpolation
    void toggleCameraKeyed(Fl_Widget* w, void* data);  // Keys > Camera Keyed
    void toggleAutoKey(Fl_Widget* w, void* data);      // Keys > Auto Key (N)
    void toggleGhosts(Fl_Widget* w, void* data);       // Keys > Ghosts
    void previousKey(Fl_Widget* w, void* data);        // Keys > Previous Key (,)
    void nextKey(Fl_Widget* w, void* data);            // Keys > Next Key (.)
    void firstKey(Fl_Widget* w, void* data);           // Keys > First Key
    void lastKey(Fl_Widget* w, void* data);            // Keys > Last Key
    void play(Fl_Widget* w, void* data);               // Keys > Play (Alt+A)
    void stop(Fl_Widget* w, void* data);               // Keys > Stop (Alt+A while playing)
    void toggleTimeline(Fl_Widget* w, void* data);     // Keys > Show Timeline
    void openAnimation(Fl_Widget* w, void* data);      // Keys > Open Animation...
    void saveAnimation(Fl_Widget* w, void* data);      // Keys > Save Animation...

    // The file commands once a name is chosen: the work, then the report of
    // a failure (an alert naming the file and the reason, and a line on
    // standard error). True when the work was done.
    bool loadAnimationFile(const char* path);
    bool storeAnimationFile(const char* path);
    bool saveAnimationAs();  // Save Animation's chooser and save; false when cancelled or failed

    // The timeline window's user.
    void scrubbed(int frame) override;
    void keyDragged(int from, int to) override;
    void frameTyped(const char* text) override;
    void buttonPressed(int button) override;
    void closed() override;

    TimelineWindow* window;  // owned
    // The items the program changes, found by their paths ("Keys/Set Key",
    // ...), pointing into the windows' menu table.
    Fl_Menu_Item* deleteItem = nullptr;
    Fl_Menu_Item* moveItem = nullptr;
    Fl_Menu_Item* interpolationItems[3] = {nullptr, nullptr, nullptr};  // by Interpolation
    Fl_Menu_Item* cameraItem = nullptr;
    Fl_Menu_Item* autoKeyItem = nullptr;
    Fl_Menu_Item* ghostsItem = nullptr;
    Fl_Menu_Item* previousItem = nullptr;
    Fl_Menu_Item* nextItem = nullptr;
    Fl_Menu_Item* firstItem = nullptr;
    Fl_Menu_Item* lastItem = nullptr;
    Fl_Menu_Item* playItem = nullptr;
    Fl_Menu_Item* stopItem = nullptr;
    Fl_Menu_Item* timelineItem = nullptr;
    Fl_Menu_Item* saveItem = nullptr;

private:
    void showWindow();  // shown, and filled with the timeline as it is
    void showGhosts(const Timeline& timeline);

    ArmatonWindows& windows;
};

// The Keys menu's entries: its title, its items and its end, for the menu
// table after Export.
std::vector<Fl_Menu_Item> keysMenuItems();

// The tints of the ghosts: the key before the current frame, the one after.
extern const float PreviousKeyTint[3];
extern const float NextKeyTint[3];
