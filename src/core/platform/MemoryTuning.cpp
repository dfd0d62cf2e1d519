#include "platform/MemoryTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vek {

void tuneMemoryForTransfers()
{
#if defined(__GLIBC__)
    // Setting either value fixes both thresholds (the allocator stops adjusting them itself), so
    // both are set.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

} // namespace vek
