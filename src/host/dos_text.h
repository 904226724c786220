#ifndef MOLTNRAY_HOST_DOS_TEXT_H_
#define MOLTNRAY_HOST_DOS_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// The host's texts are 8-bit and hold at most 255 characters.
inline constexpr std::size_t kMaxTextLength = 255;

inline std::string CutText(std::string_view text) {
  return std::string(text.substr(0, kMaxTextLength));
}

inline std::string JoinText(std::string_view first, std::string_view second) {
  std::string joined(first);
  joined += second;
  return CutText(joined);
}

// A length-prefixed string: one length byte n, then n characters.
inline std::string LengthPrefixed(const unsigned char* field) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

}  // namespace host

#endif  // MOLTNRAY_HOST_DOS_TEXT_H_
