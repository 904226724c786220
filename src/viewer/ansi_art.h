#ifndef MOLTNRAY_VIEWER_ANSI_ART_H_
#define MOLTNRAY_VIEWER_ANSI_ART_H_

#include <string>
#include <string_view>
#include <vector>

#include "viewer/screen.h"

namespace viewer {

// The lines as an ANSI art file (.ANS), for hosts that show those rather
// than @X codes: each cell's code page 437 byte, CR LF after every line, and
// an SGR sequence wherever the colours change (a bright foreground as bold,
// a blinking background as blink, as ANSI art editors write them). A SAUCE
// record follows that tells viewers the size: 80 columns, the number of
// lines, character data of the ANSi type. `date` is its date, CCYYMMDD.
std::string RenderAnsiArt(const std::vector<ScreenLine>& lines, std::string_view date);

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_ANSI_ART_H_
