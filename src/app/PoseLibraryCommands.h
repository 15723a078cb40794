// The pose library's commands in the viewer, without their window: save the
// current pose under a name (asking before it replaces a pose of that name),
// apply a saved pose whole or to one part of the figure (one step to undo;
// the camera stays where it is), delete a saved pose (asking first), and
// list the names, with the entries that cannot be read told once and
// skipped. The library is the user's (PoseLibrary::userFolder(), looked up
// for each command). The questions are the toolkit's (fl_choice); failures
// are told with an alert and a line on standard error (PoseLibraryReport.h).
#pragma once

#include "app/CommandReport.h"  // for: toolkitText()
#include "app/PoseLibrary.h"
#include "model/PoseParts.h"

#include <set>
#include <string>
#include <vector>

class PoseLibraryCommands {
public:
    // The saved poses' names, sorted. An entry that cannot be read is
    // skipped, and told when it was not told before while it stayed as it
    // is; a folder that cannot be read is told the same way.
    std::vector<std::string> names();

    // Saves the current pose (the sliders and the camera) as `name`. When a
    // pose of that name is saved, asks "Replace the pose "NAME" in the pose
    // library?" first: Cancel (Escape, closing the question) saves nothing.
    // True when the pose was saved.
    bool save(const std::string& name);

    // Reads the saved pose `name` and applies the controls of `part` of it
    // to the current pose (PosePart::Whole: every control) as one step to
    // undo; the camera stays. True when it was read and applied (the pose
    // may have been that pose already: no step then).
    bool apply(const std::string& name, PosePart part);

    // Asks "Delete the pose "NAME" from the pose library?" and deletes it on
    // Delete. True when the pose was deleted.
    bool remove(const std::string& name);

    // The library's folder now; empty when the user's home is not known.
    std::string folder() const;

    // As at start: what was told is told again.
    void forgetTold();

private:
    // False when there is no folder: told on each command, and once for the list.
    bool userLibrary(PoseLibrary& library, bool forTheList = false);

    std::set<std::string> toldDamage;  // "file\nreason" of the entries told, while they stay damaged
    std::string toldFolderError;       // "folder\nerrno" of the folder error told last
    bool toldNoFolder = false;         // by the list
};
