#ifndef MOLTNRAY_VIEWER_ANSI_SCREEN_H_
#define MOLTNRAY_VIEWER_ANSI_SCREEN_H_

#include <string_view>
#include <vector>

#include "viewer/screen.h"

namespace viewer {

// Whether a file is ANSI art rather than an @X bulletin: it ends in a
// SAUCE record, or its first 4 KiB hold an escape sequence (ESC [).
bool IsAnsiArt(std::string_view bytes);

// A file's screen: its lines, and where its text went past the last line
// the screen holds.
struct Screen {
  std::vector<ScreenLine> lines;
  // The screen's number of lines when the text went past the last of them,
  // else 0. The lines are those drawn until then; nothing after is.
  int cut_after = 0;
};

// What an ANSI art file draws on an 80-column screen (or as many as its
// SAUCE record gives): its code page 437 characters in the colours of its
// SGR sequences (colours, bold, blink, reverse), placed by CR, LF and the
// cursor moves CUU, CUD, CUF, CUB and CUP, and ED, which clears the screen.
// Other sequences are skipped; the text ends at the DOS end-of-file byte
// (0x1A) before the SAUCE record. The screen holds 100,000 lines, fewer
// when it is wider than 80 columns (no more than 8,000,000 characters in
// all); the cursor moves stop at its last line.
Screen ParseAnsiArt(std::string_view bytes);

// The screen of a file of either kind. An @X bulletin's lines are all on it.
Screen ParseScreen(std::string_view bytes);

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_ANSI_SCREEN_H_
