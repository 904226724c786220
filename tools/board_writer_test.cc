#include "board_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/layout_bytes.h"

namespace board {
namespace {

// The offsets are numbers here: the writer shares the reader's, so only
// this shows a wrong one.
TEST(EncodeUserRecord, PutsEachFieldAtItsOffsetAndZerosElsewhere) {
  std::vector<unsigned char> expected(1000, 0);
  PutLengthPrefixed(expected, 0, "Ada Lovelace");
  PutLengthPrefixed(expected, 31, "London");
  PutBytes(expected, 215, {0xFB, 0xFF, 0xFF, 0xFF});  // calls: -5
  // Uploaded 1.5e11 and downloaded 12884901888.5 bytes: IEEE doubles,
  // least significant byte first.
  PutBytes(expected, 235, {0x00, 0x00, 0x00, 0x2E, 0x59, 0x76, 0x41, 0x42});
  PutBytes(expected, 243, {0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x42});
  PutBytes(expected, 259, {0x04, 0x03, 0x02, 0x01});  // messages: 0x01020304
  BoardUser user{"Ada Lovelace", "London", -5, 0x01020304, 1.5e11, 12884901888.5};
  EXPECT_EQ(EncodeUserRecord(user), expected);

  std::vector<unsigned char> two = EncodeUsers({user, BoardUser{}});
  ASSERT_EQ(two.size(), 2000u);
  EXPECT_EQ(std::vector<unsigned char>(two.begin(), two.begin() + 1000), expected);
  EXPECT_EQ(std::vector<unsigned char>(two.begin() + 1000, two.end()),
            std::vector<unsigned char>(1000, 0));
}

TEST(EncodeConfig, PutsTheDirectoryAtByte174) {
  std::vector<unsigned char> expected(10000, 0);
  PutLengthPrefixed(expected, 174, "C:\\BBS\\DATA");
  EXPECT_EQ(EncodeConfig("C:\\BBS\\DATA"), expected);
  // Other sizes, for configurations cut short or longer than their block.
  EXPECT_EQ(EncodeConfig("C:\\BBS\\DATA", 9999),
            std::vector<unsigned char>(expected.begin(), expected.begin() + 9999));
  expected.resize(20000, 0);
  EXPECT_EQ(EncodeConfig("C:\\BBS\\DATA", 20000), expected);
}

}  // namespace
}  // namespace board
