#include "host/user_file.h"

#include <gtest/gtest.h>

#include <limits>

#include "board_writer.h"
#include "support/expect_stop.h"
#include "support/temp_dir.h"

namespace host {
namespace {

using platform::Operation;
using platform::Subsystem;

TEST(UserRecord, DecodesTheFieldsItUses) {
  board::BoardUser user{"Ada Lovelace", "London", -5, 2147483647, 1.5e11, -0.25};
  UserRecord record;
  std::vector<unsigned char> bytes = board::EncodeUserRecord(user);
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  EXPECT_EQ(RecordName(record), "Ada Lovelace");
  EXPECT_EQ(RecordLocation(record), "London");
  EXPECT_EQ(RecordCalls(record), -5);
  EXPECT_EQ(RecordMessages(record), 2147483647);
  EXPECT_EQ(RecordUploadBytes(record), 1.5e11);
  EXPECT_EQ(RecordDownloadBytes(record), -0.25);
  // A length byte is taken as it is, even past the name's 30 characters.
  record.bytes[0] = 255;
  EXPECT_EQ(RecordName(record).size(), 255u);
  EXPECT_EQ(RecordName(record).substr(0, 12), "Ada Lovelace");
}

std::vector<board::BoardUser> Numbered(int count) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < count; ++i) {
    users.push_back({"user" + std::to_string(i), "", i, 0, 1.0 * i, 0});
  }
  return users;
}

TEST(UserFile, ReadsEveryRecordThenReadsBackByNumber) {
  TempDir dir;
  // More records than one read-ahead holds.
  board::WriteFileBytes(dir / "users.dat", board::EncodeUsers(Numbered(600)));
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users));
  UserRecord record;
  int count = 0;
  while (!UserFileAtEnd(users)) {
    ASSERT_EQ(UserFilePosition(users), count);
    ReadUserRecord(users, record);
    ASSERT_EQ(RecordCalls(record), count);
    ++count;
  }
  EXPECT_EQ(count, 600);
  for (int number : {599, 0, 256, 255}) {
    SeekUserRecord(users, number);
    ReadUserRecord(users, record);
    EXPECT_EQ(RecordName(record), "user" + std::to_string(number));
  }
  SeekUserRecord(users, 600);
  ExpectStop([&] { ReadUserRecord(users, record); }, 100, Subsystem::kUserFile, Operation::kRead);
  CloseUserFile(users);
}

TEST(UserFile, APartialLastRecordStopsTheReadPass) {
  TempDir dir;
  std::vector<unsigned char> bytes = board::EncodeUsers(Numbered(3));
  bytes.resize(2500);
  board::WriteFileBytes(dir / "users.dat", bytes);
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users));
  UserRecord record;
  int read = 0;
  ExpectStop(
      [&] {
        while (!UserFileAtEnd(users)) {
          ReadUserRecord(users, record);
          ++read;
        }
      },
      100, Subsystem::kUserFile, Operation::kRead);
  EXPECT_EQ(read, 2);
}

TEST(UserFile, AnEmptyFileIsAtItsEnd) {
  TempDir dir;
  WriteFile(dir / "users.dat", "");
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users));
  EXPECT_TRUE(UserFileAtEnd(users));
  EXPECT_EQ(UserFilePosition(users), 0);
}

TEST(UserFile, MissingFilesAndDirectoriesDoNotOpen) {
  TempDir dir;
  UserFile users;
  EXPECT_FALSE(OpenUserFile(dir / "users.dat", users));
  EXPECT_FALSE(OpenUserFile(dir.path, users));
}

}  // namespace
}  // namespace host
