// What the viewer tells the user about a file command: the alert's text and
// the line on standard error, made from the command's result. The texts name
// the file and the reason, and say what became of the user's files. tell()
// shows them.
#pragma once

#include "app/FileCommands.h"

#include <string>

struct CommandReport {
    std::string alert;      // the alert box's text; empty: no alert
    std::string errorLine;  // the line for standard error, without its end; empty: none
};

// Tells the viewer's user: the line on standard error first (it names the
// failure for a log), then the alert. The alert's text is never a format,
// and shows as it is (toolkitText).
void tell(const CommandReport& report);

// `text` for a toolkit label or message box: "@" doubled, as the toolkit
// takes a single one as the start of a symbol.
std::string toolkitText(const std::string& text);

// `path` as the user chose it. A result that needs no word gives an empty report.
// A save of a file of any kind ("PNG file": an output format's fileKind).
CommandReport saveReport(const CommandResult& result, const char* fileKind, const char* path);
// A file written that could not hold everything: `what` says what it holds
// instead ("Fish Scale Factor changes ...").
CommandReport saveWarningReport(const char* fileKind, const char* path, const std::string& what);
CommandReport rayFileReport(const CommandResult& result, const char* path);
CommandReport bitmapReport(const CommandResult& result, const char* path);
CommandReport pngReport(const CommandResult& result, const char* path);
CommandReport gltfReport(const CommandResult& result, const char* path);
CommandReport positionSaveReport(const CommandResult& result, const char* path);
CommandReport positionOpenReport(const CommandResult& result, const char* path);
