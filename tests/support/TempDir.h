// Test support: a fresh scratch folder, removed with its contents at the end
// of the test, and small file helpers.
#pragma once

#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

std::string readFileText(const std::string& path);       // whole file; empty if unreadable
bool writeFileText(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);
long long fileSize(const std::string& path);              // -1 if missing
std::vector<std::string> listFolder(const std::string& path);  // names, sorted, without . and ..
