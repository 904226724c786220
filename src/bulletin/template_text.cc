/*
 * Walks template text one UTF-8 character at a time, either to rewrite a line in code page 437 or
 * to find a file's first character beyond ASCII. Columns count characters, not bytes.
 */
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
      // The bytes converted so far are dropped; only the place and the reason go back.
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

std::optional<TextPlace> Utf8WithoutMark(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) return std::nullopt;
  std::optional<TextPlace> first;
  TextPlace at{1, 1, {}};
  for (std::size_t i = 0; i < bytes.size();) {
    char c = bytes[i];
    // Line ends as the template's lines end: CR LF, LF or CR.
    if (c == '\r' || c == '\n') {
      // compare stops at the end of the text, so a CR as the last byte counts as one line end.
      i += bytes.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      ++at.line;
      at.column = 1;
      continue;
    }
    std::optional<host::Utf8Character> character = host::DecodeUtf8(bytes.substr(i));
    if (!character) return std::nullopt;
    // The scan goes on after the first find, because a bad byte further on still means there is
    // nothing to report.
    if (!first && character->length > 1) {
      first = at;
      first->character = std::string(bytes.substr(i, character->length));
    }
    i += character->length;
    ++at.column;
  }
  return first;
}

}  // namespace bulletin
