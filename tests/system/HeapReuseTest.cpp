#include "HeapReuse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// As a command's text does: allocated, every page written, freed.
void UseBlock(std::size_t size) {
    auto* block = static_cast<volatile char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    for (std::size_t i = 0; i < size; i += static_cast<std::size_t>(getpagesize()))
        block[i] = 1;
    std::free(const_cast<char*>(block));
}
} // namespace

// The kernel counts a minor fault for each fresh page it maps: the second command of the same
// size should find its pages already there.
TEST(HeapReuse, WhatOneCommandFreesServesTheNext) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator takes no settings";
#endif
    KeepFreedMemoryForReuse();
    constexpr std::size_t size = 24 << 20;
    const long pages = static_cast<long>(size) / getpagesize();
    UseBlock(size);
    const long before = MinorFaults();
    UseBlock(size);
    EXPECT_LT(MinorFaults() - before, pages / 20);
}
