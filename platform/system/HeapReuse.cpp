#include "HeapReuse.h"

#include <malloc.h>

namespace {
constexpr int kMiB = 1 << 20;
// Blocks below this come from the heap, whose freed space is reused. A script's texts and a
// result's blocks run to megabytes, and on their own glibc maps each such block afresh until one
// of that size has been freed; the kernel then maps its pages again on every command, which
// costs more than the copy into them.
constexpr int kLargestHeapBlock = 32 * kMiB; // the most glibc takes
// The free space a heap keeps at its top, ready for the next command's texts.
constexpr int kKeptFree = 64 * kMiB;
} // namespace

// An allocator that refuses (a sanitizer's does) keeps its defaults: slower, never wrong.
void KeepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TOP_PAD, kKeptFree);
}
