// Program entry: answers --help and --version (before anything opens the
// display; every other argument is ignored), builds the control table, runs
// the application with the bear-and-fish model and returns the event loop's
// result as the exit status.
#include "app/ArmatonApplication.h"
#include "app/InstalledData.h"
#include "app/TuneAllocator.h"
#include "app/ViewerArguments.h"
#include "draw/Textures.h"
#include "model/Controls.h"
#include "view/BearFishModel.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    tuneAllocator();  // before anything allocates
    switch (readViewerArguments(std::vector<std::string>(argv + 1, argv + argc))) {
    case ViewerRequest::Help: std::cout << viewerUsage(); return 0;
    case ViewerRequest::Version: std::cout << viewerVersion(); return 0;
    case ViewerRequest::Run: break;
    }
    setTextureFolders(installedTextureFolders());  // our own images, for a folder without any

    ControlSpec controls[ControlCount];
    fillControlTable(controls);

    ArmatonApplication::instance().init(createBearFishModel, controls, ControlCount);
    int result = ArmatonApplication::instance().run();
    ArmatonApplication::destroyInstance();
    return result;
}
