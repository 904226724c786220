#include "viewer/ansi_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "viewer/cp437.h"

namespace viewer {

namespace {

constexpr std::size_t kSauceSize = 128;
constexpr std::size_t kSniffBytes = 4096;
constexpr int kDefaultColumns = 80;
// The most lines the screen holds. Moves and line ends, a few bytes each,
// would otherwise make a screen of millions of lines out of a small file.
// It is above the 65,546 lines of the largest bulletin of the built-in
// template (5 header lines, 65,535 rows, 6 footer lines), so its export
// reads back whole; at 24 bytes a character, a full screen takes 192 MB.
constexpr int kMostLines = 100000;
// A screen wider than 80 columns (a SAUCE record may say up to 65,535) has
// as many fewer lines, so that it holds no more characters.
constexpr int kMostCharacters = kMostLines * kDefaultColumns;
constexpr char kEscape = 0x1B;
constexpr char kEndOfFile = 0x1A;

// ANSI's colour numbers in the PC's order: red is 1 in ANSI, 4 on the PC.
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The size test has to come first: the subtraction is unsigned and would wrap on a shorter file.
bool HasSauce(std::string_view bytes) {
  return bytes.size() >= kSauceSize &&
         bytes.substr(bytes.size() - kSauceSize, 5) == std::string_view("SAUCE");
}

// The width a SAUCE record of character data gives, or the screen's.
int ColumnsOf(std::string_view bytes) {
  if (!HasSauce(bytes)) return kDefaultColumns;
  std::string_view sauce = bytes.substr(bytes.size() - kSauceSize);
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(sauce[at]); };
  bool character_data = byte(94) == 1;
  // The width is stored low byte first, so 0x50 0x00 is 80. A width of 0 falls back to the
  // default.
  int width = byte(96) | byte(97) << 8;
  return character_data && width > 0 ? width : kDefaultColumns;
}

int LinesOf(int columns) { return std::min(kMostLines, kMostCharacters / columns); }

// The pen: what SGR has set.
struct Pen {
  int foreground = 7;  // PC colour numbers
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// Reverse swaps only the three-bit colours; bold stays with the foreground and blink with the
// background. Bold yellow (6) on red (4), reversed, gives 0x08 | 4 | 6 << 4 = 0x6C.
Attribute AttributeOf(const Pen& pen) {
  int foreground = pen.reverse ? pen.background : pen.foreground;
  int background = pen.reverse ? pen.foreground : pen.background;
  int value = (pen.bold ? 0x08 : 0) | foreground | background << 4 | (pen.blink ? 0x80 : 0);
  return Attribute{static_cast<std::uint8_t>(value)};
}

void SelectGraphicRendition(Pen& pen, const std::vector<int>& parameters) {
  // An empty list means a reset. Codes apply from left to right, so a 0 undoes those before it in
  // the same sequence, and unknown codes change nothing.
  std::vector<int> codes = parameters.empty() ? std::vector<int>{0} : parameters;
  for (int code : codes) {
    if (code == 0) {
      pen = Pen{};
    } else if (code == 1) {
      pen.bold = true;
    } else if (code == 5 || code == 6) {
      pen.blink = true;
    } else if (code == 7) {
      pen.reverse = true;
    } else if (code == 22) {
      pen.bold = false;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code == 27) {
      pen.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = kPcColour[code - 30];
    } else if (code == 39) {
      pen.foreground = 7;
    } else if (code >= 40 && code <= 47) {
      pen.background = kPcColour[code - 40];
    } else if (code == 49) {
      pen.background = 0;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = kPcColour[code - 90];
      // Brightness has no state of its own but shares bold, so a later 22 dims this colour too.
      pen.bold = true;
    } else if (code >= 100 && code <= 107) {
      // A bright background is the blink bit on a PC screen.
      pen.background = kPcColour[code - 100];
      pen.blink = true;
    }
  }
}

struct Canvas {
  std::vector<ScreenLine> lines;
  // The cursor's row is at most `rows`, the line after the last: a line end
  // on the last line leaves it there, as the text's last line end makes no
  // line; anything drawn, moved or cleared after it goes past the last line.
  int row = 0;
  int column = 0;
  int columns = kDefaultColumns;
  int rows = kMostLines;
  Pen pen;
  bool line_just_ended = false;
  // The text went past the last line; nothing more is drawn.
  bool past_last_line = false;

  ScreenLine& Line(int at) {
    if (static_cast<std::size_t>(at) >= lines.size())
      lines.resize(static_cast<std::size_t>(at) + 1);
    // Growing the vector can move its lines, so a reference from here must not be kept across a
    // later call.
    return lines[static_cast<std::size_t>(at)];
  }

  void Reach() {
    if (row < rows) Line(row);
  }

  void EndLine() {
    if (row >= rows) {
      past_last_line = true;
      return;
    }
    ++row;
    column = 0;
    Reach();
    line_just_ended = true;
  }

  void Put(unsigned char byte) {
    // The cursor waits at the right edge until the next character.
    if (column >= columns) {
      ++row;
      column = 0;
    }
    if (row >= rows) {
      past_last_line = true;
      return;
    }
    ScreenLine& line = Line(row);
    const Cell blank{Cp437ToUtf8(' '), Attribute{}, ' '};
    if (line.size() <= static_cast<std::size_t>(column)) {
      line.resize(static_cast<std::size_t>(column) + 1, blank);
    }
    line[static_cast<std::size_t>(column)] = Cell{Cp437ToUtf8(byte), AttributeOf(pen), byte};
    ++column;
  }

  void Erase(int how) {
    if (row >= rows) return;
    if (how == 2) {
      lines.clear();
      row = column = 0;  // as ANSI.SYS does: home after clearing
    } else if (how == 0) {
      if (static_cast<std::size_t>(row) < lines.size()) {
        lines.resize(static_cast<std::size_t>(row) + 1);
        ScreenLine& line = lines.back();
        if (line.size() > static_cast<std::size_t>(column)) {
          line.resize(static_cast<std::size_t>(column));
        }
      }
    } else if (how == 1) {
      const Cell blank{Cp437ToUtf8(' '), Attribute{}, ' '};
      for (int at = 0; at < row && static_cast<std::size_t>(at) < lines.size(); ++at) {
        lines[static_cast<std::size_t>(at)].clear();
      }
      ScreenLine& line = Line(row);
      for (std::size_t at = 0; at < line.size() && at <= static_cast<std::size_t>(column); ++at) {
        line[at] = blank;
      }
    }
  }
};

// A control sequence from its parameters to its final byte; returns the
// position after it.
std::size_t ControlSequence(Canvas& canvas, std::string_view text, std::size_t at) {
  std::vector<int> parameters;
  int value = -1;
  bool private_marker = false;
  for (; at < text.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      parameters.push_back(value < 0 ? 0 : value);
      value = -1;
    } else if (c >= 0x3C && c <= 0x3F) {
      private_marker = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      private_marker = true;  // an intermediate byte: no sequence of ours
    } else {
      break;
    }
  }
  if (at >= text.size()) return at;
  if (value >= 0 || !parameters.empty()) parameters.push_back(value < 0 ? 0 : value);
  const char final = text[at];
  if (private_marker) return at + 1;
  // A count of 0 or none moves by one.
  const int count = parameters.empty() || parameters[0] == 0 ? 1 : parameters[0];
  const bool from_past_last_line = canvas.row >= canvas.rows;
  switch (final) {
    case 'm':
      SelectGraphicRendition(canvas.pen, parameters);
      return at + 1;
    case 'A':
      canvas.row = std::max(0, canvas.row - count);
      break;
    case 'B':
      canvas.row = std::min(canvas.rows - 1, canvas.row + count);
      break;
    case 'C':
      canvas.column = std::min(canvas.columns - 1, canvas.column + count);
      break;
    case 'D':
      canvas.column = std::max(0, std::min(canvas.column, canvas.columns) - count);
      break;
    case 'H':
    case 'f': {
      int row = parameters.size() > 0 && parameters[0] > 0 ? parameters[0] : 1;
      int column = parameters.size() > 1 && parameters[1] > 0 ? parameters[1] : 1;
      canvas.row = std::min(row, canvas.rows) - 1;
      canvas.column = std::min(column, canvas.columns) - 1;
      break;
    }
    case 'J':
      canvas.Erase(parameters.empty() ? 0 : parameters[0]);
      break;
    default:
      return at + 1;  // skipped
  }
  canvas.line_just_ended = false;
  canvas.Reach();
  if (from_past_last_line) canvas.past_last_line = true;
  return at + 1;
}

}  // namespace

bool IsAnsiArt(std::string_view bytes) {
  return HasSauce(bytes) ||
         bytes.substr(0, kSniffBytes).find(std::string_view("\x1b[", 2)) != std::string_view::npos;
}

Screen ParseAnsiArt(std::string_view bytes) {
  Canvas canvas;
  canvas.columns = ColumnsOf(bytes);
  canvas.rows = LinesOf(canvas.columns);
  std::string_view text = bytes;
  if (HasSauce(text)) text.remove_suffix(kSauceSize);
  text = text.substr(0, text.find(kEndOfFile));
  if (text.empty()) return Screen{};
  canvas.Reach();
  for (std::size_t at = 0; at < text.size() && !canvas.past_last_line;) {
    const char c = text[at];
    if (c == kEscape) {
      if (at + 1 < text.size() && text[at + 1] == '[') {
        at = ControlSequence(canvas, text, at + 2);
      } else {
        at += 2;  // an escape of another kind and its byte
      }
      continue;
    }
    ++at;
    if (c == '\r') {
      canvas.column = 0;
      continue;
    }
    if (c == '\n') {
      canvas.EndLine();
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (Cp437ToUtf8(byte).empty()) continue;  // the host's controls are not drawn
    canvas.Put(byte);
    canvas.line_just_ended = false;
  }
  if (canvas.past_last_line) return Screen{std::move(canvas.lines), canvas.rows};
  // A file that ends with its line end has no line after it.
  if (canvas.line_just_ended && !canvas.lines.empty() && canvas.lines.back().empty() &&
      static_cast<std::size_t>(canvas.row) + 1 == canvas.lines.size()) {
    canvas.lines.pop_back();
  }
  return Screen{std::move(canvas.lines)};
}

Screen ParseScreen(std::string_view bytes) {
  return IsAnsiArt(bytes) ? ParseAnsiArt(bytes) : Screen{ParseBulletin(bytes)};
}

}  // namespace viewer
