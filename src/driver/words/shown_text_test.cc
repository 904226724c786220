#include "driver/words/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace driver {
namespace {

TEST(ShownText, ControlBytesAreShownEscaped) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"C:\\BBS\\DATA", "C:\\BBS\\DATA"},        {std::string("a\0b", 3), "a\\x00b"},
      {"\x1b[2J\x07\x7f", "\\x1B[2J\\x07\\x7F"}, {"\t\r\n", "\\x09\\x0D\\x0A"},
      {"caf\xc3\xa9 \x82", "caf\xc3\xa9 \x82"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(c.name), c.shown);
    // A message built from shown names may be shown whole again.
    EXPECT_EQ(Shown(c.shown), c.shown);
  }
}

}  // namespace
}  // namespace driver
