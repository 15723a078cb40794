// The windows: titles, sizes and widget geometry, the menu table with its
// flags and shortcuts, the View commands, the ignored close requests, Exit and resizing.
#include "app/ArmatonApplication.h"
#include "app/ArmatonWindows.h"
#include "app/OutputFormat.h"
#include "draw/DrawState.h"
#include "model/KeyedAnimation.h"
#include "support/AppFixture.h"
#include "view/ArmatonView.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Compares a widget's position and size with EXPECT, so that one run reports every wrong number;
// "what" names the widget, as the failing line is the same for all callers. Toolkit coordinates
// count from the enclosing window, not from the parent group.
void expectGeometry(Fl_Widget* widget, int x, int y, int w, int h, const char* what) {
    EXPECT_EQ(widget->x(), x) << what;
    EXPECT_EQ(widget->y(), y) << what;
    EXPECT_EQ(widget->w(), w) << what;
    EXPECT_EQ(widget->h(), h) << what;
}

}  // namespace

TEST(Windows, BothWindowsHaveTheirTitlesSizesAndWidgets) {
    // As built by init, before anything was shown, laid out or resized.
    ArmatonApplication::destroyInstance();
    ArmatonWindows& windows = initApplication();
    EXPECT_STREQ(windows.mainWindow->label(), "TRN204 Armaton (VI04)");
    EXPECT_EQ(windows.mainWindow->w(), 395);
    EXPECT_EQ(windows.mainWindow->h(), 326);
    EXPECT_STREQ(windows.modelWindow->label(), "Model");
    EXPECT_EQ(windows.modelWindow->w(), 340);
    EXPECT_EQ(windows.modelWindow->h(), 296);
    expectGeometry(windows.menuBar, 0, 0, 395, 25, "menu bar");
    expectGeometry(windows.controlBrowser, 0, 25, 140, 300, "browser");
    expectGeometry(windows.sliderScroll, 145, 25, 250, 300, "scroll");
    expectGeometry(windows.sliderPack, 145, 25, 225, 300, "pack");
    expectGeometry(windows.view, 0, 0, 340, 296, "model view");
    EXPECT_EQ(windows.view->label(), nullptr);
    EXPECT_STREQ(windows.controlBrowser->label(), "Controls");
    EXPECT_EQ(windows.controlBrowser->type(), FL_MULTI_BROWSER);
    EXPECT_EQ(windows.controlBrowser->textsize(), 10);
    EXPECT_EQ(windows.sliderScroll->type(), Fl_Scroll::VERTICAL_ALWAYS);
    EXPECT_EQ(windows.menuBar->parent(), windows.mainWindow);
    EXPECT_EQ(windows.controlBrowser->parent(), windows.mainWindow);
    EXPECT_EQ(windows.sliderPack->parent(), windows.sliderScroll);
    EXPECT_EQ(windows.view->parent(), windows.modelWindow);
    EXPECT_EQ(windows.mainWindow->resizable(), windows.controlBrowser);
    EXPECT_EQ(windows.modelWindow->resizable(), windows.view);
    EXPECT_EQ(windows.mainWindow->user_data(), &windows);
    EXPECT_EQ(windows.modelWindow->user_data(), &windows);
    EXPECT_EQ(windows.menuBar->menu(), windows.menuTable.data());
    // The class desktops match with the menu entry (its StartupWMClass is "Armaton").
    EXPECT_STREQ(windows.mainWindow->xclass(), "armaton");
    EXPECT_STREQ(windows.modelWindow->xclass(), "armaton");
}

TEST(Windows, TheMenuTableHasItsEntriesWithTheirFlagsAndOnlyPoseAndKeysHaveShortcuts) {
    ArmatonWindows& windows = initApplication();  // the menu bar is built: its items have been found
    // File, View and Animate in the first 19 entries, without shortcuts; the
    // View items carry the mode or quality they choose as their user data.
    // Then Pose: Undo and Redo greyed out at start, Redo's second shortcut on
    // a hidden item of its own; Mirror Pose on Ctrl+M; the pose library's
    // two items. Export, its items carrying the output formats they export.
    // Render with Render View. Keys last: the items that need a key at the
    // current frame greyed out at start, the interpolations a radio group
    // carrying the interpolation they set, Play and Stop sharing their shortcut.
    const struct { const char* label; int flags; long data; int shortcut; } expected[57] = {
        {"File", 0x40, 0, 0}, {"Save Raytracer File", 0, 0, 0}, {"Save Bitmap File", 0x80, 0, 0},
        {"Open Position File", 0, 0, 0}, {"Save Position File", 0x80, 0, 0}, {"Exit", 0, 0, 0},
        {nullptr, 0, 0, 0},
        {"View", 0x40, 0, 0}, {"Normal", 0x0C, Normal, 0}, {"Flat Shaded", 0x08, FlatShaded, 0},
        {"Wireframe", 0x88, Wireframe, 0}, {"High Quality", 0x08, High, 0}, {"Medium Quality", 0x0C, Medium, 0},
        {"Low Quality", 0x08, Low, 0}, {"Poor Quality", 0x08, Poor, 0}, {nullptr, 0, 0, 0},
        {"Animate", 0x40, 0, 0}, {"Enable", 0x02, 0, 0}, {nullptr, 0, 0, 0},
        {"Pose", 0x40, 0, 0}, {"Undo", 0x01, 0, FL_CTRL + 'z'}, {"Redo", 0x81, 0, FL_CTRL + FL_SHIFT + 'z'},
        {"Redo", 0x11, 0, FL_CTRL + 'y'}, {"Reset Pose", 0, 0, 0}, {"Reset Camera", 0x80, 0, 0},
        {"Mirror Pose", 0x80, 0, FL_CTRL + 'm'}, {"Save Pose to Library...", 0, 0, 0}, {"Pose Library...", 0, 0, 0},
        {nullptr, 0, 0, 0},
        {"Export", 0x40, 0, 0},
        {"Export glTF Scene...", 0, reinterpret_cast<long>(findOutputFormat("--gltf")), 0},
        {"Export PNG Picture...", 0, reinterpret_cast<long>(findOutputFormat("--png")), 0},
        {nullptr, 0, 0, 0},
        {"Render", 0x40, 0, 0}, {"Render View", 0, 0, 0}, {nullptr, 0, 0, 0},
        {"Keys", 0x40, 0, 0}, {"Set Key", 0, 0, 'i'}, {"Delete Key", 0x01, 0, FL_ALT + 'i'},
        {"Move Key...", 0x81, 0, 0},
        {"Smooth Interpolation", 0x09, static_cast<long>(Interpolation::Smooth), 0},
        {"Linear Interpolation", 0x09, static_cast<long>(Interpolation::Linear), 0},
        {"Step Interpolation", 0x89, static_cast<long>(Interpolation::Step), 0},
        {"Camera Keyed", 0x02, 0, 0}, {"Auto Key", 0x02, 0, 'n'}, {"Ghosts", 0x82, 0, 0},
        {"Previous Key", 0x01, 0, ','}, {"Next Key", 0x01, 0, '.'}, {"First Key", 0x01, 0, 0},
        {"Last Key", 0x81, 0, 0}, {"Play", 0x01, 0, FL_ALT + 'a'}, {"Stop", 0x81, 0, FL_ALT + 'a'},
        {"Show Timeline", 0x82, 0, 0}, {"Open Animation...", 0, 0, 0}, {"Save Animation...", 0x01, 0, 0},
        {nullptr, 0, 0, 0}, {nullptr, 0, 0, 0}};
    for (int i = 0; i < 57; ++i) {
        const Fl_Menu_Item& item = windows.menuTable[i];
        if (expected[i].label)
            EXPECT_STREQ(item.label(), expected[i].label) << i;
        else
            EXPECT_EQ(item.label(), nullptr) << i;
        EXPECT_EQ(item.flags, expected[i].flags) << i;
        if (!expected[i].label) continue;
        EXPECT_EQ(item.labelsize(), 14) << i;
        EXPECT_EQ(item.labeltype(), FL_NORMAL_LABEL) << i;
        EXPECT_EQ(item.labelfont(), 0) << i;
        EXPECT_EQ(item.labelcolor(), 0u) << i;
        EXPECT_EQ(item.shortcut(), expected[i].shortcut) << i;
        EXPECT_EQ(reinterpret_cast<long>(item.user_data()), expected[i].data) << i;
        EXPECT_EQ(item.callback() != nullptr, (expected[i].flags & 0x40) == 0) << i;
    }
    ASSERT_EQ(windows.menuTable.size(), 57u);
    EXPECT_EQ(windows.animateEnableItem, &windows.menuTable[17]);
    // The two Redo items run the same command.
    EXPECT_EQ(windows.menuTable[21].callback(), windows.menuTable[22].callback());
    // The menu bar shows the six titles in this order.
    std::vector<std::string> titles;
    for (const Fl_Menu_Item* item = windows.menuBar->menu(); item->label(); item = item->next())
        titles.push_back(item->label());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "View", "Animate", "Pose", "Export", "Render", "Keys"}));
    EXPECT_EQ(windows.undoItem, &windows.menuTable[20]);
    EXPECT_EQ(windows.redoItems[0], &windows.menuTable[21]);
    EXPECT_EQ(windows.redoItems[1], &windows.menuTable[22]);
}

TEST(Windows, ViewCommandsSetTheModeOrQualityAndRedrawTheView) {
    ArmatonWindows& windows = showApplication();
    const struct { int item; int mode; int quality; } cases[] = {
        {9, FlatShaded, Medium}, {10, Wireframe, Medium}, {8, Normal, Medium},
        {11, Normal, High},      {13, Normal, Low},       {14, Normal, Poor},
        {12, Normal, Medium},    {12, Normal, Medium}};
    for (const auto& c : cases) {
        Fl::flush();
        windows.view->clear_damage();
        windows.menuTable[c.item].do_callback(windows.menuBar);
        EXPECT_EQ(windows.view->drawState().drawMode, c.mode) << windows.menuTable[c.item].label();
        EXPECT_EQ(windows.view->drawState().quality, c.quality) << windows.menuTable[c.item].label();
        EXPECT_NE(windows.view->damage(), 0) << windows.menuTable[c.item].label();
    }
}

// The menu's items belong to the windows object: the marks the user moves
// in one stay there, a new windows object starts with the template's, and
// reset() brings them back.
TEST(Windows, EachWindowsObjectHasItsOwnMenuItemsAndAResetRestoresTheirMarks) {
    ArmatonWindows& windows = showApplication();
    ArmatonApplication& app = ArmatonApplication::instance();
    // As the toolkit handles a pick: the radio mark moves, the toggle flips, then the command runs.
    windows.menuBar->picked(&windows.menuTable[10]);  // Wireframe
    windows.menuBar->picked(&windows.menuTable[14]);  // Poor Quality
    windows.menuBar->picked(&windows.menuTable[17]);  // Animate > Enable
    EXPECT_TRUE(windows.menuTable[10].value() && windows.menuTable[14].value() && windows.menuTable[17].value());
    EXPECT_FALSE(windows.menuTable[8].value() || windows.menuTable[12].value());
    EXPECT_EQ(windows.view->drawState().drawMode, Wireframe);
    EXPECT_EQ(windows.view->drawState().quality, Poor);
    EXPECT_TRUE(app.animationEnabled);
    {
        ArmatonWindows second;  // a second session's windows
        ASSERT_EQ(second.menuTable.size(), menuTemplate.size());
        EXPECT_EQ(second.menuBar->menu(), second.menuTable.data());
        for (std::size_t i = 0; i < menuTemplate.size(); ++i)
            EXPECT_EQ(second.menuTable[i].flags, menuTemplate[i].flags) << i;
        EXPECT_EQ(second.animateEnableItem, &second.menuTable[17]);
        EXPECT_EQ(second.undoItem, &second.menuTable[20]);
        second.menuBar->picked(&second.menuTable[9]);  // Flat Shaded, in the second windows only
        EXPECT_EQ(second.view->drawState().drawMode, FlatShaded);
        EXPECT_TRUE(second.menuTable[9].value());
    }
    EXPECT_TRUE(windows.menuTable[10].value());
    EXPECT_FALSE(windows.menuTable[9].value());
    EXPECT_EQ(windows.view->drawState().drawMode, Wireframe);

    app.reset();
    for (std::size_t i = 0; i < menuTemplate.size(); ++i)
        EXPECT_EQ(windows.menuTable[i].flags, menuTemplate[i].flags) << i;
    EXPECT_EQ(windows.menuBar->menu(), windows.menuTable.data());
    EXPECT_EQ(windows.view->drawState().drawMode, Normal);
    EXPECT_EQ(windows.view->drawState().quality, Medium);
    EXPECT_FALSE(app.animationEnabled);
}

TEST(Windows, CloseRequestsAndEscapeLeaveBothWindowsOpen) {
    ArmatonWindows& windows = showApplication();
    // The toolkit runs a window's callback when the window is asked to close, and its default
    // callback hides the window; staying shown proves that another one is set.
    windows.mainWindow->do_callback();
    windows.modelWindow->do_callback();
    EXPECT_TRUE(windows.mainWindow->shown());
    EXPECT_TRUE(windows.modelWindow->shown());
    // Escape reaches a window's callback through the toolkit.
    Fl::e_keysym = FL_Escape;
    Fl::e_text = const_cast<char*>("\033");
    Fl::e_length = 1;
    Fl::handle(FL_SHORTCUT, windows.mainWindow);
    Fl::handle(FL_SHORTCUT, windows.modelWindow);
    // Gives the event loop up to 0.05 seconds to act on anything the key set off before the
    // windows are looked at again.
    Fl::wait(0.05);
    EXPECT_TRUE(windows.mainWindow->shown());
    EXPECT_TRUE(windows.modelWindow->shown());
}

TEST(Windows, ExitHidesBothWindows) {
    ArmatonWindows& windows = showApplication();
    windows.menuTable[5].do_callback(windows.menuBar);
    EXPECT_FALSE(windows.mainWindow->shown());
    EXPECT_FALSE(windows.modelWindow->shown());
    EXPECT_EQ(Fl::first_window(), nullptr);
}

TEST(Windows, EnlargingTheMainWindowGrowsTheBrowserAndKeepsThePanelWidth) {
    ArmatonWindows& windows = showApplication();
    // 200 wider and 100 higher than the 395 by 326 built by init. The browser takes it all, 140 +
    // 200 = 340 and 300 + 100 = 400; the scroll keeps its width of 250 and moves to 145 + 200 =
    // 345, still ending at the window's edge.
    windows.mainWindow->resize(windows.mainWindow->x(), windows.mainWindow->y(), 595, 426);
    expectGeometry(windows.menuBar, 0, 0, 595, 25, "menu bar");
    expectGeometry(windows.controlBrowser, 0, 25, 340, 400, "browser");
    EXPECT_EQ(windows.sliderScroll->w(), 250);
    EXPECT_EQ(windows.sliderScroll->x(), 345);
    EXPECT_EQ(windows.sliderScroll->h(), 400);

    // The view fills its window and is its resizable, so it takes the new size whole.
    windows.modelWindow->resize(windows.modelWindow->x(), windows.modelWindow->y(), 400, 300);
    expectGeometry(windows.view, 0, 0, 400, 300, "model view");
}
