#ifndef MOLTNRAY_FUZZ_FUZZ_CHECK_H_
#define MOLTNRAY_FUZZ_FUZZ_CHECK_H_

#include <cstdlib>

// A property that must hold for every input: a failure is a finding.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

#endif  // MOLTNRAY_FUZZ_FUZZ_CHECK_H_
