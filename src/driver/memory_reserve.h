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

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_MEMORY_RESERVE_H_
