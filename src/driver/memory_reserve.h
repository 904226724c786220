#ifndef MOLTNRAY_DRIVER_MEMORY_RESERVE_H_
#define MOLTNRAY_DRIVER_MEMORY_RESERVE_H_

namespace driver {

// Memory kept back from the start of the run for its stop. Throwing the
// stop takes a little memory of its own, which an exhausted heap would not
// give (the C++ run-time library would end the program with SIGABRT); the
// first allocation that fails gives the reserve back and fails, so that the
// stop that follows has room. False when not even the reserve can be had:
// the run must then stop without throwing.
bool KeepMemoryForTheStop();

// The end of the run: the reserve is freed and allocation failures are
// plain again.
void GiveBackMemoryForTheStop();

// Both, for the span of one run.
struct MemoryForTheStop {
  bool kept = KeepMemoryForTheStop();
  MemoryForTheStop() = default;
  MemoryForTheStop(const MemoryForTheStop&) = delete;
  MemoryForTheStop& operator=(const MemoryForTheStop&) = delete;
  ~MemoryForTheStop() { GiveBackMemoryForTheStop(); }
};

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_MEMORY_RESERVE_H_
