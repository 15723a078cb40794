// The viewer's command line: it reads "--help" and "--version" and ignores
// every other argument (the program takes none otherwise). Answered before
// anything opens the display, so both work without one.
#pragma once

#include <string>
#include <vector>

enum class ViewerRequest {
    Run,      // start the viewer
    Help,     // print viewerUsage() and end with status 0
    Version,  // print viewerVersion() and end with status 0
};

// The first "--help" or "--version" among `arguments` (the program's name
// left out) decides; with neither, Run.
ViewerRequest readViewerArguments(const std::vector<std::string>& arguments);

std::string viewerUsage();    // the short usage text, ending with a newline
std::string viewerVersion();  // "armaton <version>\n"
