#ifndef MOLTNRAY_VIEWER_ANSI_SCREEN_H_
#define MOLTNRAY_VIEWER_ANSI_SCREEN_H_

#include <string_view>
#include <vector>

#include "viewer/screen.h"

namespace viewer {

// Whether a file is ANSI art rather than an @X bulletin: it ends in a
// SAUCE record, or its first 4 KiB hold an escape sequence (ESC [).
bool IsAnsiArt(std::string_view bytes);

// What an ANSI art file draws on an 80-column screen (or as many as its
// SAUCE record gives): its code page 437 characters in the colours of its
// SGR sequences (colours, bold, blink, reverse), placed by CR, LF and the
// cursor moves CUU, CUD, CUF, CUB and CUP, and ED, which clears the screen.
// Other sequences are skipped; the text ends at the DOS end-of-file byte
// (0x1A) before the SAUCE record.
std::vector<ScreenLine> ParseAnsiArt(std::string_view bytes);

// The screen of a file of either kind.
std::vector<ScreenLine> ParseScreen(std::string_view bytes);

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_ANSI_SCREEN_H_
