#ifndef MOLTNRAY_HOST_CP437_TEXT_H_
#define MOLTNRAY_HOST_CP437_TEXT_H_

#include <string>
#include <string_view>

namespace host {

// The character of a code page 437 byte from 0x20 up (0x7F is the house
// sign); 0 for the bytes below, which are the host's controls.
char32_t Cp437Character(unsigned char byte);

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
