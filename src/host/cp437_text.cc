/*
 * Turns UTF-8 text into code page 437 with one table for both directions: Cp437Character reads it
 * by index, and Cp437Byte searches it through that function. Cp437FromUtf8 goes over the text
 * twice. The first pass decodes all of it and hands it back untouched if it is malformed or plain
 * ASCII; the second maps each character to its byte and stops at the first that has none.
 */
#include "host/cp437_text.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace host {

namespace {

// The characters of bytes 0x80 to 0xFF, sixteen a row. Bytes below 0x80
// are ASCII, with 0x7F also the house sign.
// clang-format off
constexpr char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on
constexpr char32_t kHouseSign = 0x2302;

}  // namespace

std::optional<Utf8Character> DecodeUtf8(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  // C0 and C1 could only begin overlong forms, and F5 and up only codes past U+10FFFF, so they get
  // 0, as a stray continuation byte does.
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || text.size() < length) return std::nullopt;
  // The shift leaves the lead byte's payload bits. For C3 A9 the mask is 0x1F, C3 gives 3, and the
  // loop makes (3 << 6) | 0x29 = 0xE9.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // The smallest code that needs each length, indexed by length. E0 82 A9 decodes to 0xA9, below
  // 0x800, and is refused as overlong.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8Character{code, length};
}

std::optional<unsigned char> Cp437Byte(char32_t code) {
  if (code < 0x80) return static_cast<unsigned char>(code);
  // The counter is wider than a byte: an unsigned char would wrap after 0xFF and the loop would
  // not end for an unknown character.
  for (unsigned byte = 0x7F; byte <= 0xFF; ++byte) {
    if (Cp437Character(static_cast<unsigned char>(byte)) == code) {
      return static_cast<unsigned char>(byte);
    }
  }
  return std::nullopt;
}

char32_t Cp437Character(unsigned char byte) {
  if (byte < 0x20) return 0;
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return kHouseSign;
  return kUpperHalf[byte - 0x80];
}

Cp437Text Cp437FromUtf8(std::string_view text) {
  std::vector<Utf8Character> characters;
  bool beyond_ascii = false;
  for (std::size_t at = 0; at < text.size();) {
    std::optional<Utf8Character> character = DecodeUtf8(text.substr(at));
    // One bad sequence anywhere keeps the whole text, so a name is never half converted.
    if (!character) return Cp437Text{std::string(text), {}};
    beyond_ascii = beyond_ascii || character->code >= 0x80;
    characters.push_back(*character);
    at += character->length;
  }
  if (!beyond_ascii) return Cp437Text{std::string(text), {}};

  Cp437Text converted;
  std::size_t at = 0;
  for (const Utf8Character& character : characters) {
    std::optional<unsigned char> byte = Cp437Byte(character.code);
    if (!byte) {
      // `at` counts UTF-8 bytes, so this slice is the character as typed; the bytes converted so
      // far are dropped.
      return Cp437Text{{}, std::string(text.substr(at, character.length))};
    }
    converted.bytes += static_cast<char>(*byte);
    at += character.length;
  }
  return converted;
}

}  // namespace host
