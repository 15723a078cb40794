// The "Pose Library" window: the list of saved poses and its buttons.
#include "app/PoseLibraryWindow.h"

#include "app/CommandReport.h"  // for: toolkitText()
#include "app/PoseNameDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>

#include <algorithm>  // for: find()
#include <iterator>   // for: size()

namespace {

// The layout, in pixels: the list fills the top; under it the row that
// applies (the whole pose; the part chosen), then the row that saves,
// deletes and closes, and the line saying where the library lives.
namespace Layout {
// The sizes depend on each other. Both button rows fill the width exactly: 10+80+10+130+10+90+10
// and 10+160+10+70+10+70+10 are each 340. Downwards, the list ends at 190, the rows at 225 and
// 260, and the folder line at 285 of 290.
constexpr int Width = 340, Height = 290;
constexpr int Margin = 10;
constexpr int ListHeight = 180;
constexpr int ApplyRowY = 200, FileRowY = 235, RowHeight = 25;
constexpr int ApplyWidth = 80, ChoiceWidth = 130, ApplyPartWidth = 90;
constexpr int SaveWidth = 160, DeleteWidth = 70, CloseWidth = 70;
constexpr int FolderY = 265, FolderHeight = 20;
constexpr int TextSize = 14, FolderTextSize = 10;
}  // namespace Layout

// Makes a plain toolkit callback out of a method, one function per method named. The cast is
// unchecked and window() gives the nearest enclosing window, so the widget must sit in a
// PoseLibraryWindow with no other window between.
template <void (PoseLibraryWindow::*command)()>
void fromWindow(Fl_Widget* widget, void*) {
    (static_cast<PoseLibraryWindow*>(widget->window())->*command)();
}

// Written out because saveCurrentPose returns bool and so does not fit the template's void method.
void saveFromWindow(Fl_Widget* widget, void*) { static_cast<PoseLibraryWindow*>(widget->window())->saveCurrentPose(); }

// Hiding keeps the list and its selection, which open() reads to select the same pose again.
void closeFromWindow(Fl_Widget* widget, void*) { widget->window()->hide(); }

// The new button joins the group being built, here the window until its end() call, which then
// owns it. The toolkit keeps the label's pointer without copying, so pass literals.
Fl_Button* button(int x, int y, int w, const char* label, Fl_Callback* callback) {
    Fl_Button* made = new Fl_Button(x, y, w, Layout::RowHeight, label);
    made->labelsize(Layout::TextSize);
    made->callback(callback);
    return made;
}

}  // namespace

PoseLibraryWindow::PoseLibraryWindow() : Fl_Window(Layout::Width, Layout::Height, "Pose Library") {
    using namespace Layout;
    list = new Fl_Hold_Browser(Margin, Margin, Width - 2 * Margin, ListHeight);
    list->textsize(TextSize);
    list->format_char(0);  // a name is shown as it is, whatever it starts with
    list->when(FL_WHEN_CHANGED);
    list->callback(fromWindow<&PoseLibraryWindow::selectionChanged>);

    int x = Margin;
    applyButton = button(x, ApplyRowY, ApplyWidth, "Apply", fromWindow<&PoseLibraryWindow::applySelected>);
    x += ApplyWidth + Margin;
    partChoice = new Fl_Choice(x, ApplyRowY, ChoiceWidth, RowHeight);
    partChoice->textsize(TextSize);
    // The menu index must equal the index in ChoosableParts, since chosenPart() looks it up there.
    // A "/" in a part's name would make a submenu and shift the indexes.
    for (PosePart part : ChoosableParts) partChoice->add(posePartName(part));
    partChoice->value(0);
    x += ChoiceWidth + Margin;
    applyPartButton = button(x, ApplyRowY, ApplyPartWidth, "Apply Part", fromWindow<&PoseLibraryWindow::applySelectedPart>);

    x = Margin;
    saveButton = button(x, FileRowY, SaveWidth, "Save Current Pose...", saveFromWindow);
    x += SaveWidth + Margin;
    deleteButton = button(x, FileRowY, DeleteWidth, "Delete", fromWindow<&PoseLibraryWindow::deleteSelected>);
    x += DeleteWidth + Margin;
    closeButton = button(x, FileRowY, CloseWidth, "Close", closeFromWindow);

    folderBox = new Fl_Box(Margin, FolderY, Width - 2 * Margin, FolderHeight);
    folderBox->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    folderBox->labelsize(FolderTextSize);
    end();
    // Nothing is listed yet, so this greys out the buttons that need a pose.
    selectionChanged();
}

int PoseLibraryWindow::handle(int event) {
    const int used = Fl_Window::handle(event);
    // The window's own widgets come first. visible_r() also checks the target's parents, so a menu
    // bar in a hidden window gets no shortcuts.
    if (used || event != FL_SHORTCUT || !shortcutTarget || !shortcutTarget->visible_r()) return used;
    return shortcutTarget->handle(FL_SHORTCUT);
}

void PoseLibraryWindow::open() {
    show();
    // The selected name is taken as a copy before refresh() empties the list it comes from.
    refresh(selectedName());
}

void PoseLibraryWindow::refresh(const std::string& name) {
    const std::string folder = commands.folder();
    folderText = toolkitText(folder.empty() ? "No folder: neither XDG_DATA_HOME nor HOME is set"
                                            : "Kept in " + folder);
    // The label points into folderText, which is why that is a member and not a local.
    folderBox->label(folderText.c_str());
    folderBox->redraw_label();

    // listed and the browser must hold the same names in the same order, because selectedName()
    // turns a browser line into an index of listed.
    listed = commands.names();
    list->clear();
    for (const std::string& entry : listed) list->add(entry.c_str());
    const auto found = std::find(listed.begin(), listed.end(), name);
    if (!name.empty() && found != listed.end()) {
        const int line = static_cast<int>(found - listed.begin()) + 1;
        list->value(line);
        list->middleline(line);
    }
    // Setting the value from code does not run the list's callback, so the buttons are updated by
    // hand, also when nothing was found to select.
    selectionChanged();
}

std::string PoseLibraryWindow::selectedName() const {
    const int line = list->value();  // 0: none
    return line >= 1 && line <= static_cast<int>(listed.size()) ? listed[static_cast<size_t>(line - 1)]
                                                                 : std::string();
}

PosePart PoseLibraryWindow::chosenPart() const {
    // The choice's value is -1 when no item is set; the first part then stands in.
    const int index = partChoice->value();
    return index >= 0 && index < static_cast<int>(std::size(ChoosableParts)) ? ChoosableParts[index]
                                                                            : ChoosableParts[0];
}

void PoseLibraryWindow::applySelected() {
    const std::string name = selectedName();
    if (!name.empty() && !commands.apply(name, PosePart::Whole)) refresh(name);  // gone or damaged since listed
}

void PoseLibraryWindow::applySelectedPart() {
    const std::string name = selectedName();
    if (!name.empty() && !commands.apply(name, chosenPart())) refresh(name);
}

void PoseLibraryWindow::deleteSelected() {
    const std::string name = selectedName();
    if (name.empty()) return;
    // The result is not needed: refresh() finds out from the folder whether the pose is still
    // there, and so covers a cancelled question and a failed removal too.
    commands.remove(name);
    refresh(name);  // without it once deleted; with it still selected when not
}

bool PoseLibraryWindow::saveCurrentPose() {
    PoseNameDialog dialog;
    std::string name;
    if (!dialog.ask(name)) return false;
    const bool saved = commands.save(name);
    // The Pose menu can save while this window is hidden. No listing is needed then, as open()
    // reads the library again.
    if (saved && shown()) refresh(name);
    return saved;
}

void PoseLibraryWindow::selectionChanged() {
    const bool selected = !selectedName().empty();
    // Save and Close are left out because they work without a selection.
    for (Fl_Button* needsPose : {applyButton, applyPartButton, deleteButton}) {
        if (selected)
            needsPose->activate();
        else
            needsPose->deactivate();
    }
}

void PoseLibraryWindow::reset() {
    hide();
    list->clear();
    // Cleared together with the browser, to keep the two in step.
    listed.clear();
    partChoice->value(0);
    folderBox->label(nullptr);
    // Without this, damage told earlier would stay untold at the next listing.
    commands.forgetTold();
    selectionChanged();
}
