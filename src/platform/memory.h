#ifndef MOLTNRAY_PLATFORM_MEMORY_H_
#define MOLTNRAY_PLATFORM_MEMORY_H_

#include <cstddef>

namespace platform {

// Asks for large pages under a big block that will be filled soon: fewer
// page faults. Only advice; nothing happens where it is not supported.
void AdviseLargePages(void* start, std::size_t size);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_MEMORY_H_
