// Program entry: builds the control table, runs the application with the
// bear-and-fish model and returns the event loop's result as the exit status.
// Command-line arguments are not read.
#include "app/ArmatonApplication.h"
#include "model/BearFishModel.h"
#include "model/Controls.h"

#include <malloc.h>

int main() {
    // Keep freed blocks in the process: the textures are re-read every frame
    // and would otherwise be fresh page-faulting mappings each time.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);

    ControlSpec controls[ControlCount];
    fillControlTable(controls);

    ArmatonApplication::instance().init(createBearFishModel, controls, ControlCount);
    int result = ArmatonApplication::instance().run();
    ArmatonApplication::destroyInstance();
    return result;
}
