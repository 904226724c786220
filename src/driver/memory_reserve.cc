#include "driver/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace driver {

namespace {

// Room for a few exceptions in flight and what the stop message needs.
constexpr std::size_t kReserveSize = 64 * 1024;

void* reserve = nullptr;

void OnAllocationFailure() {
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool KeepMemoryForTheStop() {
  if (reserve == nullptr) reserve = std::malloc(kReserveSize);
  if (reserve == nullptr) return false;
  std::set_new_handler(OnAllocationFailure);
  return true;
}

void GiveBackMemoryForTheStop() {
  std::set_new_handler(nullptr);
  std::free(reserve);
  reserve = nullptr;
}

}  // namespace driver
