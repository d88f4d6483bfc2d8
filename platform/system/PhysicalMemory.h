#pragma once
#include <cstddef>

// The machine's physical memory in bytes, as the kernel counts it.
std::size_t PhysicalMemory();
