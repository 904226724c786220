// Where the read pass of users.dat ends: at the file's size, asked again
// whenever the position reaches the size last known.
#include <gtest/gtest.h>

#include <fstream>

#include "board_writer.h"
#include "host/user_file.h"
#include "support/temp_dir.h"

namespace host {
namespace {

std::vector<unsigned char> Records(int first, int count) {
  std::vector<board::BoardUser> users;
  for (int i = first; i < first + count; ++i) users.push_back({"u", "", i, 0, 0, 0});
  return board::EncodeUsers(users);
}

void Append(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The calls of the next record, or -1 at the end; `status` tells a failure.
int NextCalls(UserFile& users, platform::Status& status) {
  UserRecord scratch;
  std::optional<UserRecordBytes> record = ReadNextUserRecord(users, scratch, &status);
  return record ? RecordCalls(*record) : -1;
}

TEST(UserFileEnd, RecordsAddedOnceTheKnownSizeIsReachedAreRead) {
  TempDir dir;
  std::string path = dir / "users.dat";
  board::WriteFileBytes(path, Records(0, 2));
  UserFile users;
  ASSERT_TRUE(OpenUserFile(path, users).ok());
  platform::Status status;
  EXPECT_EQ(NextCalls(users, status), 0);
  EXPECT_EQ(NextCalls(users, status), 1);
  // Another node registers two users while the pass runs.
  Append(path, Records(2, 2));
  EXPECT_EQ(NextCalls(users, status), 2);
  EXPECT_EQ(NextCalls(users, status), 3);
  EXPECT_EQ(NextCalls(users, status), -1);
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(UserFilePosition(users), 4);
}

TEST(UserFileEnd, AFileThatShrinksBelowItsKnownSizeIsAShortRead) {
  TempDir dir;
  std::string path = dir / "users.dat";
  // More than one read-ahead, so the rest is read after the file shrank.
  const int kept = static_cast<int>(kReadAheadRecords) + 42;
  board::WriteFileBytes(path, Records(0, 3 * static_cast<int>(kReadAheadRecords)));
  UserFile users;
  ASSERT_TRUE(OpenUserFile(path, users).ok());
  platform::Status status;
  EXPECT_EQ(NextCalls(users, status), 0);
  board::WriteFileBytes(path, Records(0, kept));
  int last = 0;
  while (NextCalls(users, status) >= 0) ++last;
  EXPECT_EQ(last, kept - 1);
  EXPECT_EQ(status.error_number, platform::kShortRead);
  EXPECT_EQ(status.operation, platform::Operation::kRead);
}

#ifndef _WIN32
TEST(UserFileEnd, ADeviceThatNeverEndsHoldsNoRecord) {
  // Its size is 0: no read is made, so nothing is read until memory runs out.
  UserFile users;
  ASSERT_TRUE(OpenUserFile("/dev/zero", users).ok());
  platform::Status status;
  EXPECT_EQ(NextCalls(users, status), -1);
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(UserFilePosition(users), 0);
}
#endif

}  // namespace
}  // namespace host
