#ifndef MOLTNRAY_PLATFORM_DECIMAL_H_
#define MOLTNRAY_PLATFORM_DECIMAL_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A plain decimal number: digits only, at least one and at most 18 (no
// sign, no blanks), as environment variables and the system's own names
// hold them. Nothing for any other text.
inline std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_DECIMAL_H_
