#include "platform/memory.h"

namespace platform {

// Large pages need a privilege that a bulletin job does not have.
void AdviseLargePages(void*, std::size_t) {}

}  // namespace platform
