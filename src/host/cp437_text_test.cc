#include "host/cp437_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Cp437FromUtf8, ConvertsUtf8AndKeepsEveryOtherText) {
  const struct {
    const char* text;
    const char* bytes;
    const char* missing;
  } cases[] = {
      {"Sysop", "Sysop", ""},
      {"", "", ""},
      // é, É, ü, ñ, ß, the first and last of the upper half, the house sign.
      {"Ren\xC3\xA9", "Ren\x82", ""},
      {"\xC3\x89mile", "\x90mile", ""},
      {"M\xC3\xBCller Pe\xC3\xB1"
       "a",
       "M\x81ller Pe\xA4"
       "a",
       ""},
      {"Stra\xC3\x9F"
       "e",
       "Stra\xE1"
       "e",
       ""},
      {"\xC3\x87\xC2\xA0", "\x80\xFF", ""},
      {"\xE2\x8C\x82", "\x7F", ""},
      {"\xE2\x95\xAC\xCE\xA9", "\xCE\xEA", ""},  // a box-drawing cross and omega
      // Characters that code page 437 lacks: the first one is named.
      {"ZO\xC3\x8B", "", "\xC3\x8B"},  // Ë; ë is there
      {"Zo\xC3\xAB", "Zo\x89", ""},
      {"Zo\xC3\xAB\xC5\x81\xC3\x8B", "", "\xC5\x81"},
      {"\xC5\x81ukasz", "", "\xC5\x81"},              // Ł
      {"A\xF0\x9F\x98\x80", "", "\xF0\x9F\x98\x80"},  // an emoji
      // Not UTF-8: taken as code page 437 already.
      {"Ren\x82", "Ren\x82", ""},
      {"\xC3", "\xC3", ""},                          // cut short
      {"\xC3\xA9\x82", "\xC3\xA9\x82", ""},          // UTF-8, then a lone byte
      {"A\xE2\x95PB", "A\xE2\x95PB", ""},            // a lead byte, then a letter
      {"\xC0\xA9", "\xC0\xA9", ""},                  // overlong
      {"\xED\xA0\x80", "\xED\xA0\x80", ""},          // a surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", ""},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    Cp437Text converted = Cp437FromUtf8(c.text);
    EXPECT_EQ(converted.bytes, c.bytes) << c.text;
    EXPECT_EQ(converted.missing, c.missing) << c.text;
  }
}

TEST(Cp437Character, EachByteHasItsOwnCharacterAndReadsBackAsThatByte) {
  const struct {
    unsigned char byte;
    char32_t character;
  } cases[] = {
      {0x00, 0},      {0x1F, 0},      {0x20, U' '},   {0x41, U'A'},   {0x7E, U'~'},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0x90, 0x00C9}, {0xA9, 0x2310},
      {0xB7, 0x2556}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437Character(c.byte), c.character) << int{c.byte};
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t code = Cp437Character(static_cast<unsigned char>(byte));
    std::string utf8;
    if (code < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (code >> 12)),
              static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
              static_cast<char>(0x80 | (code & 0x3F))};
    }
    EXPECT_EQ(Cp437FromUtf8(utf8).bytes, std::string(1, static_cast<char>(byte))) << byte;
  }
}

}  // namespace
}  // namespace host
