// Test support: this process's threads, counted from /proc.
#include "support/Threads.h"

#include <dirent.h>  // for: opendir(), readdir()

int processThreadCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* e = readdir(dir))
            if (e->d_name[0] != '.') ++n;
        closedir(dir);
    }
    return n;
}
