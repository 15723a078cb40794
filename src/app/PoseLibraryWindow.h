// PoseLibraryWindow: the "Pose Library" window, which lists the saved poses
// of the user's pose library by name and applies, applies to a part or
// deletes the one selected; "Save Current Pose..." saves the pose shown
// under a name typed into PoseNameDialog. The buttons that need a pose are
// greyed out while none is selected. The window stays open beside the two
// others while the user poses; shortcuts nothing in it takes (the Pose
// menu's) go on to the main window's menu bar, as in the "Model" window.
// The work is PoseLibraryCommands'; the list is read afresh whenever the
// window opens and after each save or delete.
#pragma once

#include "app/PoseLibraryCommands.h"
#include "model/PoseParts.h"

#include <FL/Fl_Window.H>

#include <string>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Choice;
class Fl_Hold_Browser;

class PoseLibraryWindow : public Fl_Window {
public:
    PoseLibraryWindow();  // builds the widgets; shows nothing

    int handle(int event) override;
    // The widget offered the shortcuts nothing here took (the main window's
    // menu bar); null: none. Not owned; it must outlive this window or be unset.
    void setShortcutTarget(Fl_Widget* target) { shortcutTarget = target; }

    // Shows the window (raises it when it is shown) with the library listed afresh.
    void open();
    // Lists the library again, selecting `name` when it is listed.
    void refresh(const std::string& name = std::string());

    std::string selectedName() const;  // empty: none selected
    PosePart chosenPart() const;       // the part the part choice shows

    // The buttons' work, on the pose selected (nothing when none is).
    void applySelected();      // "Apply": the whole pose
    void applySelectedPart();  // "Apply Part": the part chosen
    void deleteSelected();     // "Delete", after asking
    // "Save Current Pose..." and the Pose menu's "Save Pose to Library...":
    // asks for a name, saves (asking before replacing); a shown window then
    // lists the library with that pose selected. True when saved.
    bool saveCurrentPose();

    void selectionChanged();  // the list's callback: the buttons follow the selection

    // As at start: hidden, nothing listed or selected, the first part
    // chosen, and what was told about the library told again.
    void reset();

    Fl_Hold_Browser* list;  // one line per saved pose, its name as it is
    Fl_Choice* partChoice;  // Head, Arms, Body, Legs and Feet, Fish
    Fl_Button* applyButton;
    Fl_Button* applyPartButton;
    Fl_Button* saveButton;
    Fl_Button* deleteButton;
    Fl_Button* closeButton;
    Fl_Box* folderBox;  // where the library lives

private:
    PoseLibraryCommands commands;
    std::vector<std::string> listed;  // the names, in the list's order
    std::string folderText;           // folderBox's label
    Fl_Widget* shortcutTarget = nullptr;
};

// The parts the part choice offers, in its order.
constexpr PosePart ChoosableParts[] = {PosePart::Head, PosePart::Arms, PosePart::Body, PosePart::Legs,
                                       PosePart::Fish};
