#ifndef MOLTNRAY_VIEWER_RENDER_H_
#define MOLTNRAY_VIEWER_RENDER_H_

#include <string>
#include <string_view>
#include <vector>

#include "viewer/screen.h"

namespace viewer {

// UTF-8 text, one line per screen line, no colours.
std::string RenderPlain(const std::vector<ScreenLine>& lines);

// UTF-8 text with ANSI colour escapes; blinking cells blink. Colours are
// reset at each line end and at the end.
std::string RenderAnsi(const std::vector<ScreenLine>& lines);

// One standalone HTML page (inline style, no scripts) that draws the lines
// in a monospace grid in the PC's colours.
std::string RenderHtml(const std::vector<ScreenLine>& lines, std::string_view title);

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_RENDER_H_
