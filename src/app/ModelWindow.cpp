// ModelWindow: shortcuts nothing in it took go on to the menu bar.
#include "app/ModelWindow.h"

#include <FL/Fl.H>

int ModelWindow::handle(int event) {
    const int used = Fl_Window::handle(event);
    if (used || event != FL_SHORTCUT || !shortcutTarget || !shortcutTarget->visible_r()) return used;
    return shortcutTarget->handle(FL_SHORTCUT);
}
