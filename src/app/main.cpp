// Program entry: builds the control table, runs the application with the
// bear-and-fish model and returns the event loop's result as the exit status.
// Command-line arguments are not read.
#include "app/ArmatonApplication.h"
#include "app/InstalledData.h"
#include "app/TuneAllocator.h"
#include "draw/Textures.h"
#include "model/Controls.h"
#include "view/BearFishModel.h"

int main() {
    tuneAllocator();  // before anything allocates
    setTextureFolders(installedTextureFolders());  // our own images, for a folder without any

    ControlSpec controls[ControlCount];
    fillControlTable(controls);

    ArmatonApplication::instance().init(createBearFishModel, controls, ControlCount);
    int result = ArmatonApplication::instance().run();
    ArmatonApplication::destroyInstance();
    return result;
}
