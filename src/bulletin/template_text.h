#ifndef MOLTNRAY_BULLETIN_TEMPLATE_TEXT_H_
#define MOLTNRAY_BULLETIN_TEMPLATE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace bulletin {

// What some editors put before a file's UTF-8 text; a template that begins
// with it is read as UTF-8.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A line of a UTF-8 template in code page 437, one byte a character.
struct Cp437Line {
  std::string bytes;
  int bad_column = 0;  // from 1: the character that is not UTF-8 or has no byte
  std::string what;
};

Cp437Line Cp437FromUtf8Line(std::string_view line);

// A place in a template: line and column from 1, the column in characters.
struct TextPlace {
  int line = 0;
  int column = 0;
  std::string character;  // its bytes
};

// Where a template without a byte-order mark first holds a character
// beyond ASCII, when every byte of it is UTF-8: such a file was almost
// surely saved as UTF-8 (code page 437 art is seldom valid UTF-8), and is
// still read as code page 437. Nothing for a file with the mark, for one
// of plain ASCII and for one that is no UTF-8.
std::optional<TextPlace> Utf8WithoutMark(std::string_view bytes);

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_TEMPLATE_TEXT_H_
