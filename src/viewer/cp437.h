#ifndef MOLTNRAY_VIEWER_CP437_H_
#define MOLTNRAY_VIEWER_CP437_H_

#include <string_view>

namespace viewer {

// The UTF-8 text of a code page 437 byte from 0x20 to 0xFF (0x7F is the
// house sign). Bytes below 0x20 are the host's controls and have none.
std::string_view Cp437ToUtf8(unsigned char byte);

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_CP437_H_
