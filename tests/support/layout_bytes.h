#ifndef MOLTNRAY_TESTS_SUPPORT_LAYOUT_BYTES_H_
#define MOLTNRAY_TESTS_SUPPORT_LAYOUT_BYTES_H_

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

// For layout tests that write the host's records byte by byte, with the
// offsets as numbers in the test: the reader's and the board writer's own
// offsets would let a wrong one pass.

// `values` from byte `offset` on.
inline void PutBytes(std::vector<unsigned char>& bytes, std::size_t offset,
                     std::initializer_list<unsigned char> values) {
  std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A length byte at `offset`, the characters after it.
inline void PutLengthPrefixed(std::vector<unsigned char>& bytes, std::size_t offset,
                              const std::string& text) {
  bytes[offset] = static_cast<unsigned char>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

#endif  // MOLTNRAY_TESTS_SUPPORT_LAYOUT_BYTES_H_
