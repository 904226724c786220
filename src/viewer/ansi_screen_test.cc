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
    std::vector<ScreenLine> lines = ParseAnsiArt(c.bytes);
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
    EXPECT_EQ(Texts(ParseAnsiArt(c.bytes)), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(AnsiScreen, ASauceRecordEndsTheTextAndGivesTheWidth) {
  std::vector<ScreenLine> lines = ParseAnsiArt(WithSauce(std::string(45, 'x'), 40));
  EXPECT_EQ(Texts(lines), (std::vector<std::string>{std::string(40, 'x'), std::string(5, 'x')}));
  EXPECT_EQ(Texts(ParseScreen(WithSauce("@X0Ftext", 80))), std::vector<std::string>{"@X0Ftext"});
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
    ExpectSameScreen(ParseScreen(exported), shown);
  }
}

}  // namespace
}  // namespace viewer
