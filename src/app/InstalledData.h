// Where the program's own data lives: the texture images installed beside
// it (PREFIX/share/armaton for PREFIX/bin/armaton), or, in a build tree, the
// copies the build puts beside the programs (BUILD/share/armaton). Found from
// the running executable's own path, so it works wherever the program is
// started from and wherever it is installed.
#pragma once

#include <string>
#include <vector>

// The folders to search for bear.bmp and fish.bmp after the working
// directory, in order; empty when the executable's path cannot be read.
std::vector<std::string> installedTextureFolders();
