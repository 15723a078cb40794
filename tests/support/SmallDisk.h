// Test support: a small tmpfs mounted on a folder for the life of the
// object, to make saves fail for want of space or on a read-only disk.
// Mounting needs privilege (CI runs as root): check mounted() and skip when
// it is false.
#pragma once

#include <string>

class SmallDisk {
public:
    SmallDisk(const std::string& folder, int kilobytes);  // the folder must exist
    ~SmallDisk();                                         // unmounts it
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return isMounted; }
    bool remountReadOnly();

private:
    std::string folder;
    bool isMounted = false;
};

// Writes to `path` until the disk holding it is full.
void fillDisk(const std::string& path);
