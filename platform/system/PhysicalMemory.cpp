/*
 * Multiplies the page count by the page size, or gives 0 when either is unknown.
 */
#include "PhysicalMemory.h"

#include <unistd.h>

std::size_t PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0
               ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize)
               : 0;
}
