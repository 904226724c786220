#ifndef MOLTNRAY_VIEWER_SCREEN_H_
#define MOLTNRAY_VIEWER_SCREEN_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// A PC text attribute: background in the high four bits, foreground in the
// low four; a background digit of 8 or more also means blinking.
struct Attribute {
  std::uint8_t value = 0x07;  // light grey on black, the screen's default
};

inline int Foreground(Attribute attribute) { return attribute.value & 0x0F; }
inline int Background(Attribute attribute) { return (attribute.value >> 4) & 0x07; }
inline bool Blinks(Attribute attribute) { return (attribute.value & 0x80) != 0; }

// One character on the screen: its text in UTF-8, its colours and the code
// page 437 byte it came from.
struct Cell {
  std::string_view text;
  Attribute attribute;
  unsigned char byte = 0;
};

using ScreenLine = std::vector<Cell>;

// What the host shows for a bulletin: "@X" and two hexadecimal digits set
// the attribute, CR LF ends a line, other control bytes are not drawn and
// everything else is a code page 437 character.
std::vector<ScreenLine> ParseBulletin(std::string_view bytes);

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_SCREEN_H_
