// Test support: scratch folders and small file helpers.
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

// Gives a test its own scratch folder, which lives as long as the object, and offers file helpers
// that work on any path. The folder goes under TMPDIR, or under /tmp when that is unset or empty.
// If it cannot be made, the stored path is empty and the destructor removes nothing.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/armaton-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs the string's own writable
    // buffer.
    char* made = mkdtemp(pattern.data());
    dir = made ? made : "";
}

TempDir::~TempDir() {
    if (!dir.empty()) {
        std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }
}

std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeFileText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

long long fileSize(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, just as an empty one does.
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}
