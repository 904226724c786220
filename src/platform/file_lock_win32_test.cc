#include <gtest/gtest.h>

#include <string>

#include "platform/file_lock.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Two handles' locks exclude each other as two processes' do; a lock goes
// with its holder, and the lock file is made empty and stays so.
TEST(FileLock, IsHeldUntilItsHolderGoes) {
  TempDir dir;
  const std::string history = dir / "MOLTNRAY.HST";
  bool held = false;
  {
    FileLock first;
    ASSERT_TRUE(LockBeside(history, first).ok());
    FileLock second;
    ASSERT_TRUE(TryLockBeside(history, second, &held).ok());
    EXPECT_TRUE(held);
    EXPECT_EQ(second.file.handle, kNoHandle);
  }
  FileLock again;
  ASSERT_TRUE(TryLockBeside(history, again, &held).ok());
  EXPECT_FALSE(held);
  again = FileLock{};
  ASSERT_TRUE(LockBeside(history, again).ok());
  EXPECT_EQ(ReadFile(history + ".lock"), "");
  EXPECT_FALSE(FileExists(history));
}

TEST(FileLock, AMissingDirectoryIsAFailureToOpen) {
  TempDir dir;
  FileLock lock;
  Status status = LockBeside(dir / "missing/MOLTNRAY.HST", lock);
  EXPECT_EQ(status.error_number, 3);
  EXPECT_EQ(status.operation, Operation::kOpen);
}

}  // namespace
}  // namespace platform
