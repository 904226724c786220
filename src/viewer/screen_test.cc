/*
 * Checks the parser by flattening its lines into short strings that can be compared at a glance,
 * then tries the code page table, the attribute helpers and the three renderers on small inputs.
 */
#include "viewer/screen.h"

#include <gtest/gtest.h>

#include "viewer/cp437.h"
#include "viewer/render.h"

namespace viewer {
namespace {

// Each cell as its text, with "{XX}" where the attribute changes.
std::string Describe(const std::vector<ScreenLine>& lines) {
  std::string text;
  for (const ScreenLine& line : lines) {
    // No attribute equals -1, so the first cell of each line shows its code even when the colour
    // has not changed: "a\r\n\r\nb" gives "{07}a||{07}b|".
    int current = -1;
    for (const Cell& cell : line) {
      if (cell.attribute.value != current) {
        char code[8];
        std::snprintf(code, sizeof code, "{%02X}", cell.attribute.value);
        text += code;
        current = cell.attribute.value;
      }
      text += cell.text;
    }
    // Closing each line with a bar tells one empty line ("|") from no lines at all ("").
    text += "|";
  }
  return text;
}

TEST(ParseBulletin, ColourCodesAndMalformedOnes) {
  const struct {
    const char* bytes;
    const char* expected;
  } cases[] = {
      {"@X1Ehi@X07!", "{1E}hi{07}!|"},
      {"@x1Ehi", "{07}@x1Ehi|"},  // only a capital X
      {"@X1ghi", "{07}@X1ghi|"},  // not two hexadecimal digits
      {"@Xa9z", "{A9}z|"},        // digits in either case
      {"@@X20a", "{07}@{20}a|"},
      {"ab@X0", "{07}ab@X0|"},  // cut short at the end
      {"@X", "{07}@X|"},
      {"@X4F\r\nx", "|{4F}x|"},  // the attribute carries over lines
      {"@X07", "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseBulletin(c.bytes)), c.expected) << c.bytes;
}

TEST(ParseBulletin, LinesEndAtCrLfAndControlsAreNotDrawn) {
  EXPECT_TRUE(ParseBulletin("").empty());
  EXPECT_EQ(Describe(ParseBulletin("\r\n")), "|");
  EXPECT_EQ(Describe(ParseBulletin("a\r\n\r\nb")), "{07}a||{07}b|");
  // The second line holds only 0x01: it has no cells but still counts as a line.
  EXPECT_EQ(Describe(ParseBulletin("a\rb\nc\x01\x1b\r\n\x01\r\n")), "{07}abc||");
}

TEST(ParseBulletin, EveryByteFrom0x20IsACharacter) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  std::vector<ScreenLine> lines = ParseBulletin(bytes);
  // In ascending order CR is followed by 0x0E and '@' by 'A', so the bytes form neither a line end
  // nor a colour code. The 32 control bytes are dropped, which leaves 256 - 32 = 224 cells.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 224u);
  for (int b = 0x20; b < 256; ++b) {
    EXPECT_EQ(lines[0][static_cast<std::size_t>(b - 0x20)].text,
              Cp437ToUtf8(static_cast<unsigned char>(b)))
        << b;
  }
  EXPECT_EQ(Cp437ToUtf8(0x41), "A");
  EXPECT_EQ(Cp437ToUtf8(0x7F), "⌂");
  EXPECT_EQ(Cp437ToUtf8(0xB7), "╖");
  EXPECT_EQ(Cp437ToUtf8(0xA9), "⌐");
  EXPECT_EQ(Cp437ToUtf8(0xDB), "█");
  EXPECT_EQ(Cp437ToUtf8(0xFF), "\u00A0");
  EXPECT_TRUE(Cp437ToUtf8(0x1F).empty());
}

TEST(Attribute, SplitsIntoColoursAndBlink) {
  // The high digit C is 8 + 4: blinking on background 4. The low digit is the foreground, 9.
  Attribute attribute{0xC9};
  EXPECT_EQ(Foreground(attribute), 9);
  EXPECT_EQ(Background(attribute), 4);
  EXPECT_TRUE(Blinks(attribute));
  EXPECT_FALSE(Blinks(Attribute{0x7F}));
}

TEST(Render, AnsiResetsAtLineEndsAndHtmlEscapes) {
  std::vector<ScreenLine> lines = ParseBulletin("@X1Ea<b>&@X8C!\r\n\r\n@X02x");
  EXPECT_EQ(RenderPlain(lines), "a<b>&!\n\nx\n");
  // PC and ANSI number the colours differently: PC blue is 1 and ANSI blue is 4, so 0x1E becomes
  // 93;44. Each escape starts with 0, which clears what the one before it set.
  EXPECT_EQ(RenderAnsi(lines),
            "\x1b[0;93;44ma<b>&\x1b[0;91;40;5m!\x1b[0m\n\n\x1b[0;32;40mx\x1b[0m\n");
  std::string page = RenderHtml(lines, "a&b");
  EXPECT_NE(page.find("<title>a&amp;b</title>"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"f14 b1\">a&lt;b&gt;&amp;</span>"
                      "<span class=\"f12 b0 k\">!</span>\n\n<span class=\"f2 b0\">x</span>\n"),
            std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace viewer
