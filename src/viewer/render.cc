/*
 * Turns screen lines into plain text, terminal text with SGR colours, or an HTML page. All three
 * walk the lines in order and end each with a line feed. The two coloured forms write a new
 * sequence or span only where the attribute changes, and start afresh on each line, so no colour
 * carries over a line end.
 */
#include "viewer/render.h"

#include <cstdio>

namespace viewer {

namespace {

// The PC's colour numbers in ANSI's order: blue is 1 on the PC, 4 in ANSI.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette.
constexpr const char* kPalette[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// The leading 0 clears a blink left from the cell before. Bright foregrounds use the 90s instead
// of bold: 0x9E, blinking yellow on blue, gives "0;93;44;5".
std::string AnsiAttribute(Attribute attribute) {
  int foreground = Foreground(attribute);
  std::string code = "\x1b[0;";
  code += std::to_string((foreground >= 8 ? 90 : 30) + kAnsiColour[foreground & 7]);
  code += ';';
  code += std::to_string(40 + kAnsiColour[Background(attribute)]);
  if (Blinks(attribute)) code += ";5";
  code += 'm';
  return code;
}

// Works on single bytes; those of a multi-byte UTF-8 character match no case and pass unchanged.
std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The names must match the style rules in RenderHtml. The longest, "f15 b7 k", fits the buffer
// with its final zero.
std::string HtmlClasses(Attribute attribute) {
  char classes[16];
  std::snprintf(classes, sizeof classes, "f%d b%d%s", Foreground(attribute), Background(attribute),
                Blinks(attribute) ? " k" : "");
  return classes;
}

}  // namespace

std::string RenderPlain(const std::vector<ScreenLine>& lines) {
  std::string text;
  for (const ScreenLine& line : lines) {
    for (const Cell& cell : line) text += cell.text;
    text += '\n';
  }
  return text;
}

std::string RenderAnsi(const std::vector<ScreenLine>& lines) {
  std::string text;
  for (const ScreenLine& line : lines) {
    // Makes the first cell write its colours even when they equal a default Attribute; an empty
    // line gets no sequence.
    bool started = false;
    Attribute current;
    for (const Cell& cell : line) {
      if (!started || cell.attribute.value != current.value) {
        text += AnsiAttribute(cell.attribute);
        current = cell.attribute;
        started = true;
      }
      text += cell.text;
    }
    // Resetting before the line feed keeps a background from spilling over the rest of the row.
    if (started) text += "\x1b[0m";
    text += '\n';
  }
  return text;
}

std::string RenderHtml(const std::vector<ScreenLine>& lines, std::string_view title) {
  std::string page =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + HtmlEscaped(title) +
      "</title>\n<style>\n"
      "body { margin: 0; padding: 16px; background: #000000; }\n"
      "pre { margin: 0; font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace;"
      " font-size: 16px; line-height: 20px; color: #aaaaaa; }\n"
      "pre span { display: inline-block; height: 20px; vertical-align: top; }\n"
      ".k { animation: blink 1s step-end infinite; }\n"
      "@keyframes blink { 50% { color: transparent; } }\n";
  char rule[64];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(rule, sizeof rule, ".f%d { color: %s; }\n", i, kPalette[i]);
    page += rule;
  }
  // Only eight backgrounds, because the attribute's top bit is blink.
  for (int i = 0; i < 8; ++i) {
    std::snprintf(rule, sizeof rule, ".b%d { background: %s; }\n", i, kPalette[i]);
    page += rule;
  }
  page += "</style>\n</head>\n<body>\n<pre>";
  for (const ScreenLine& line : lines) {
    std::size_t at = 0;
    while (at < line.size()) {
      std::size_t end = at;
      std::string run;
      // The first cell always matches itself, so each run holds at least one cell and the outer
      // loop moves on.
      while (end < line.size() && line[end].attribute.value == line[at].attribute.value) {
        run += HtmlEscaped(line[end].text);
        ++end;
      }
      page += "<span class=\"" + HtmlClasses(line[at].attribute) + "\">" + run + "</span>";
      at = end;
    }
    // Inside pre the line feed itself breaks the line, so an empty line keeps its row without a
    // span.
    page += '\n';
  }
  page += "</pre>\n</body>\n</html>\n";
  return page;
}

}  // namespace viewer
