/*
 * Turns the operand texts for a list's row count and ranking into values, giving a fallback
 * instead of an error for text it cannot read.
 */
#include "driver/run_options.h"

namespace driver {

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value;
}

}  // namespace

std::uint16_t ParseTableSize(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  // Nothing, or only spaces, a sign or "$", has no digits.
  if (at == text.size()) return 0;

  // A decimal value must fit a signed 32-bit integer, a hexadecimal one 32 bits.
  const std::int64_t limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
  std::int64_t value = 0;
  for (; at < text.size(); ++at) {
    int digit = DigitValue(text[at], base);
    // Spaces are skipped only in front: "12 " gives 0.
    if (digit < 0) return 0;
    value = value * base + digit;
    // Checked at each digit, so the next multiplication cannot overflow 64 bits.
    if (value > limit) return 0;
  }
  if (negative) value = -value;
  // "65537" gives 1 and "-1" gives 65535.
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
}

host::RankMode ParseMode(std::string_view text) {
  if (text == "U" || text == "u") return host::RankMode::kUploads;
  if (text == "C" || text == "c") return host::RankMode::kCalls;
  if (text == "M" || text == "m") return host::RankMode::kMessages;
  // Whole texts are compared, so "UC" lands here too.
  return host::RankMode::kDownloads;
}

}  // namespace driver
