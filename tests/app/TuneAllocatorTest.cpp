// tuneAllocator: a freed texture-sized block comes back without fresh pages.
#include "app/TuneAllocator.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define ARMATON_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ARMATON_OWN_ALLOCATOR 1
#endif
#endif

namespace {

// Under AddressSanitizer the sanitizer's allocator replaces the C library's:
// it refuses mallopt and holds freed blocks back on purpose.
#ifdef ARMATON_OWN_ALLOCATOR
#define SKIP_WITHOUT_C_LIBRARY_ALLOCATOR() GTEST_SKIP() << "the sanitizer's allocator replaces the C library's"
#else
#define SKIP_WITHOUT_C_LIBRARY_ALLOCATOR() (void)0
#endif

constexpr size_t TextureBytes = 256 * 256 * 3;     // one 256 x 256 texture image, 196 KiB
constexpr size_t PictureBytes = 4096 * 4096 * 3;   // a 4096 x 4096 picture, 48 MiB

// Keeps the compiler from dropping the writes to a block about to be freed.
void keepWrites(void* p) { asm volatile("" : : "r"(p) : "memory"); }

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Allocates, fills and frees a block of `bytes` once to warm up, then
// `rounds` more times; returns the minor page faults of the later rounds.
long faultsOfReallocation(size_t bytes, int rounds) {
    void* first = std::malloc(bytes);
    std::memset(first, 1, bytes);
    keepWrites(first);
    std::free(first);
    const long before = minorFaults();
    for (int i = 0; i < rounds; ++i) {
        unsigned char* block = static_cast<unsigned char*>(std::malloc(bytes));
        std::memset(block, i, bytes);
        keepWrites(block);
        std::free(block);
    }
    return minorFaults() - before;
}

TEST(TuneAllocator, EverySettingTakesEffect) {
    SKIP_WITHOUT_C_LIBRARY_ALLOCATOR();
    EXPECT_TRUE(tuneAllocator());
}

TEST(TuneAllocator, AFreedTextureBlockIsReusedWithoutNewPageFaults) {
    SKIP_WITHOUT_C_LIBRARY_ALLOCATOR();
    ASSERT_TRUE(tuneAllocator());
    EXPECT_EQ(faultsOfReallocation(TextureBytes, 20), 0);
}

// Untuned, a block this size is always a fresh mapping of its own (glibc
// raises its threshold for such blocks only up to 32 MiB), faulting on every
// page each time.
TEST(TuneAllocator, AFreedPictureBlockIsReusedWithoutNewPageFaults) {
    SKIP_WITHOUT_C_LIBRARY_ALLOCATOR();
    ASSERT_TRUE(tuneAllocator());
    EXPECT_EQ(faultsOfReallocation(PictureBytes, 3), 0);
}

}  // namespace
