#include "bulletin/template_text.h"

#include <optional>

#include "host/cp437_text.h"

namespace bulletin {

Cp437Line Cp437FromUtf8Line(std::string_view line) {
  Cp437Line out;
  int column = 1;
  for (std::size_t at = 0; at < line.size(); ++column) {
    std::optional<host::Utf8Character> character = host::DecodeUtf8(line.substr(at));
    if (!character) {
      return {{}, column, "the file began as UTF-8, but this is not UTF-8"};
    }
    std::optional<unsigned char> byte = host::Cp437Byte(character->code);
    if (!byte) {
      return {{},
              column,
              "'" + std::string(line.substr(at, character->length)) +
                  "' is no character of code page 437"};
    }
    out.bytes += static_cast<char>(*byte);
    at += character->length;
  }
  return out;
}

}  // namespace bulletin
