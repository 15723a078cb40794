// ModelWindow: the "Model" window. Keys go to the window under the pointer,
// so a shortcut typed over this window arrives here, while the menu bar whose
// items carry the shortcuts lives in the main window. A shortcut that nothing
// in this window takes is passed on to that menu bar: the menus' shortcuts
// work whichever of the two windows has the pointer.
#pragma once

#include <FL/Fl_Window.H>

class ModelWindow : public Fl_Window {
public:
    ModelWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {}

    int handle(int event) override;

    // The widget offered the shortcuts nothing here took (the main window's
    // menu bar); null: none. Not owned; it must outlive this window or be unset.
    void setShortcutTarget(Fl_Widget* target) { shortcutTarget = target; }

private:
    Fl_Widget* shortcutTarget = nullptr;
};
