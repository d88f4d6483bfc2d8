#include "HeapReuse.h"

#include <malloc.h>

namespace {
constexpr int kMiB = 1 << 20;
// Left to itself, glibc hands a large block back to the kernel as soon as it is freed: it unmaps
// it, or cuts it off the top of its heap. A script's texts and a result's blocks run to
// megabytes, so every command had the kernel map their pages again, which cost more than the
// copies into them.
constexpr int kLargestHeapBlock = 32 * kMiB; // the most glibc takes
// The free space a heap keeps at its top, ready for the next command.
constexpr int kKeptFree = 64 * kMiB;
} // namespace

// An allocator that refuses (a sanitizer's does) keeps its defaults: slower, never wrong.
// mallopt is not thread-safe; this runs at start-up, before any other thread.
void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock); // NOLINT(concurrency-mt-unsafe)
    mallopt(M_TOP_PAD, kKeptFree);                // NOLINT(concurrency-mt-unsafe)
}
