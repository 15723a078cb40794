// armaton-export: writes ray files, pictures and glTF scenes of saved poses
// and of animation frames (the built-in animation's or a keyed one's)
// without interaction. Parses the command line, reads the animation file,
// checks the outputs' folders, opens the display when pictures need one,
// then hands the export to BatchExporter; a stop signal removes the file
// being written.
#include "app/BatchExporter.h"
#include "app/ExportOptions.h"
#include "app/InstalledData.h"
#include "app/StopSignals.h"
#include "app/TuneAllocator.h"
#include "draw/Textures.h"

#include <FL/x.H>  // for: fl_open_display(), XOpenDisplay()
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>  // for: isatty()
#include <vector>

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailed = 1;

// Opens the display for the toolkit, which would otherwise end the process
// with a message of its own when there is none. The connection is kept, not
// opened twice: an X server such as Xvfb resets when its last client leaves.
bool openDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    fl_open_display(display);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    tuneAllocator();  // before anything allocates
    setTextureFolders(installedTextureFolders());  // our own images, for a folder without any
    const ParsedArguments parsed = parseExportArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::cerr << "armaton-export: " << parsed.error << "\n\n" << exportUsage();
        return ExitUsage;
    }
    if (parsed.options.showHelp) {
        std::cout << exportUsage();
        return 0;
    }
    if (parsed.options.showVersion) {
        std::cout << "armaton-export " << ARMATON_VERSION << "\n";
        return 0;
    }
    ExportOptions options = parsed.options;
    const AnimationLoad animation = loadExportAnimation(options);
    if (!animation.ok) {
        std::cerr << "armaton-export: " << animation.error << "\n";
        if (animation.usageError) std::cerr << "\n" << exportUsage();
        return animation.usageError ? ExitUsage : ExitFailed;
    }
    const bool terminal = isatty(STDERR_FILENO) != 0;
    installStopSignalHandlers(terminal);

    BatchExporter exporter(std::cerr);
    // Nothing is drawn when an output cannot be written at all.
    if (!exporter.checkOutputs(options)) return ExitFailed;
    if (options.needsDisplay() && !openDisplay()) {
        std::cerr << "armaton-export: can't open the X display"
                  << " (OpenGL draws through it); without one, run: xvfb-run -a armaton-export ...\n";
        return ExitFailed;
    }
    if (!exporter.prepare(options)) return ExitFailed;
    return exporter.run(options, terminal);
}
