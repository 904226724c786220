/*
 * Checks opening users.dat and reading its records back by number, singly and several at once,
 * against real files in a temporary directory.
 */
#include "host/user_file.h"

#include <gtest/gtest.h>

#include "board_writer.h"
#include "support/temp_dir.h"

namespace host {
namespace {

// The name carries the record's number, which tells the test which record a read really returned.
std::vector<board::BoardUser> Numbered(int count) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < count; ++i) {
    users.push_back({"user" + std::to_string(i), "", i, 0, 1.0 * i, 0});
  }
  return users;
}

TEST(UserFile, ReadsRecordsBackByNumber) {
  TempDir dir;
  board::WriteFileBytes(dir / "users.dat", board::EncodeUsers(Numbered(600)));
  UserFile users;
  ASSERT_TRUE(OpenUserFile(platform::SystemFileSystem(), dir / "users.dat", users).ok());
  UserRecord record;
  // Out of order on purpose: no read may depend on where the one before it ended.
  for (int number : {599, 0, 256, 255}) {
    ASSERT_TRUE(ReadUserRecordAt(users, number, record).ok());
    EXPECT_EQ(RecordName(UserRecordBytes(record.bytes)), "user" + std::to_string(number));
  }
  std::vector<unsigned char> three(3000);
  ASSERT_TRUE(ReadUserRecordsAt(users, 597, 3, three.data()).ok());
  // Records 597 to 599 fill the buffer, so the third starts at byte 2000.
  EXPECT_EQ(RecordName(UserRecordBytes(three.data() + 2000, 1000)), "user599");
  // Record 600 would start right at the file's end; three records from 598 find only two there.
  // Both are short reads, not a partial success.
  for (platform::Status past_end :
       {ReadUserRecordAt(users, 600, record), ReadUserRecordsAt(users, 598, 3, three.data())}) {
    EXPECT_EQ(past_end.error_number, 100);
    EXPECT_EQ(past_end.operation, platform::Operation::kRead);
  }
  EXPECT_TRUE(CloseUserFile(users).ok());
}

TEST(UserFile, MissingFilesAndDirectoriesDoNotOpen) {
  TempDir dir;
  UserFile users;
  EXPECT_FALSE(OpenUserFile(platform::SystemFileSystem(), dir / "users.dat", users).ok());
  // The directory itself exists, but it must fail at the open and not at a later read.
  EXPECT_FALSE(OpenUserFile(platform::SystemFileSystem(), dir.path, users).ok());
}

}  // namespace
}  // namespace host
