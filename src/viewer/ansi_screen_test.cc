#include "viewer/ansi_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "viewer/ansi_art.h"

namespace viewer {
namespace {

// Each line's characters, without colours.
std::vector<std::string> Texts(const std::vector<ScreenLine>& lines) {
  std::vector<std::string> texts;
  for (const ScreenLine& line : lines) {
    std::string text;
    for (const Cell& cell : line) text += cell.text;
    texts.push_back(text);
  }
  return texts;
}

// The screens are the same cell for cell: character, byte and colours.
void ExpectSameScreen(const std::vector<ScreenLine>& actual,
                      const std::vector<ScreenLine>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t row = 0; row < expected.size(); ++row) {
    ASSERT_EQ(actual[row].size(), expected[row].size()) << "line " << row;
    for (std::size_t column = 0; column < expected[row].size(); ++column) {
      const Cell& a = actual[row][column];
      const Cell& e = expected[row][column];
      EXPECT_EQ(a.text, e.text) << row << ":" << column;
      EXPECT_EQ(a.byte, e.byte) << row << ":" << column;
      EXPECT_EQ(a.attribute.value, e.attribute.value) << row << ":" << column;
    }
  }
}

// A SAUCE record of character data `columns` wide, after the end-of-file byte.
std::string WithSauce(std::string text, int columns) {
  std::string record = "SAUCE00" + std::string(83, ' ');
  record += std::string(4, '\0');  // file size
  record += '\x01';                // character data
  record += '\x01';                // ANSi
  record += static_cast<char>(columns & 0xFF);
  record += static_cast<char>(columns >> 8);
  record += std::string(128 - record.size(), '\0');
  return text + '\x1a' + record;
}

TEST(AnsiScreen, TellsAnsiArtFromAnAtXBulletin) {
  const std::string far_escape = std::string(4096, 'x') + "\x1b[31m";
  const struct {
    std::string bytes;
    bool ansi;
  } cases[] = {
      {"@X07Top users\r\n", false},
      {"", false},
      {"plain text\r\n", false},
      {"\x1b[0;1;37mTop\r\n", true},
      {"text and then " + std::string("\x1b[2J"), true},
      {std::string(4094, 'x') + "\x1b[m", true},  // within the first 4 KiB
      {far_escape, false},
      {WithSauce("no escape at all", 80), true},
      {"\x1b"
       "alone, without [",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsAnsiArt(c.bytes), c.ansi) << testing::PrintToString(c.bytes.substr(0, 40));
  }
}

TEST(AnsiScreen, ColoursAndAttributesOfSgr) {
  const struct {
    const char* bytes;
    int attribute;  // of the x
  } cases[] = {
      {"x", 0x07},
      {"\x1b[31mx", 0x04},  // ANSI red is the PC's 4
      {"\x1b[34mx", 0x01},
      {"\x1b[1;31mx", 0x0C},
      {"\x1b[31;1mx", 0x0C},  // bold and colour in either order
      {"\x1b[1m\x1b[32mx", 0x0A},
      {"\x1b[0;1;37;44mx", 0x1F},
      {"\x1b[5;46;30mx", 0xB0},  // blink: the background's high bit
      {"\x1b[7mx", 0x70},        // reverse
      {"\x1b[33;41;7mx", 0x64},  // yellow on red, reversed
      {"\x1b[1;5;31m\x1b[0mx", 0x07},
      {"\x1b[1;5;31m\x1b[mx", 0x07},  // no parameter is 0
      {"\x1b[1;5;7;31m\x1b[22;25;27mx", 0x04},
      {"\x1b[35;42m\x1b[39;49mx", 0x07},
      {"\x1b[92mx", 0x0A},  // bright colours
      {"\x1b[104mx", 0x97},
  };
  for (const auto& c : cases) {
    std::vector<ScreenLine> lines = ParseAnsiArt(c.bytes).lines;
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(c.bytes);
    ASSERT_EQ(lines[0].size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(lines[0][0].attribute.value, c.attribute) << testing::PrintToString(c.bytes);
  }
}

TEST(AnsiScreen, CursorMovesLineEndsAndClearing) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\ncd", {"ab", "cd"}},
      {"abc\rX", {"Xbc"}},
      {"\r\n\r\nx", {"", "", "x"}},
      // CUP to row 2 column 5, home, CUF, CUD, CUB, CUU.
      {"\x1b[2;5HA\x1b[1;1HB\x1b[3CC\x1b[BD\x1b[2DE\x1b[AF", {"B   CF", "    ED"}},
      {"\x1b[3BX", {"", "", "", "X"}},
      {"\x1b[HA\x1b[fB\x1b[;3HC", {"B C"}},
      {"abc\x1b[10DX", {"Xbc"}},  // never left of the first column
      {"\x1b[5AX", {"X"}},        // nor above the first line
      {"\x1b[200CX", {std::string(79, ' ') + "X"}},
      // An 81st character wraps; 80 and a line end make one line.
      {std::string(81, 'x'), {std::string(80, 'x'), "x"}},
      {std::string(80, 'x') + "\r\ny", {std::string(80, 'x'), "y"}},
      // ED 2 clears the screen and homes the cursor; ED 0 from the cursor.
      {"old\r\nlines\x1b[2Jnew", {"new"}},
      {"abcdef\r\nsecond\x1b[1;3H\x1b[Jx", {"abx"}},
      // Sequences it does not know are skipped, and so are the host's
      // controls; the text ends at the end-of-file byte.
      {"a\x1b[Kb\x1b[?7hc\x1b[6nd\x1b[se\x1b[uf", {"abcdef"}},
      {"a\x01\x07"
       "b",
       {"ab"}},
      {"ab\x1a\x1b[2Jgone", {"ab"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Texts(ParseAnsiArt(c.bytes).lines), c.lines) << testing::PrintToString(c.bytes);
  }
}

// A count of 0 or none moves by one, as 1 does; a move stops at the edge of
// the screen, 80 columns wide; CUP counts from 1, and 0 is 1.
TEST(AnsiScreen, CursorMovesByTheirCountAndStopAtTheEdges) {
  const std::string edge(79, ' ');
  const std::string full(80, 'x');
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      // CUF
      {"A\x1b[0CB", {"A B"}},
      {"A\x1b[CB", {"A B"}},
      {"A\x1b[1CB", {"A B"}},
      {"A\x1b[3CB", {"A   B"}},
      {"\x1b[79CX", {edge + "X"}},
      {"\x1b[80CX", {edge + "X"}},
      {"\x1b[9999CXY", {edge + "X", "Y"}},
      // CUB, from the right edge where the cursor waits too
      {"abc\x1b[0DX", {"abX"}},
      {"abc\x1b[DX", {"abX"}},
      {"abc\x1b[1DX", {"abX"}},
      {"abc\x1b[2DX", {"aXc"}},
      {"abc\x1b[3DX", {"Xbc"}},
      {"abc\x1b[9999DX", {"Xbc"}},
      {full + "\x1b[DY", {std::string(79, 'x') + "Y"}},
      {full + "\x1b[0DY", {std::string(79, 'x') + "Y"}},
      // CUD
      {"A\x1b[0BB", {"A", " B"}},
      {"A\x1b[BB", {"A", " B"}},
      {"A\x1b[1BB", {"A", " B"}},
      {"A\x1b[2BB", {"A", "", " B"}},
      // CUU, never above the first line
      {"\r\n\r\nA\x1b[0AB", {"", " B", "A"}},
      {"\r\n\r\nA\x1b[AB", {"", " B", "A"}},
      {"\r\n\r\nA\x1b[1AB", {"", " B", "A"}},
      {"\r\n\r\nA\x1b[2AB", {" B", "", "A"}},
      {"\r\n\r\nA\x1b[9999AB", {" B", "", "A"}},
      {"\x1b[AX", {"X"}},
      // CUP: row;column, either left out or 0 is 1, a column past the right
      // edge is the last one (where the next character wraps)
      {"abc\x1b[0;0HX", {"Xbc"}},
      {"abc\x1b[HX", {"Xbc"}},
      {"\x1b[1;1HX", {"X"}},
      {"\x1b[2HX", {"", "X"}},
      {"\x1b[2;0HX", {"", "X"}},
      {"\x1b[0;3HX", {"  X"}},
      {"\x1b[3;2fX", {"", "", " X"}},
      {"\x1b[1;79HX", {std::string(78, ' ') + "X"}},
      {"\x1b[1;80HX", {edge + "X"}},
      {"\x1b[1;100HX\r\n", {edge + "X"}},
      {"\x1b[1;9999HX", {edge + "X"}},
      {"\x1b[1;100HXY", {edge + "X", "Y"}},
  };
  for (const auto& c : cases) {
    Screen screen = ParseAnsiArt(c.bytes);
    EXPECT_EQ(Texts(screen.lines), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(screen.cut_after, 0) << testing::PrintToString(c.bytes);
  }
}

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// The screen holds 100,000 lines of 80 columns, or as many fewer lines as
// a wider SAUCE width takes: moves stop at its last line, text past it is
// not drawn and the screen tells where it ends.
TEST(AnsiScreen, TheScreenEndsAtItsLastLine) {
  const std::string to_bottom = Repeated("\x1b[9999B", 11);
  const std::string full_screen = Repeated("x\r\n", 100000);
  const struct {
    const char* what;
    std::string bytes;
    std::size_t lines;
    std::string last_line;
    int cut_after;
  } cases[] = {
      {"CUD stops at the last line", to_bottom + "X\x1b[BY\x1b[9999BZ", 100000, "XYZ", 0},
      {"CUP back and CUD to it again", to_bottom + "A\x1b[5;1HB" + to_bottom + "C", 100000, "AC",
       0},
      {"a line end on the last line makes no line", full_screen, 100000, "x", 0},
      {"nor with colours, CR and controls after it", full_screen + "\x1b[1;31m\r\x01\x1b[K", 100000,
       "x", 0},
      {"a character after it", full_screen + "y", 100000, "x", 100000},
      {"an empty line after it", full_screen + "\r\n", 100000, "x", 100000},
      {"a move after it", full_screen + "\x1b[A", 100000, "x", 100000},
      {"clearing after it", full_screen + "\x1b[2J", 100000, "x", 100000},
      {"the last line's 81st character", to_bottom + std::string(81, 'y'), 100000,
       std::string(80, 'y'), 100000},
      // Each CUD of 9,999 lines and its x: 10 on lines of their own, 70 on
      // the last line from column 11, and the 81st past it.
      {"16 KB of CUD and x", Repeated("\x1b[9999Bx", 2000), 100000,
       std::string(10, ' ') + std::string(70, 'x'), 100000},
      {"160 columns: 50,000 lines", WithSauce(Repeated("\x1b[9999B", 6) + "X", 160), 50000, "X", 0},
      {"CUP stops at its last line too", WithSauce("\x1b[9999;1HX\x1b[9999;2HY", 65535), 122, "XY",
       0},
      {"65,535 columns: 122 lines", WithSauce("\x1b[9999BX\r\ny", 65535), 122, "X", 122},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen = ParseAnsiArt(c.bytes);
    ASSERT_EQ(screen.lines.size(), c.lines);
    EXPECT_EQ(Texts({screen.lines.back()})[0], c.last_line);
    EXPECT_EQ(screen.cut_after, c.cut_after);
  }
  // The lines before the last are kept as they were drawn.
  Screen cut = ParseAnsiArt(Repeated("\x1b[9999Bx", 2000));
  ASSERT_EQ(cut.lines.size(), 100000u);
  EXPECT_EQ(Texts({cut.lines[9999]})[0], "x");
  EXPECT_EQ(Texts({cut.lines[99990]})[0], std::string(9, ' ') + "x");
  // An @X bulletin makes a line of each of its own: no end.
  Screen bulletin = ParseScreen(full_screen + "y\r\n");
  EXPECT_EQ(bulletin.lines.size(), 100001u);
  EXPECT_EQ(bulletin.cut_after, 0);
}

TEST(AnsiScreen, ASauceRecordEndsTheTextAndGivesTheWidth) {
  std::vector<ScreenLine> lines = ParseAnsiArt(WithSauce(std::string(45, 'x'), 40)).lines;
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{std::string(40, 'x'), std::string(5, 'x')}));
  EXPECT_EQ(Texts(ParseScreen(WithSauce("@X0Ftext", 80)).lines),
            std::vector<std::string>{"@X0Ftext"});
}

// Its own export is read back as the bulletin it came from, cell for cell.
TEST(AnsiScreen, AnExportShowsAsItsBulletin) {
  std::string every_attribute;
  const char hex[] = "0123456789ABCDEF";
  for (int value = 0; value < 256; ++value) {
    every_attribute += std::string("@X") + hex[value >> 4] + hex[value & 15] + "#";
    if (value % 16 == 15) every_attribute += "\r\n";
  }
  for (const std::string& bulletin :
       {Golden("small_uploads.txt"), Golden("small_posters.txt"), Golden("empty.txt"),
        every_attribute, std::string("@X1Fno line end")}) {
    std::vector<ScreenLine> shown = ParseBulletin(bulletin);
    std::string exported = RenderAnsiArt(shown, "20261224");
    ASSERT_TRUE(IsAnsiArt(exported));
    ExpectSameScreen(ParseScreen(exported).lines, shown);
  }
}

}  // namespace
}  // namespace viewer
