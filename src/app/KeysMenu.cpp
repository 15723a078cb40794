// The Keys menu, the Timeline window's buttons, and their commands.
#include "app/KeysMenu.h"

#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/CommandReport.h"
#include "app/FileChooser.h"
#include "app/KeyCommands.h"
#include "app/KeyReport.h"
#include "app/Timeline.h"
#include "view/ArmatonView.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Int_Input.H>

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>  // for: fl_choice(), fl_input()
#include <algorithm>    // for: min()
#include <cstdint>      // for: intptr_t
#include <cstdlib>      // for: strtoll()
#include <string>

// Carries the user's choices from the Keys menu and the Timeline window to shared command
// functions, then reports what was refused or failed. Menu callbacks reach the KeysMenu through
// the menu bar's parent window; the Timeline window calls it as its listener. State flows back
// through show(), which derives the items' states from the timeline, refreshes the window and
// replaces the view's ghosts. The constructor finds items by path, so the menu bar must already
// hold the table from keysMenuItems().
const float PreviousKeyTint[3] = {0.55f, 0.32f, 0.26f};  // warm: where the motion comes from
const float NextKeyTint[3] = {0.26f, 0.38f, 0.58f};      // cool: where it goes

namespace {

ArmatonApplication& app() { return ArmatonApplication::instance(); }

using Command = void (KeysMenu::*)(Fl_Widget*, void*);

// Menu items: the widget is the menu bar, whose parent, the main window,
// carries the windows object, which holds the Keys menu.
template <Command command>
void fromMenuBar(Fl_Widget* widget, void* data) {
    (static_cast<ArmatonWindows*>(widget->parent()->user_data())->keys->*command)(widget, data);
}

constexpr int MenuLabelSize = 14;  // as every item of the bar

// The toolkit's callback is a plain function pointer and cannot carry a member pointer, so the
// command is a template argument and each one gets its own instance of fromMenuBar().
template <Command command>
Fl_Menu_Item item(const char* label, int shortcut, int flags, void* data = nullptr) {
    return {label, shortcut, fromMenuBar<command>, data, flags, FL_NORMAL_LABEL, 0, MenuLabelSize, 0};
}

// The number itself travels in the pointer, which is no address to follow; chooseInterpolation()
// casts it back the same way.
void* asData(Interpolation interpolation) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(interpolation));
}

// Null when no item has that path. enable() and mark() dereference what is found here, so a path
// must match its label in keysMenuItems() exactly, trailing dots included.
Fl_Menu_Item* find(Fl_Menu_Bar& bar, const char* path) {
    // The bar's items are the windows' own table, so the item found is writable.
    return const_cast<Fl_Menu_Item*>(bar.find_item(path));
}

void enable(Fl_Menu_Item* item, bool on) {
    if (on)
        item->activate();
    else
        item->deactivate();
}

// set() turns on this item alone and leaves its radio neighbours as they are, which is why show()
// marks all three interpolation items one by one.
void mark(Fl_Menu_Item* item, bool on) {
    if (on)
        item->set();
    else
        item->clear();
}

// fl_choice() numbers the buttons from 0 in the order given, so Save answers 1 and Don't Save 2;
// whatever else comes back counts as Cancel, the answer that gives up nothing.
ExitAnswer askAboutUnsavedKeys() {
    // Cancel first: Escape and the window's close answer it; Save is the
    // Return button.
    switch (fl_choice("%s", "Cancel", "Save", "Don't Save", UnsavedKeysQuestion)) {
    case 1: return ExitAnswer::Save;
    case 2: return ExitAnswer::DontSave;
    default: return ExitAnswer::Cancel;
    }
}

// Exact comparison is enough for the tints, since they come from the same two constants. Order
// counts as well: showGhosts() puts the earlier key first.
bool sameGhosts(const std::vector<ArmatonView::Ghost>& a, const std::vector<ArmatonView::Ghost>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].pose != b[i].pose || a[i].tint[0] != b[i].tint[0] || a[i].tint[1] != b[i].tint[1] ||
            a[i].tint[2] != b[i].tint[2])
            return false;
    return true;
}

ArmatonView::Ghost ghostOf(const Key& key, const float* tint) {
    ArmatonView::Ghost ghost{key.pose, {tint[0], tint[1], tint[2]}};
    return ghost;
}

}  // namespace

// The labels double as lookup paths in the constructor, so a renamed item needs its path renamed
// there too. Items that need a key start inactive, as fits an empty animation, until show() sets
// them. The last entry, with its null label, ends the submenu.
std::vector<Fl_Menu_Item> keysMenuItems() {
    // Radio items: the interpolation of the segment at the current frame
    // (the key there, or the one before it); the divider after Step closes
    // their group. Play and Stop share a shortcut: only one is active at a
    // time, and the toolkit takes an inactive item's shortcut for none.
    return {
        {"Keys", 0, nullptr, nullptr, FL_SUBMENU, FL_NORMAL_LABEL, 0, MenuLabelSize, 0},
        item<&KeysMenu::setKey>("Set Key", 'i', 0),
        item<&KeysMenu::deleteKey>("Delete Key", FL_ALT + 'i', FL_MENU_INACTIVE),
        item<&KeysMenu::moveKey>("Move Key...", 0, FL_MENU_INACTIVE | FL_MENU_DIVIDER),
        item<&KeysMenu::chooseInterpolation>("Smooth Interpolation", 0, FL_MENU_RADIO | FL_MENU_INACTIVE,
                                             asData(Interpolation::Smooth)),
        item<&KeysMenu::chooseInterpolation>("Linear Interpolation", 0, FL_MENU_RADIO | FL_MENU_INACTIVE,
                                             asData(Interpolation::Linear)),
        item<&KeysMenu::chooseInterpolation>("Step Interpolation", 0,
                                             FL_MENU_RADIO | FL_MENU_INACTIVE | FL_MENU_DIVIDER,
                                             asData(Interpolation::Step)),
        item<&KeysMenu::toggleCameraKeyed>("Camera Keyed", 0, FL_MENU_TOGGLE),
        item<&KeysMenu::toggleAutoKey>("Auto Key", 'n', FL_MENU_TOGGLE),
        item<&KeysMenu::toggleGhosts>("Ghosts", 0, FL_MENU_TOGGLE | FL_MENU_DIVIDER),
        item<&KeysMenu::previousKey>("Previous Key", ',', FL_MENU_INACTIVE),
        item<&KeysMenu::nextKey>("Next Key", '.', FL_MENU_INACTIVE),
        item<&KeysMenu::firstKey>("First Key", 0, FL_MENU_INACTIVE),
        item<&KeysMenu::lastKey>("Last Key", 0, FL_MENU_INACTIVE | FL_MENU_DIVIDER),
        item<&KeysMenu::play>("Play", FL_ALT + 'a', FL_MENU_INACTIVE),
        item<&KeysMenu::stop>("Stop", FL_ALT + 'a', FL_MENU_INACTIVE | FL_MENU_DIVIDER),
        item<&KeysMenu::toggleTimeline>("Show Timeline", 0, FL_MENU_TOGGLE | FL_MENU_DIVIDER),
        item<&KeysMenu::openAnimation>("Open Animation...", 0, 0),
        item<&KeysMenu::saveAnimation>("Save Animation...", 0, FL_MENU_INACTIVE),
        {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    };
}

// Needs the menu bar and the main window built already. The item pointers lead into the bar's
// table, so they hold only while that table stays where it is.
KeysMenu::KeysMenu(ArmatonWindows& windows) : windows(windows) {
    Fl_Menu_Bar& bar = *windows.menuBar;
    deleteItem = find(bar, "Keys/Delete Key");
    moveItem = find(bar, "Keys/Move Key...");
    // The enum's value is the index, so Smooth, Linear and Step must keep to 0, 1 and 2; show()
    // counts on the same numbering.
    interpolationItems[static_cast<int>(Interpolation::Smooth)] = find(bar, "Keys/Smooth Interpolation");
    interpolationItems[static_cast<int>(Interpolation::Linear)] = find(bar, "Keys/Linear Interpolation");
    interpolationItems[static_cast<int>(Interpolation::Step)] = find(bar, "Keys/Step Interpolation");
    cameraItem = find(bar, "Keys/Camera Keyed");
    autoKeyItem = find(bar, "Keys/Auto Key");
    ghostsItem = find(bar, "Keys/Ghosts");
    previousItem = find(bar, "Keys/Previous Key");
    nextItem = find(bar, "Keys/Next Key");
    firstItem = find(bar, "Keys/First Key");
    lastItem = find(bar, "Keys/Last Key");
    playItem = find(bar, "Keys/Play");
    stopItem = find(bar, "Keys/Stop");
    timelineItem = find(bar, "Keys/Show Timeline");
    saveItem = find(bar, "Keys/Save Animation...");

    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);  // a window of its own, not a child of the one being built
    window = new TimelineWindow();
    // Put back so that widgets made later still join the window being built.
    Fl_Group::current(current);
    // Set before the window is first shown, since the toolkit passes the class on when it creates
    // the system window.
    window->xclass(windows.mainWindow->xclass());
    window->setListener(this);
    window->setShortcutTarget(windows.menuBar);
}

KeysMenu::~KeysMenu() { delete window; }

// The Show Timeline mark is not touched here; show() sets it from whether the window is shown.
void KeysMenu::reset() {
    window->hide();
    if (window->w() != TimelineWindow::Width || window->h() != TimelineWindow::Height)
        window->size(TimelineWindow::Width, TimelineWindow::Height);
}

void KeysMenu::hideWindow() { window->hide(); }

// Everything is worked out afresh from the timeline, with no earlier state to keep in step, so
// this can follow any change. Setting an item's state runs no callback, so no command is triggered
// from here.
void KeysMenu::show(const Timeline& timeline, const Pose& shown) {
    const KeyedAnimation& keys = timeline.animation();
    const bool any = !keys.empty();
    const bool keyHere = keys.keyAt(timeline.frame()) != nullptr;
    // Deleting and moving need a key at the very frame, but an interpolation belongs to a segment:
    // with keys at 10 and 20 and the current frame 15, keyHere is false while the segment's key is
    // the one at 10.
    const Key* segment = timeline.segmentKey();
    enable(deleteItem, keyHere);
    enable(moveItem, keyHere);
    for (int i = 0; i < 3; ++i) {
        enable(interpolationItems[i], segment != nullptr);
        // Without a segment all three lose their mark.
        mark(interpolationItems[i], segment && static_cast<int>(segment->interpolation) == i);
    }
    mark(cameraItem, keys.cameraKeyed());
    mark(autoKeyItem, timeline.autoKey);
    mark(ghostsItem, timeline.ghosts);
    enable(previousItem, timeline.previousKey().has_value());
    enable(nextItem, timeline.nextKey().has_value());
    enable(firstItem, any);
    enable(lastItem, any);
    // The two conditions exclude each other, as the shared shortcut requires; with no keys and
    // nothing playing, neither item is active.
    enable(playItem, any && !timeline.playing());
    enable(stopItem, timeline.playing());
    mark(timelineItem, window->shown());
    enable(saveItem, any);
    window->show(timeline, shown);  // hidden too: it is up to date when shown
    showGhosts(timeline);
}

// At frame 15 between keys at 10 and 20, the ghosts are those two poses, warm then cool. With
// ghosts off or while playing the list stays empty, which clears those the view still has.
void KeysMenu::showGhosts(const Timeline& timeline) {
    // While posing only: playing shows the motion itself.
    std::vector<ArmatonView::Ghost> ghosts;
    if (timeline.ghosts && !timeline.playing()) {
        const KeyedAnimation& keys = timeline.animation();
        // The dereference relies on previousKey(), like nextKey() below, naming a frame that holds
        // a key.
        if (const std::optional<int> before = timeline.previousKey())
            ghosts.push_back(ghostOf(*keys.keyAt(*before), PreviousKeyTint));
        if (const std::optional<int> after = timeline.nextKey())
            ghosts.push_back(ghostOf(*keys.keyAt(*after), NextKeyTint));
    }
    ArmatonView& view = *windows.view;
    // Saves a redraw of the view when show() runs for some other change.
    if (sameGhosts(view.ghosts, ghosts)) return;
    view.ghosts = std::move(ghosts);
    view.redraw();
}

// The refresh comes after the window is shown, so that a show() it leads to finds the window shown
// and marks Show Timeline.
void KeysMenu::showWindow() {
    if (!window->shown()) window->show();
    app().showTimeline();
}

bool KeysMenu::mayExit() {
    // The leading :: picks the free function, as the bare name would find this member. A save that
    // is cancelled or fails returns false through the callback.
    return ::mayExit(app().getTimeline(), askAboutUnsavedKeys, [this] { return saveAnimationAs(); });
}

void KeysMenu::setKey(Fl_Widget*, void*) {
    tell(keyCommandReport(setKeyHere(app()), "Set Key"));
    if (!window->shown()) showWindow();  // the new key's mark
}

void KeysMenu::deleteKey(Fl_Widget*, void*) { tell(keyCommandReport(deleteKeyHere(app()), "Delete Key")); }

void KeysMenu::moveKey(Fl_Widget*, void*) {
    const int from = app().getTimeline().frame();
    // Checked before the question, so that nobody is asked for a target frame with no key to move.
    // The refusal is filled in by hand to go through the same report as a refused edit.
    if (!app().keyedAnimation().keyAt(from)) {
        KeyCommandResult none;
        none.refusal = KeyEditRefusal::NoKeyThere;
        none.frame = from;
        tell(keyCommandReport(none, "Move Key"));
        return;
    }
    const std::string here = std::to_string(from);
    // The current frame is the starting text. The string returned belongs to the toolkit: it is
    // used at once and not freed.
    const char* typed = fl_input("Move the key at frame %d to frame:", here.c_str(), from);
    if (!typed) return;  // cancelled
    int to = 0;
    if (!parseFrame(typed, to)) {
        tell(notAFrameReport(typed));
        return;
    }
    tell(keyCommandReport(::moveKey(app(), from, to), "Move Key"));
}

void KeysMenu::chooseInterpolation(Fl_Widget*, void* data) {
    const auto interpolation = static_cast<Interpolation>(reinterpret_cast<intptr_t>(data));
    tell(keyCommandReport(setSegmentInterpolation(app(), interpolation), "Interpolation"));
    app().showTimeline();  // the radio marks the toolkit moved follow the key again
}

void KeysMenu::toggleCameraKeyed(Fl_Widget*, void*) {
    // The toolkit has flipped the toggle already.
    setCameraKeyed(app(), cameraItem->value() != 0);
}

void KeysMenu::toggleAutoKey(Fl_Widget*, void*) { setAutoKey(app(), autoKeyItem->value() != 0); }

void KeysMenu::toggleGhosts(Fl_Widget*, void*) { setGhosts(app(), ghostsItem->value() != 0); }

void KeysMenu::previousKey(Fl_Widget*, void*) { goToPreviousKey(app()); }

void KeysMenu::nextKey(Fl_Widget*, void*) { goToNextKey(app()); }

void KeysMenu::firstKey(Fl_Widget*, void*) { goToFirstKey(app()); }

void KeysMenu::lastKey(Fl_Widget*, void*) { goToLastKey(app()); }

void KeysMenu::play(Fl_Widget*, void*) { playKeys(app()); }

void KeysMenu::stop(Fl_Widget*, void*) { stopKeys(app()); }

// Goes by the window itself, not the item's mark, which the toolkit has already flipped; the
// refresh then brings the two into line.
void KeysMenu::toggleTimeline(Fl_Widget*, void*) {
    if (window->shown())
        window->hide();
    else
        window->show();
    app().showTimeline();
}

void KeysMenu::openAnimation(Fl_Widget*, void*) {
    if (const char* name = chooseFile("Open Animation", "*.anim")) loadAnimationFile(name);
}

void KeysMenu::saveAnimation(Fl_Widget*, void*) { saveAnimationAs(); }

bool KeysMenu::loadAnimationFile(const char* path) {
    const AnimationRead read = ::openAnimation(app(), path);
    tell(animationOpenReport(read));
    // Only a good read opens the window; after a failed one it stays as it was.
    if (read.ok && !window->shown()) showWindow();
    return read.ok;
}

bool KeysMenu::storeAnimationFile(const char* path) {
    const AnimationSave save = ::saveAnimation(app(), path);
    tell(animationSaveReport(save, path));
    // This result reaches Exit's question through saveAnimationAs(), so it must be false for a
    // failed save, or unsaved keys would count as saved.
    return save.done();
}

bool KeysMenu::saveAnimationAs() {
    const char* name = chooseSaveFile("Save Animation", "*.anim");
    return name && storeAnimationFile(name);
}

void KeysMenu::scrubbed(int frame) {
    // Stopped before the jump, so that playback does not move the frame on from where the user put
    // it.
    if (app().getTimeline().playing()) stopKeys(app());
    goToFrame(app(), frame);
}

void KeysMenu::keyDragged(int from, int to) { tell(keyCommandReport(::moveKey(app(), from, to), "Move Key")); }

// The limit is applied while the number is still a long long: a text too long even for that comes
// back from strtoll() as the largest value and ends at MaxFrame, where an earlier cast to int
// could have changed it. Null or empty text goes nowhere, yet the field is rewritten, so "007"
// becomes "7" and an emptied field gets its frame back.
void KeysMenu::frameTyped(const char* text) {
    // The field takes digits only; a number beyond the last frame goes to it.
    if (text && *text)
        goToFrame(app(), static_cast<int>(std::min<long long>(std::strtoll(text, nullptr, 10), KeyedAnimation::MaxFrame)));
    // The field shows the frame gone to (or the one it had), as the frame is written.
    window->frameField->value(std::to_string(app().getTimeline().frame()).c_str());
}

void KeysMenu::buttonPressed(int button) {
    switch (button) {
    case FirstKeyButton: goToFirstKey(app()); break;
    case PreviousKeyButton: goToPreviousKey(app()); break;
    // One button serves both ways, unlike the menu's separate Play and Stop items.
    case PlayButton:
        if (app().getTimeline().playing())
            stopKeys(app());
        else
            playKeys(app());
        break;
    case NextKeyButton: goToNextKey(app()); break;
    case LastKeyButton: goToLastKey(app()); break;
    // The menu's handlers ignore both arguments here, so nulls will do, and the button gives the
    // same reports as the menu.
    case SetKeyButton: setKey(nullptr, nullptr); break;
    case DeleteKeyButton: deleteKey(nullptr, nullptr); break;
    // The toolkit has already flipped the button, so its value is the new state and is passed on
    // as it is.
    case AutoKeyButton: setAutoKey(app(), window->buttons[AutoKeyButton]->value() != 0); break;
    case GhostsButton: setGhosts(app(), window->buttons[GhostsButton]->value() != 0); break;
    default: break;
    }
}

// Closing the window directly bypasses toggleTimeline(), so the refresh is asked for here to let
// the Show Timeline mark follow.
void KeysMenu::closed() { app().showTimeline(); }
