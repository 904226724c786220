/*
 * Copies a text byte by byte, writing 0x00 to 0x1F and 0x7F as \xNN; backslashes pass unchanged,
 * so a second pass alters nothing.
 */
#include "driver/words/shown_text.h"

#include <cstdio>

namespace driver {

std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
      continue;
    }
    char code[5];
    std::snprintf(code, sizeof code, "\\x%02X", byte);
    shown += code;
  }
  return shown;
}

}  // namespace driver
