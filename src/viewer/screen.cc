/*
 * Turns a bulletin's bytes into lines of cells in one pass; the current attribute is carried from
 * byte to byte and over line ends. A malformed colour code falls through and is drawn as ordinary
 * characters.
 */
#include "viewer/screen.h"

#include "viewer/cp437.h"

namespace viewer {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::vector<ScreenLine> ParseBulletin(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::vector<ScreenLine> lines(1);
  Attribute attribute;
  bool line_just_ended = false;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    char c = bytes[at];
    line_just_ended = false;
    if (c == '@' && at + 3 < bytes.size() && bytes[at + 1] == 'X') {
      int high = HexDigit(bytes[at + 2]);
      int low = HexDigit(bytes[at + 3]);
      if (high >= 0 && low >= 0) {
        // "@X1E" gives 1 << 4 | 14 = 0x1E. The skip is 3 for a code of four bytes, as the loop's
        // own ++at adds the last.
        attribute.value = static_cast<std::uint8_t>(high << 4 | low);
        at += 3;
        continue;
      }
    }
    if (c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
      lines.emplace_back();
      ++at;
      line_just_ended = true;
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(c);
    std::string_view text = Cp437ToUtf8(byte);
    // Undrawn bytes have empty text, so a lone CR or LF adds no cell and ends no line.
    if (!text.empty()) lines.back().push_back(Cell{text, attribute, byte});
  }
  // A file that ends with its line end has no line after it.
  if (line_just_ended) lines.pop_back();
  return lines;
}

}  // namespace viewer
