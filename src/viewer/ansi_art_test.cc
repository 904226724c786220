/*
 * Exercises the ANSI art export end to end: bulletins with @X codes are parsed, rendered and cut
 * into text and SAUCE record, which are then compared byte for byte. The cut counts back from the
 * file's end, because the record's size is fixed and the text's is not. Numbers in the record are
 * read at fixed offsets, low byte first.
 */
#include "viewer/ansi_art.h"

#include <gtest/gtest.h>

#include "viewer/screen.h"

namespace viewer {
namespace {

constexpr std::size_t kSauceSize = 128;

struct Export {
  std::string text;   // before the end-of-file byte
  std::string sauce;  // the record after it
};

Export Split(const std::string& file) {
  EXPECT_GE(file.size(), kSauceSize + 1);
  std::size_t text_size = file.size() - kSauceSize - 1;
  EXPECT_EQ(file[text_size], '\x1a');
  return {file.substr(0, text_size), file.substr(text_size + 1)};
}

int Word(const std::string& sauce, std::size_t at) {
  // The casts keep a byte of 0x80 or more from turning negative where char is signed. 300 is
  // stored as 0x2C 0x01: 44 + 256.
  return static_cast<unsigned char>(sauce[at]) | static_cast<unsigned char>(sauce[at + 1]) << 8;
}

TEST(AnsiArt, ColoursAsSgrAndTheBytesAsTheyAre) {
  // The \x01 has no counterpart in the expected text, and the empty line carries no colour
  // sequence, since only a drawn cell can change the colour.
  std::string file =
      RenderAnsiArt(ParseBulletin("@X1Ea@X8C!\r\n\r\n@X07x\xb7@X0F\xdb\xff\x01\r\n"), "20261223");
  Export part = Split(file);
  EXPECT_EQ(part.text,
            "\x1b[0;1;33;44ma"        // bright yellow on blue
            "\x1b[0;1;5;31;40m!\r\n"  // bright red, blinking, on black
            "\r\n"
            "\x1b[0;37;40mx\xb7"  // code page 437 bytes, not UTF-8
            "\x1b[0;1;37;40m\xdb\xff\r\n"
            "\x1b[0m");  // the terminal's colours back
}

TEST(AnsiArt, SauceRecordGivesSizeWidthAndLines) {
  std::string bulletin;
  for (int i = 0; i < 300; ++i) bulletin += "@X1Fline\r\n";
  Export part = Split(RenderAnsiArt(ParseBulletin(bulletin), "20261223"));
  const std::string& sauce = part.sauce;
  ASSERT_EQ(sauce.size(), kSauceSize);
  EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
  EXPECT_EQ(sauce.substr(7, 75), std::string(75, ' '));  // title, author, group
  EXPECT_EQ(sauce.substr(82, 8), "20261223");
  std::uint32_t size = static_cast<std::uint32_t>(Word(sauce, 90)) |
                       static_cast<std::uint32_t>(Word(sauce, 92)) << 16;
  // The size leaves out the end-of-file byte: one 12-byte colour sequence, 300 lines of 6 bytes
  // and the 4-byte reset make 1816.
  EXPECT_EQ(size, part.text.size());
  EXPECT_EQ(sauce[94], 1);  // character data
  EXPECT_EQ(sauce[95], 1);  // ANSi
  EXPECT_EQ(Word(sauce, 96), 80);
  EXPECT_EQ(Word(sauce, 98), 300);
  EXPECT_EQ(sauce.substr(100, 6), std::string(6, '\0'));  // TInfo3, TInfo4, no comments, flags
  EXPECT_EQ(sauce.substr(106), std::string("IBM VGA") + std::string(15, '\0'));
}

TEST(AnsiArt, SauceLinesStopAtTheMostTwoBytesHold) {
  struct Case {
    int lines;
    int recorded;
  };
  // 65,535 just fits; the low two bytes of 65,536 alone would read as 0.
  for (Case c : {Case{65535, 65535}, Case{65536, 65535}, Case{65546, 65535}}) {
    std::string bulletin;
    for (int i = 0; i < c.lines; ++i) bulletin += "x\r\n";
    Export part = Split(RenderAnsiArt(ParseBulletin(bulletin), "20261223"));
    EXPECT_EQ(Word(part.sauce, 98), c.recorded) << c.lines << " lines";
  }
}

TEST(AnsiArt, AnEmptyBulletinIsARecordOnly) {
  // With no cells the colour never leaves the default, so not even the closing reset is written.
  Export part = Split(RenderAnsiArt(ParseBulletin(""), "20261223"));
  EXPECT_EQ(part.text, "");
  EXPECT_EQ(Word(part.sauce, 90), 0);
  EXPECT_EQ(Word(part.sauce, 98), 0);
}

}  // namespace
}  // namespace viewer
