#include "bulletin/template_text.h"

#include <gtest/gtest.h>

namespace bulletin {
namespace {

TEST(Utf8WithoutMark, FindsTheFirstCharacterBeyondAsciiOfAUtf8File) {
  const struct {
    const char* bytes;
    int line;  // 0: nothing to say
    int column;
    const char* character;
  } cases[] = {
      // The built-in title as iconv -f CP437 -t UTF-8 leaves it: 0xB7 is ╖.
      {"comment\n%%header\n@X0F  __ _@X02\xE2\x95\x96@X65The TOP\n", 3, 15, "\xE2\x95\x96"},
      {"\xC3\xA9", 1, 1, "\xC3\xA9"},
      // Each line end counts once, as the template's lines end.
      {"a\r\nb\rc\n\nd\xE2\x95\x96 \xC3\xA9", 5, 2, "\xE2\x95\x96"},
      // A four-byte character.
      {"x\xF0\x9F\x98\x80", 1, 2, "\xF0\x9F\x98\x80"},
      // Plain ASCII, and an empty file: the same in either reading.
      {"%%header\n{count}\n", 0, 0, ""},
      {"", 0, 0, ""},
      // Code page 437 art: 0xB7 alone is no UTF-8.
      {"%%header\n\xB7 TOP \xB7\n", 0, 0, ""},
      // UTF-8 up to a byte that is not: the file is no UTF-8.
      {"\xE2\x95\x96 then \xB7", 0, 0, ""},
      // A cut character at the end, and an overlong form.
      {"\xE2\x95", 0, 0, ""},
      {"\xC0\xAF", 0, 0, ""},
      // With the mark it is read as UTF-8: nothing to warn of.
      {"\xEF\xBB\xBF\xE2\x95\x96", 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    std::optional<TextPlace> place = Utf8WithoutMark(c.bytes);
    if (c.line == 0) {
      EXPECT_FALSE(place.has_value());
      continue;
    }
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->line, c.line);
    EXPECT_EQ(place->column, c.column);
    EXPECT_EQ(place->character, c.character);
  }
}

}  // namespace
}  // namespace bulletin
