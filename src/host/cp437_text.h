#ifndef MOLTNRAY_HOST_CP437_TEXT_H_
#define MOLTNRAY_HOST_CP437_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The character of a code page 437 byte from 0x20 up (0x7F is the house
// sign); 0 for the bytes below, which are the host's controls.
char32_t Cp437Character(unsigned char byte);

// One UTF-8 character: its code and its length in bytes.
struct Utf8Character {
  char32_t code;
  std::size_t length;
};

// The character at the start of `text` (not empty), or nothing when its
// bytes are no UTF-8 (overlong forms and surrogates included).
std::optional<Utf8Character> DecodeUtf8(std::string_view text);

// The code page 437 byte of a character, or nothing when it has none.
std::optional<unsigned char> Cp437Byte(char32_t code);

// A text as users.dat would hold it, in code page 437.
struct Cp437Text {
  std::string bytes;
  // The first character that code page 437 lacks, in UTF-8; empty when
  // there is none. `bytes` is then empty.
  std::string missing;
};

// A text typed in a shell or an editor arrives in UTF-8, while the host's
// files hold code page 437 (é is C3 A9 in one, 82 in the other). A text
// that is valid UTF-8 with characters beyond ASCII is converted; any other
// (plain ASCII, or bytes that are no UTF-8, such as a name already in code
// page 437) is kept as it is.
Cp437Text Cp437FromUtf8(std::string_view text);

}  // namespace host

#endif  // MOLTNRAY_HOST_CP437_TEXT_H_
