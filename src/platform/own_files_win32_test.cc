#include <gtest/gtest.h>
#include <windows.h>

#include "platform/own_files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Names are opened as they stand; a file is removed only while it is
// still the one that was looked at.
TEST(OwnFiles, AreOpenedAndRemovedAsTheyStand) {
  TempDir dir;
  File file;
  ASSERT_TRUE(OpenForAppendingWithoutLinks(dir / "run.log", file).ok());
  ASSERT_TRUE(AppendOnce(file, "a\r\n").ok());
  ASSERT_TRUE(CloseFile(file).ok());
  FileId first;
  ASSERT_TRUE(OpenForReadingWithoutLinks(dir / "run.log", file, &first).ok());
  ASSERT_TRUE(CloseFile(file).ok());
  EXPECT_EQ(ReadFile(dir / "run.log"), "a\r\n");

  WriteFile(dir / "other", "other");
  ASSERT_TRUE(
      ::MoveFileExA((dir / "other").c_str(), (dir / "run.log").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(RemoveIfSame(dir / "run.log", first).ok());
  EXPECT_EQ(ReadFile(dir / "run.log"), "other");
  FileId second;
  ASSERT_TRUE(OpenForReadingWithoutLinks(dir / "run.log", file, &second).ok());
  ASSERT_TRUE(CloseFile(file).ok());
  WriteFile(dir / "kept", "");
  EXPECT_TRUE(RemoveIfSame(dir / "run.log", second).ok());
  std::vector<std::string> names;
  ASSERT_TRUE(ListDirectory(dir.path, &names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace platform
