#include "host/user_file.h"

#include <gtest/gtest.h>

#include "board_writer.h"
#include "support/temp_dir.h"

namespace host {
namespace {

std::vector<board::BoardUser> Numbered(int count) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < count; ++i) {
    users.push_back({"user" + std::to_string(i), "", i, 0, 1.0 * i, 0});
  }
  return users;
}

// Reads the whole file as the read pass does; the records' calls, in order.
std::vector<int> ReadPass(UserFile& users, platform::Status* status) {
  std::vector<int> calls;
  UserRecord scratch;
  for (;;) {
    std::int32_t position = UserFilePosition(users);
    std::optional<UserRecordBytes> record = ReadNextUserRecord(users, scratch, status);
    if (!record) break;
    EXPECT_EQ(position, static_cast<std::int32_t>(calls.size()));
    calls.push_back(RecordCalls(*record));
  }
  return calls;
}

TEST(UserFile, ReadsEveryRecordThenReadsBackByNumber) {
  TempDir dir;
  // More records than one read-ahead holds.
  board::WriteFileBytes(dir / "users.dat", board::EncodeUsers(Numbered(600)));
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users).ok());
  platform::Status status;
  std::vector<int> calls = ReadPass(users, &status);
  EXPECT_TRUE(status.ok());
  ASSERT_EQ(calls.size(), 600u);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(calls[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(UserFilePosition(users), 600);

  UserRecord record;
  for (int number : {599, 0, 256, 255}) {
    ASSERT_TRUE(ReadUserRecordAt(users, number, record).ok());
    EXPECT_EQ(RecordName(UserRecordBytes(record.bytes)), "user" + std::to_string(number));
  }
  platform::Status past_end = ReadUserRecordAt(users, 600, record);
  EXPECT_EQ(past_end.error_number, 100);
  EXPECT_EQ(past_end.operation, platform::Operation::kRead);
  EXPECT_TRUE(CloseUserFile(users).ok());
}

TEST(UserFile, APartialLastRecordIsAShortRead) {
  TempDir dir;
  std::vector<unsigned char> bytes = board::EncodeUsers(Numbered(3));
  bytes.resize(2500);
  board::WriteFileBytes(dir / "users.dat", bytes);
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users).ok());
  platform::Status status;
  EXPECT_EQ(ReadPass(users, &status), (std::vector<int>{0, 1}));
  EXPECT_EQ(status.error_number, 100);
  EXPECT_EQ(status.operation, platform::Operation::kRead);
}

TEST(UserFile, AnEmptyFileHasNoRecord) {
  TempDir dir;
  WriteFile(dir / "users.dat", "");
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users).ok());
  platform::Status status;
  EXPECT_TRUE(ReadPass(users, &status).empty());
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(UserFilePosition(users), 0);
}

TEST(UserFile, MissingFilesAndDirectoriesDoNotOpen) {
  TempDir dir;
  UserFile users;
  EXPECT_FALSE(OpenUserFile(dir / "users.dat", users).ok());
  EXPECT_FALSE(OpenUserFile(dir.path, users).ok());
}

}  // namespace
}  // namespace host
