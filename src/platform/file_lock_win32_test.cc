#include <gtest/gtest.h>
#include <windows.h>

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
    ASSERT_TRUE(LockBeside(history + ".lock", first).ok());
    FileLock second;
    ASSERT_TRUE(TryLockBeside(history + ".lock", second, &held).ok());
    EXPECT_TRUE(held);
    EXPECT_EQ(second.file.handle, kNoHandle);
  }
  FileLock again;
  ASSERT_TRUE(TryLockBeside(history + ".lock", again, &held).ok());
  EXPECT_FALSE(held);
  again = FileLock{};
  ASSERT_TRUE(LockBeside(history + ".lock", again).ok());
  EXPECT_EQ(ReadFile(history + ".lock"), "");
  EXPECT_FALSE(FileExists(history));
}

// A lock file this user may only read (here: marked read-only) locks all
// the same, and stays as it was.
TEST(FileLock, AReadOnlyLockFileLocks) {
  TempDir dir;
  const std::string lock_file = dir / "MOLTNRAY.HST.lock";
  WriteFile(lock_file, "");
  ASSERT_TRUE(::SetFileAttributesA(lock_file.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    FileLock lock;
    ASSERT_TRUE(LockBeside(dir / "MOLTNRAY.HST.lock", lock).ok());
    FileLock other;
    bool held = false;
    ASSERT_TRUE(TryLockBeside(dir / "MOLTNRAY.HST.lock", other, &held).ok());
    EXPECT_TRUE(held);
  }
  EXPECT_NE(::GetFileAttributesA(lock_file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(::SetFileAttributesA(lock_file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadFile(lock_file), "");
}

TEST(FileLock, AMissingDirectoryIsAFailureToOpen) {
  TempDir dir;
  FileLock lock;
  Status status = LockBeside(dir / "missing/MOLTNRAY.HST.lock", lock);
  EXPECT_EQ(status.error_number, 3);
  EXPECT_EQ(status.operation, Operation::kOpen);
}

}  // namespace
}  // namespace platform
