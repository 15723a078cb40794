// The viewer's words for the pose library.
#include "app/PoseLibraryReport.h"

#include <cstring>  // for: strerror()

namespace {

using Status = PoseLibrary::Result::Status;

// The name goes in as given, with nothing escaped, so the reports and the two questions show a
// pose in the same form.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// ": " and the system's text for the result's errno, or nothing when none is known.
std::string reason(const PoseLibrary::Result& result) {
    // Zero must be caught here, since strerror(0) still returns a text and would put a meaningless
    // cause in the message. The colon belongs to the returned part, so callers append it directly:
    // EACCES gives "FILE: Permission denied", zero gives just "FILE".
    return result.error != 0 ? std::string(": ") + std::strerror(result.error) : std::string();
}

// What is wrong with a file, after its path: "FILE: REASON".
std::string fileProblem(const std::string& file, const std::string& problem) { return file + ": " + problem; }

}  // namespace

CommandReport librarySaveReport(const PoseLibrary::Result& result, const std::string& name) {
    CommandReport report;
    switch (result.status) {
    case Status::Done: break;
    case Status::BadName:
        report.errorLine = "Error: couldn't save the pose " + quoted(name) + ": " + result.detail;
        report.alert = "Couldn't save the pose " + quoted(name) + ": " + result.detail + ". Nothing was written.";
        break;
    default:
        report.errorLine = "Error: couldn't write saved pose " + result.file + reason(result);
        // The last sentence is a promise made for PoseLibrary::save: it holds as long as a failed
        // save leaves the earlier file untouched. Change the wording if that ever changes.
        report.alert = "Couldn't save the pose " + quoted(name) + " to the pose library as " + result.file +
                       reason(result) +
                       ". Nothing was written, and a pose saved before under that name is unchanged.";
        break;
    }
    return report;
}

CommandReport libraryApplyReport(const PoseLibrary::Result& result, const std::string& name) {
    CommandReport report;
    std::string problem;
    // Each failure fills in just the middle of the sentence; both texts are then built from the
    // same problem, so the alert and the error line cannot disagree.
    switch (result.status) {
    case Status::Done: return report;
    case Status::NotFound: problem = result.file + " is not there any more"; break;
    case Status::BadName: problem = result.detail; break;
    default: problem = fileProblem(result.file, result.detail); break;
    }
    report.errorLine = "Error: couldn't apply the pose " + quoted(name) + ": " + problem;
    // "Nothing was changed" is true because PoseLibraryCommands::apply returns on a failed result
    // before it reaches changePose.
    report.alert = "Couldn't apply the pose " + quoted(name) + ": " + problem + ". Nothing was changed.";
    return report;
}

CommandReport libraryDeleteReport(const PoseLibrary::Result& result, const std::string& name) {
    CommandReport report;
    // A pose gone already is what the user asked for.
    if (result.done() || result.status == Status::NotFound) return report;
    // The system's reason is part of the second branch alone: a bad name reads "NAME": DETAIL,
    // while a failed removal reads "NAME": FILE cannot be removed: REASON.
    const std::string problem =
        result.status == Status::BadName ? result.detail : result.file + " cannot be removed" + reason(result);
    report.errorLine = "Error: couldn't delete the pose " + quoted(name) + ": " + problem;
    report.alert = "Couldn't delete the pose " + quoted(name) + ": " + problem + ". The pose is still saved.";
    return report;
}

CommandReport libraryDamageReport(const std::vector<PoseLibrary::Damaged>& damaged) {
    CommandReport report;
    // The usual case: names() asks for this report on each listing, also when there is nothing new
    // to tell.
    if (damaged.empty()) return report;
    std::string list;
    for (const PoseLibrary::Damaged& entry : damaged) {
        const std::string problem = fileProblem(entry.file, entry.reason);
        // The break goes before each line but the first, so the text has no newline at its end.
        // The alert's list instead starts each entry with a newline, because it follows the
        // heading's colon: two entries give the heading, then two lines.
        if (!report.errorLine.empty()) report.errorLine += "\n";
        report.errorLine += "Warning: skipped the saved pose " + problem;
        list += "\n" + problem;
    }
    const bool one = damaged.size() == 1;
    report.alert = (one ? std::string("A saved pose cannot be read and is not listed:")
                        : std::to_string(damaged.size()) + " saved poses cannot be read and are not listed:") +
                   list + "\n" +
                   (one ? "The file is left as it is; the other poses are listed."
                        : "The files are left as they are; the other poses are listed.");
    return report;
}

CommandReport libraryFolderReport(const std::string& folder, int error) {
    CommandReport report;
    // The error is not checked for zero here; names() builds this report just when the listing has
    // an error.
    const std::string problem = "the pose library's folder " + folder + ": " + std::strerror(error);
    report.errorLine = "Error: couldn't read " + problem;
    report.alert = "Couldn't read " + problem + ". No saved pose is listed; the folder is left as it is.";
    return report;
}

CommandReport libraryNoFolderReport() {
    CommandReport report;
    report.errorLine = "Error: the pose library has no folder: neither XDG_DATA_HOME nor HOME is set";
    // Save, apply, delete and listing share this report, hence "saved or read".
    report.alert = "The pose library has no folder: neither XDG_DATA_HOME nor HOME is set, and the user "
                   "database knows no home folder. Nothing was saved or read.";
    return report;
}

std::string replacePoseQuestion(const std::string& name) {
    // Plain text, not yet prepared for the toolkit: ask() passes it through toolkitText, so
    // escaping here would be done twice.
    return "Replace the pose " + quoted(name) + " in the pose library?";
}

std::string deletePoseQuestion(const std::string& name) {
    return "Delete the pose " + quoted(name) + " from the pose library?";
}
