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
  std::vector<unsigned char> bytes = board::EncodeUserRecord(user);
  const unsigned char* record = bytes.data();
  EXPECT_EQ(RecordName(record), "Ada Lovelace");
  EXPECT_EQ(RecordLocation(record), "London");
  EXPECT_EQ(RecordCalls(record), -5);
  EXPECT_EQ(RecordMessages(record), 2147483647);
  EXPECT_EQ(RecordUploadBytes(record), 1.5e11);
  EXPECT_EQ(RecordDownloadBytes(record), -0.25);
  // A length byte is taken as it is, even past the name's 30 characters.
  bytes[0] = 255;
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
  EXPECT_EQ(UserFileRecordCount(users), 600u);
  UserRecord scratch;
  int count = 0;
  while (!UserFileAtEnd(users)) {
    ASSERT_EQ(UserFilePosition(users), count);
    ASSERT_EQ(RecordCalls(ReadUserRecord(users, scratch)), count);
    ++count;
  }
  EXPECT_EQ(count, 600);
  for (int number : {599, 0, 256, 255}) {
    SeekUserRecord(users, number);
    EXPECT_EQ(RecordName(ReadUserRecord(users, scratch)), "user" + std::to_string(number));
  }
  // Reading on after a record read back goes on from there.
  SeekUserRecord(users, 597);
  ASSERT_FALSE(UserFileAtEnd(users));
  EXPECT_EQ(RecordCalls(ReadUserRecord(users, scratch)), 597);
  EXPECT_EQ(RecordCalls(ReadUserRecord(users, scratch)), 598);
  EXPECT_EQ(UserFilePosition(users), 599);
  SeekUserRecord(users, 600);
  EXPECT_TRUE(UserFileAtEnd(users));
  ExpectStop([&] { ReadUserRecord(users, scratch); }, 100, Subsystem::kUserFile, Operation::kRead);
  CloseUserFile(users);
}

TEST(UserFile, APartialLastRecordStopsTheReadPass) {
  TempDir dir;
  std::vector<unsigned char> bytes = board::EncodeUsers(Numbered(3));
  bytes.resize(2500);
  board::WriteFileBytes(dir / "users.dat", bytes);
  UserFile users;
  ASSERT_TRUE(OpenUserFile(dir / "users.dat", users));
  UserRecord scratch;
  int read = 0;
  ExpectStop(
      [&] {
        while (!UserFileAtEnd(users)) {
          ReadUserRecord(users, scratch);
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
