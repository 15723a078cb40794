// The viewer's command line and its usage text.
#include "app/ViewerArguments.h"

// Arguments must match exactly and the scan stops at the first match, so "--version --help"
// answers Version, while "-h" or "--help=all" is ignored and the viewer starts.
ViewerRequest readViewerArguments(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--help") return ViewerRequest::Help;
        if (argument == "--version") return ViewerRequest::Version;
    }
    return ViewerRequest::Run;
}

std::string viewerUsage() {
    // The adjacent literals are joined into one string with nothing added between them, so each
    // line of the text needs its own \n.
    return "usage: armaton\n"
           "       armaton --help | --version\n"
           "\n"
           "Shows a textured bear and fish that you pose with 51 named controls and\n"
           "orbit with the mouse, in two windows: \"TRN204 Armaton (VI04)\" (menus,\n"
           "controls, sliders) and \"Model\" (the view). Its menus save the scene as a\n"
           "ray file, a glTF scene or a BMP or PNG picture, and save and open poses;\n"
           "a save asks before it replaces a file. File > Exit ends it.\n"
           "\n"
           "Textures bear.bmp and fish.bmp are read from the working directory, or\n"
           "else from the images installed with the program. It needs an X display;\n"
           "without one, run it under Xvfb: xvfb-run -a armaton\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "Any other argument is ignored. See armaton(1); armaton-export(1) writes\n"
           "the same files from the command line.\n";
}

// The std::string comes first because two plain literals can't be joined with +.
std::string viewerVersion() { return std::string("armaton ") + ARMATON_VERSION + "\n"; }
