#include "viewer/ansi_art.h"

#include <algorithm>
#include <cstdint>

namespace viewer {

namespace {

// The PC's colour numbers in ANSI's order: blue is 1 on the PC, 4 in ANSI.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kColumns = 80;
constexpr char kEndOfFile = 0x1A;  // ends the text for DOS viewers; SAUCE follows

// Every change sets all of the attribute from the reset, so a viewer that
// starts anywhere in the file draws the same colours.
std::string SelectGraphicRendition(Attribute attribute) {
  std::string code = "\x1b[0";
  if (Foreground(attribute) >= 8) code += ";1";
  if (Blinks(attribute)) code += ";5";
  code += ";3" + std::to_string(kAnsiColour[Foreground(attribute) & 7]);
  code += ";4" + std::to_string(kAnsiColour[Background(attribute)]);
  code += 'm';
  return code;
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width, char pad) {
  std::string_view kept = text.substr(0, width);
  out += kept;
  out.append(width - kept.size(), pad);
}

void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The 128-byte SAUCE record (version 00) of a text of `file_size` bytes.
std::string SauceRecord(std::size_t file_size, std::size_t line_count, std::string_view date) {
  std::string record = "SAUCE00";
  AppendPadded(record, "", 35, ' ');  // title
  AppendPadded(record, "", 20, ' ');  // author
  AppendPadded(record, "", 20, ' ');  // group
  AppendPadded(record, date, 8, ' ');
  AppendLittleEndian(record, static_cast<std::uint32_t>(file_size), 4);
  record += '\x01';  // data type: character
  record += '\x01';  // file type: ANSi
  AppendLittleEndian(record, kColumns, 2);
  // Two bytes hold the lines: a longer export says the most they can, not
  // its count's low bits (65,546 lines would read as 10).
  AppendLittleEndian(record, static_cast<std::uint32_t>(std::min<std::size_t>(line_count, 0xFFFF)),
                     2);
  AppendLittleEndian(record, 0, 4);  // TInfo3 and TInfo4: unused
  record += '\0';                    // no comment block
  record += '\0';                    // flags: blink, not iCE colours
  AppendPadded(record, "IBM VGA", 22, '\0');
  return record;
}

}  // namespace

std::string RenderAnsiArt(const std::vector<ScreenLine>& lines, std::string_view date) {
  std::string text;
  Attribute current;  // a viewer starts in light grey on black
  for (const ScreenLine& line : lines) {
    for (const Cell& cell : line) {
      if (cell.attribute.value != current.value) {
        text += SelectGraphicRendition(cell.attribute);
        current = cell.attribute;
      }
      text += static_cast<char>(cell.byte);
    }
    text += "\r\n";
  }
  // A file shown with cat leaves the terminal in its own colours.
  if (current.value != Attribute{}.value) text += "\x1b[0m";
  std::size_t size = text.size();
  text += kEndOfFile;
  text += SauceRecord(size, lines.size(), date);
  return text;
}

}  // namespace viewer
