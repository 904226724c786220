/*
 * Passes the large-page advice on to madvise, for just the whole pages of the block.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/memory.h"

namespace platform {

void AdviseLargePages(void* start, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // madvise works on whole pages inside the block.
  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, start 5000 and size 10000 give 8192 to 12288, one page.
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + page - 1) / page * page;
  std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + size) / page * page;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

}  // namespace platform
