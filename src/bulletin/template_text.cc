#include "bulletin/template_text.h"

#include <array>

namespace bulletin {

namespace {

// The characters of bytes 0x7F to 0xFF, sixteen a row from 0x80; below
// 0x7F the bytes are ASCII.
// clang-format off
constexpr std::array<char32_t, 129> kUpperHalf = {
    U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

// The character at `at` and its length in bytes; length 0 when the bytes
// there are not UTF-8 (overlong forms and surrogates included).
char32_t DecodeUtf8(std::string_view text, std::size_t at, std::size_t* length) {
  *length = 0;
  unsigned char lead = static_cast<unsigned char>(text[at]);
  std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (size == 0 || lead > 0xF4 || at + size > text.size()) return 0;
  char32_t code = size == 1 ? lead : lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *length = size;
  return code;
}

}  // namespace

Cp437Line Cp437FromUtf8Line(std::string_view line) {
  Cp437Line out;
  int column = 1;
  for (std::size_t at = 0; at < line.size(); ++column) {
    std::size_t length = 0;
    char32_t code = DecodeUtf8(line, at, &length);
    if (length == 0) {
      return {{}, column, "the file began as UTF-8, but this is not UTF-8"};
    }
    if (code < 0x80) {
      out.bytes += static_cast<char>(code);
    } else {
      std::size_t index = 0;
      while (index < kUpperHalf.size() && kUpperHalf[index] != code) ++index;
      if (index == kUpperHalf.size()) {
        return {{},
                column,
                "'" + std::string(line.substr(at, length)) + "' is no character of code page 437"};
      }
      out.bytes += static_cast<char>(0x7F + index);
    }
    at += length;
  }
  return out;
}

}  // namespace bulletin
