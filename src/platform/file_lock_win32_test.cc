#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/file_lock.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Two handles' locks exclude each other as two processes' do, and a try
// never waits; a lock goes with its holder, and the lock file is made
// empty and stays so.
TEST(FileLock, IsHeldUntilItsHolderGoes) {
  TempDir dir;
  const std::string lock_path = dir / "MOLTNRAY.HST.lock";
  LockTry tried;
  {
    FileLock first;
    ASSERT_TRUE(TryLockFile(lock_path, first, &tried).ok());
    ASSERT_FALSE(tried.held);
    FileLock second;
    ASSERT_TRUE(TryLockFile(lock_path, second, &tried).ok());
    EXPECT_TRUE(tried.held);
    EXPECT_EQ(tried.holder, 0) << "Windows does not tell";
    EXPECT_EQ(second.file.handle, kNoHandle);
  }
  FileLock again;
  ASSERT_TRUE(TryLockFile(lock_path, again, &tried).ok());
  EXPECT_FALSE(tried.held);
  again = FileLock{};
  ASSERT_TRUE(TryLockFile(lock_path, again, &tried).ok());
  EXPECT_FALSE(tried.held);
  EXPECT_EQ(ReadFile(lock_path), "");
  EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"MOLTNRAY.HST.lock"}));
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
    LockTry tried;
    ASSERT_TRUE(TryLockFile(lock_file, lock, &tried).ok());
    ASSERT_FALSE(tried.held);
    FileLock other;
    ASSERT_TRUE(TryLockFile(lock_file, other, &tried).ok());
    EXPECT_TRUE(tried.held);
  }
  EXPECT_NE(::GetFileAttributesA(lock_file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  ASSERT_TRUE(::SetFileAttributesA(lock_file.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadFile(lock_file), "");
}

// No directory and no device is locked; a missing directory is path not
// found.
TEST(FileLock, OnlyARegularFileIsOpened) {
  TempDir dir;
  ASSERT_TRUE(::CreateDirectoryA((dir / "DIR.HST.lock").c_str(), nullptr));
  const struct {
    std::string path;
    int error_number;
    PathKind kind;
  } cases[] = {
      {dir / "DIR.HST.lock", 5, PathKind::kDirectory},
      {"NUL", 5, PathKind::kCharacterDevice},
      {dir / "missing/MOLTNRAY.HST.lock", 3, PathKind::kRegularFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileLock lock;
    LockTry tried;
    tried.held = true;
    Status status = TryLockFile(c.path, lock, &tried);
    EXPECT_EQ(status.error_number, c.error_number);
    EXPECT_EQ(status.operation, Operation::kOpen);
    EXPECT_EQ(tried.kind, c.kind);
    EXPECT_FALSE(tried.held);
    EXPECT_EQ(lock.file.handle, kNoHandle);
  }
}

}  // namespace
}  // namespace platform
