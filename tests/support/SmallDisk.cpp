// Test support: small disks that fill up or turn read-only.
#include "support/SmallDisk.h"

#include <cstdio>
#include <sys/mount.h>  // for: mount(), umount2()

SmallDisk::SmallDisk(const std::string& folder_, int kilobytes) : folder(folder_) {
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    // A refused mount only leaves the flag false; the folder then stays on its ordinary disk.
    isMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH lets the unmount succeed even while files there are still open.
    if (isMounted) umount2(folder.c_str(), MNT_DETACH);
}

bool SmallDisk::remountReadOnly() {
    return isMounted && mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void fillDisk(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    const std::string block(4096, 'x');
    // Stops at 100000 blocks, about 410 MB, if nothing fails sooner. Flushing each block makes a
    // full disk show up at once instead of staying hidden in the stdio buffer.
    for (int i = 0; i < 100000; ++i)
        if (std::fwrite(block.data(), 1, block.size(), file) != block.size() || std::fflush(file) != 0) break;
    std::fclose(file);
}
