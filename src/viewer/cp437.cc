/*
 * Turns a code page 437 byte into UTF-8 through the host's character table, kept as 256 ready
 * strings.
 */
#include "viewer/cp437.h"

#include <array>
#include <string>

#include "host/cp437_text.h"

namespace viewer {

namespace {

// One to three bytes, enough for code points up to 0xFFFF: 0x2588 becomes E2 96 88.
std::string EncodeUtf8(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

}  // namespace

std::string_view Cp437ToUtf8(unsigned char byte) {
  // Encoded once from the host's own table, which matches exclusion names.
  static const std::array<std::string, 256> kTexts = [] {
    std::array<std::string, 256> texts;
    for (unsigned b = 0x20; b <= 0xFF; ++b) {
      texts[b] = EncodeUtf8(host::Cp437Character(static_cast<unsigned char>(b)));
    }
    return texts;
  }();
  // The view points into the static table, so it stays valid after the call.
  return kTexts[byte];
}

}  // namespace viewer
