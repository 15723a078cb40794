// The pose library's commands: the work, the questions and the reports.
#include "app/PoseLibraryCommands.h"

#include "app/ArmatonApplication.h"
#include "app/PoseLibraryReport.h"

#include <FL/fl_ask.H>  // for: fl_choice()

namespace {

// The toolkit's question with Cancel first (Escape and closing the window
// answer it) and `yes` on the Return button; true on `yes`.
bool ask(const std::string& question, const char* yes) {
    return fl_choice("%s", "Cancel", yes, nullptr, toolkitText(question).c_str()) == 1;
}

}  // namespace

std::string PoseLibraryCommands::folder() const { return PoseLibrary::userFolder(); }

bool PoseLibraryCommands::userLibrary(PoseLibrary& library, bool forTheList) {
    const std::string where = folder();
    if (where.empty()) {
        if (!forTheList || !toldNoFolder) tell(libraryNoFolderReport());
        toldNoFolder = toldNoFolder || forTheList;
        return false;
    }
    if (forTheList) toldNoFolder = false;
    library = PoseLibrary(where);
    return true;
}

std::vector<std::string> PoseLibraryCommands::names() {
    PoseLibrary library("");
    if (!userLibrary(library, true)) return {};
    const PoseLibrary::Listing listing = library.list();

    const std::string folderError =
        listing.error ? library.folder() + "\n" + std::to_string(listing.error) : std::string();
    if (!folderError.empty() && folderError != toldFolderError) tell(libraryFolderReport(library.folder(), listing.error));
    toldFolderError = folderError;

    std::set<std::string> damage;
    std::vector<PoseLibrary::Damaged> untold;
    for (const PoseLibrary::Damaged& entry : listing.damaged) {
        const std::string key = entry.file + "\n" + entry.reason;
        damage.insert(key);
        if (!toldDamage.count(key)) untold.push_back(entry);
    }
    toldDamage = damage;  // an entry mended and damaged again is told again
    tell(libraryDamageReport(untold));

    std::vector<std::string> names;
    for (const PoseLibrary::Entry& entry : listing.poses) names.push_back(entry.name);
    return names;
}

bool PoseLibraryCommands::save(const std::string& name) {
    PoseLibrary library("");
    if (!userLibrary(library)) return false;
    if (library.contains(name) && !ask(replacePoseQuestion(name), "Replace")) return false;
    const PoseLibrary::Result result = library.save(name, ArmatonApplication::instance().currentPose());
    tell(librarySaveReport(result, name));
    return result.done();
}

bool PoseLibraryCommands::apply(const std::string& name, PosePart part) {
    PoseLibrary library("");
    if (!userLibrary(library)) return false;
    Pose saved = Pose::initial();
    const PoseLibrary::Result result = library.load(name, saved);
    tell(libraryApplyReport(result, name));
    // Told here: the list read again does not tell it a second time.
    if (result.status == PoseLibrary::Result::Status::Damaged) toldDamage.insert(result.file + "\n" + result.detail);
    if (!result.done()) return false;
    ArmatonApplication& app = ArmatonApplication::instance();
    app.changePose(withPart(app.currentPose(), saved, part));  // one step to undo, when it changed the pose
    return true;
}

bool PoseLibraryCommands::remove(const std::string& name) {
    PoseLibrary library("");
    if (!userLibrary(library)) return false;
    if (!ask(deletePoseQuestion(name), "Delete")) return false;
    const PoseLibrary::Result result = library.remove(name);
    tell(libraryDeleteReport(result, name));
    return result.done();
}

void PoseLibraryCommands::forgetTold() {
    toldDamage.clear();
    toldFolderError.clear();
    toldNoFolder = false;
}
