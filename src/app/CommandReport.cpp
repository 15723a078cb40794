// The viewer's words for the file commands' failures.
#include "app/CommandReport.h"

#include "model/Controls.h"  // for: ControlCount

#include <FL/fl_ask.H>  // for: fl_alert()
#include <cstdio>

namespace {

// Starts with a space because saveReport() appends it straight after the full stop that ends the
// reason.
const char* const NothingReplaced = " Nothing was written, and a file that was there is unchanged.";

// Gives a clause with no capital and no full stop, since positionOpenReport() sets it after a
// colon in both texts and the alert goes on with ". What was read is applied".
std::string stopText(const PositionRead& read) {
    // The camera is tested first: with cameraNumbers at 4 the text says "only 4 of the camera's 7
    // numbers", and neither the read's end nor its control count is looked at.
    if (read.cameraNumbers < 7)
        return "only " + std::to_string(read.cameraNumbers) +
               " of the camera's 7 numbers could be read, so no control was changed";
    const std::string where = read.end == PositionRead::End::IndexOutOfRange
                                  ? "a control number that is not below " + std::to_string(ControlCount)
                                  : "text that is not a number";
    return "it stopped at " + where + ", after the camera and " + std::to_string(read.controlsApplied) +
           " of the " + std::to_string(ControlCount) + " controls";
}

}  // namespace

void tell(const CommandReport& report) {
    if (!report.errorLine.empty()) {
        std::fprintf(stderr, "%s\n", report.errorLine.c_str());
        // Flushed here so that the line is out before fl_alert() holds the program until the user
        // closes the box.
        std::fflush(stderr);
    }
    // The doubling of "@" is done here and nowhere earlier, so reports must carry the plain text:
    // a path already doubled would show two signs.
    if (!report.alert.empty()) fl_alert("%s", toolkitText(report.alert).c_str());
}

std::string toolkitText(const std::string& text) {
    std::string doubled;
    for (char c : text) {
        // Each "@" is doubled by itself: "a@b" becomes "a@@b", and "@@" becomes four. Bytes of
        // UTF-8 letters beyond ASCII never equal "@", so such names pass unchanged.
        if (c == '@') doubled += '@';
        doubled += c;
    }
    return doubled;
}

// `fileKind` and `path` must not be null, as both are joined into strings. For a written file both
// texts stay empty and tell() does nothing.
CommandReport saveReport(const CommandResult& result, const char* fileKind, const char* path) {
    CommandReport report;
    if (result.written()) return report;
    const std::string name = std::string(fileKind) + " " + path;
    report.errorLine = "Error: couldn't write " + name;
    // reason() follows the name directly, so it has to bring its own separator.
    report.alert = "Couldn't write " + name + result.reason() + "." + NothingReplaced;
    return report;
}

// Sets only the alert, so tell() prints no error line for these failures. The path is not used.
CommandReport rayFileReport(const CommandResult& result, const char*) {
    CommandReport report;
    if (result.status == CommandResult::Status::NotCreated) report.alert = "Error opening file.";
    if (result.status == CommandResult::Status::NotWritten) report.alert = "Error writing file.";
    return report;
}

CommandReport bitmapReport(const CommandResult& result, const char* path) {
    return saveReport(result, "bitmap file", path);
}

// Takes no result, so the caller must know that the file was written. `what` has to read on after
// "but" and come without a full stop, which the alert adds.
CommandReport saveWarningReport(const char* fileKind, const char* path, const std::string& what) {
    CommandReport report;
    report.errorLine = std::string("Warning: ") + fileKind + " " + path + ": " + what;
    report.alert = std::string("The ") + fileKind + " " + path + " was written, but " + what + ".";
    return report;
}

CommandReport pngReport(const CommandResult& result, const char* path) {
    return saveReport(result, "PNG file", path);
}

CommandReport gltfReport(const CommandResult& result, const char* path) {
    return saveReport(result, "glTF file", path);
}

CommandReport positionSaveReport(const CommandResult& result, const char* path) {
    return saveReport(result, "position file", path);
}

CommandReport positionOpenReport(const CommandResult& result, const char* path) {
    CommandReport report;
    const std::string name = std::string("position file ") + path;
    switch (result.status) {
    case CommandResult::Status::NotOpened:
        report.errorLine = "Error: couldn't read " + name;
        report.alert = "Couldn't read " + name + result.reason() + ". Nothing was changed.";
        break;
    case CommandResult::Status::NotAPosition:
        report.errorLine = "Error: couldn't read " + name + ": not one number could be read";
        report.alert = "Couldn't read " + name + ": not one number could be read, so it is not a "
                       "position file. Nothing was changed.";
        break;
    // The one case here where the pose has changed, hence "Warning" and no "Nothing was changed".
    case CommandResult::Status::ReadPartly:
        report.errorLine = "Warning: " + name + " was read only in part: " + stopText(result.read);
        report.alert = "The " + name + " was read only in part: " + stopText(result.read) +
                       ". What was read is applied; the rest of the file was not used.";
        break;
    default: break;
    }
    return report;
}
