// tuneAllocator: sets the C library's allocator up for a program that frees
// and allocates the same large blocks again and again (the two texture images
// are read again at every bear/fish switch, several times a frame, and GL
// allocates and frees its own large blocks each frame). Called first thing in
// main().
#pragma once

// True when every setting took effect.
bool tuneAllocator();

// Largest block the tuned allocator takes from its heap rather than from a
// fresh mapping of its own, and the free space kept at the heap's top.
constexpr long AllocatorMmapThreshold = 64L * 1024 * 1024;
constexpr long AllocatorTrimThreshold = 128L * 1024 * 1024;
