// Allocator settings: by default glibc serves every block over 128 KiB (such
// as a 196 KiB texture buffer) from a mapping of its own and unmaps it when
// freed, and hands free memory at the top of its heap back to the kernel. Each
// new block is then fresh memory whose every page costs a page fault on first
// touch: hundreds of faults a frame, and a frame time that varies from process
// to process. A fixed mmap threshold above our largest buffers (a 4096 x 4096
// picture is 48 MiB) and a large trim threshold keep freed blocks in the heap
// for the next allocation.
#include "app/TuneAllocator.h"

#include <malloc.h>

bool tuneAllocator() {
    const bool mmapSet = mallopt(M_MMAP_THRESHOLD, static_cast<int>(AllocatorMmapThreshold)) == 1;
    const bool trimSet = mallopt(M_TRIM_THRESHOLD, static_cast<int>(AllocatorTrimThreshold)) == 1;
    return mmapSet && trimSet;
}
