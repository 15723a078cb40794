// The program's data folders, from the path of the running executable.
#include "app/InstalledData.h"

#include <climits>   // for: PATH_MAX
#include <unistd.h>  // for: readlink()

std::vector<std::string> installedTextureFolders() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string executable(path, static_cast<size_t>(length));
    const std::string folder = executable.substr(0, executable.find_last_of('/'));
    return {folder + "/../share/armaton", folder + "/share/armaton"};
}
