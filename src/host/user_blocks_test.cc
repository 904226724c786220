/*
 * Checks the block reads of users.dat on files written to a temporary directory and on records
 * encoded in memory. One test reads blocks of eight records, whole and cut short, and decodes the
 * whole one's numbers. The other holds FindExcludedUsers to the record-by-record answer of
 * MatchExcludedUser.
 */
#include "host/user_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board_writer.h"
#include "support/temp_dir.h"

namespace host {
namespace {

// Each number is derived from the record's index, with its own factor or sign, so a mixed-up
// column or a block read from the wrong record shows.
std::vector<board::BoardUser> Numbered(int count) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < count; ++i) {
    users.push_back({"user" + std::to_string(i), "", i, -i, 1.5 * i, -0.5 * i});
  }
  return users;
}

TEST(UserBlocks, AShortBlockKeepsItsWholeRecordsAndIsAShortRead) {
  TempDir dir;
  std::vector<unsigned char> bytes = board::EncodeUsers(Numbered(10));
  bytes.resize(bytes.size() + 400);  // and part of one more
  board::WriteFileBytes(dir / "users.dat", bytes);
  UserFile file;
  ASSERT_TRUE(OpenUserFile(platform::SystemFileSystem(), dir / "users.dat", file).ok());
  std::vector<unsigned char> block(8 * kUserRecordSize);

  RecordBlock whole = ReadRecordBlock(file, 2, 8, block.data());
  EXPECT_EQ(whole.records, 8u);
  EXPECT_TRUE(whole.status.ok());
  std::vector<double> upload(8), download(8);
  std::vector<std::int32_t> messages(8), calls(8);
  DecodeBlockNumbers(block.data(), 8,
                     {upload.data(), download.data(), messages.data(), calls.data()});
  // Index 0 of the block is record 2: 1.5 * 2 = 3.0. Index 7 is record 9: -0.5 * 9 = -4.5.
  EXPECT_EQ(upload[0], 3.0);
  EXPECT_EQ(download[7], -4.5);
  EXPECT_EQ(messages[7], -9);
  EXPECT_EQ(calls[3], 5);

  // The file ends inside the block: the records before its end are kept.
  for (std::int64_t first : {5, 9, 10, 12}) {
    // From record 5 five whole records are left, from 9 one, from 10 only the 400 odd bytes, and
    // 12 lies past the end.
    RecordBlock short_block = ReadRecordBlock(file, first, 8, block.data());
    EXPECT_EQ(short_block.records, static_cast<std::size_t>(std::max<std::int64_t>(0, 10 - first)))
        << first;
    EXPECT_EQ(short_block.status.error_number, platform::kShortRead) << first;
    EXPECT_EQ(short_block.status.operation, platform::Operation::kRead) << first;
  }
}

TEST(UserBlocks, ExcludedUsersAreTheOnesMatchExcludedUserFinds) {
  ExcludedUsers excluded;
  AddExcludedName(excluded, "Sysop");
  AddExcludedName(excluded, "test user  ");
  AddExcludedName(excluded, "   ");
  const std::vector<std::string> names = {"SYSOP",      "sysop  ", "Sysop2", "Test User", "test",
                                          "TEST USER ", "",        "  ",     "Sys",       "SYSOp "};
  std::vector<board::BoardUser> users;
  for (const std::string& name : names) users.push_back({name, "", 0, 0, 0, 0});
  std::vector<unsigned char> bytes = board::EncodeUsers(users);
  // A length byte past the name's field: the location's bytes count too.
  bytes.resize(bytes.size() + kUserRecordSize);
  // The added record is otherwise zero bytes, which are not blanks, so the blank excluded name
  // does not match it.
  bytes[bytes.size() - kUserRecordSize] = 200;
  std::size_t records = bytes.size() / kUserRecordSize;

  std::vector<std::uint32_t> expected;
  for (std::size_t i = 0; i < records; ++i) {
    UserRecordBytes record(bytes.data() + i * kUserRecordSize, kUserRecordSize);
    if (MatchExcludedUser(excluded, record) >= 0) expected.push_back(static_cast<std::uint32_t>(i));
  }
  // Sized for the worst case, then cut to the count returned.
  std::vector<std::uint32_t> found(records);
  found.resize(FindExcludedUsers(excluded, bytes.data(), records, found.data()));
  EXPECT_EQ(found, expected);
  // The list written out keeps the two matchers from being wrong alike; 6 and 7 are the empty and
  // the blank name.
  EXPECT_EQ(expected, (std::vector<std::uint32_t>{0, 1, 3, 5, 6, 7, 9}));
}

}  // namespace
}  // namespace host
