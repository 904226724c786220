#include "driver/memory_reserve.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace driver {

namespace {

// Room for a few exceptions in flight and what the stop message needs.
constexpr std::size_t kReserveSize = 64 * 1024;

// Taken by an exchange: two threads whose allocations fail at once must
// not both free it.
std::atomic<void*> reserve{nullptr};

void OnAllocationFailure() {
  std::free(reserve.exchange(nullptr));
  throw std::bad_alloc();
}

}  // namespace

bool KeepMemoryForTheStop() {
  if (reserve.load() == nullptr) reserve.store(std::malloc(kReserveSize));
  if (reserve.load() == nullptr) return false;
  std::set_new_handler(OnAllocationFailure);
  return true;
}

void GiveBackMemoryForTheStop() {
  std::set_new_handler(nullptr);
  std::free(reserve.exchange(nullptr));
}

}  // namespace driver
