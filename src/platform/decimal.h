#ifndef MOLTNRAY_PLATFORM_DECIMAL_H_
#define MOLTNRAY_PLATFORM_DECIMAL_H_

#include <cstdint>
#include <optional>
#include <string_view>

// The program's one reader of numbers written as digits, for the command
// line, the environment, templates and the system's own names (/dev/fd/N).
namespace platform {

// The value of `digits` in base 10 or 16 (either case), when there is at
// least one digit, every character is one, and the value is at most
// `most`; otherwise nothing. No sign, no blanks.
inline std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base,
                                                std::uint64_t most) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checked at every digit, so that the value never wraps.
    if (value > most) return std::nullopt;
  }
  return value;
}

// A plain decimal number of at most 18 digits, as environment variables
// and the system's own names hold them. Nothing for any other text.
inline std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  if (text.size() > 18) return std::nullopt;
  std::optional<std::uint64_t> value = ParseDigits(text, 10, 999'999'999'999'999'999u);
  if (!value) return std::nullopt;
  return static_cast<std::int64_t>(*value);
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_DECIMAL_H_
