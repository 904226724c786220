#ifndef MOLTNRAY_HOST_DOS_TEXT_H_
#define MOLTNRAY_HOST_DOS_TEXT_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The host's texts are 8-bit and hold at most 255 characters. Names of
// files are used whole; only the other words of a command line are cut.
inline constexpr std::size_t kMaxTextLength = 255;

inline std::string CutText(std::string_view text) {
  return std::string(text.substr(0, kMaxTextLength));
}

// A length-prefixed string at the start of `field`: one length byte n, then
// n characters. The field must hold all 256 bytes a length byte can claim.
inline std::string LengthPrefixed(std::span<const unsigned char, 256> field) {
  return std::string(reinterpret_cast<const char*>(field.data() + 1), field[0]);
}

}  // namespace host

#endif  // MOLTNRAY_HOST_DOS_TEXT_H_
