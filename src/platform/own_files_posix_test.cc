#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/file_identity_posix.h"
#include "platform/own_files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// A name with no link in it opens, "." and ".." on the way included; a
// link anywhere in it, followed or not by the system's own rules, is
// refused with 5 and leads to nothing being made or read.
TEST(OwnFiles, AreOpenedFollowingNoLinkInAnyPart) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0777), 0);
  WriteFile(dir / "sub/log", "a\n");
  WriteFile(dir / "elsewhere/log", "theirs\n");
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "via").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere/log").c_str(), (dir / "sub/link").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "elsewhere/new").c_str(), (dir / "sub/dangling").c_str()), 0);

  File file;
  ASSERT_TRUE(OpenForAppendingWithoutLinks(dir / "sub/./../sub/log", file).ok());
  ASSERT_TRUE(AppendOnce(file, "b\n").ok());
  ASSERT_TRUE(CloseFile(file).ok());
  EXPECT_EQ(ReadFile(dir / "sub/log"), "a\nb\n");
  FileId id;
  ASSERT_TRUE(OpenForReadingWithoutLinks(dir / "sub/log", file, &id).ok());
  struct stat status;
  ASSERT_EQ(::stat((dir / "sub/log").c_str(), &status), 0);
  EXPECT_EQ(id, FileIdOf(status));

  for (const std::string& path :
       {dir / "via/log", dir / "via/new", dir / "sub/link", dir / "sub/dangling", dir / "via"}) {
    SCOPED_TRACE(path);
    File opened;
    EXPECT_EQ(OpenForReadingWithoutLinks(path, opened).error_number, kAccessDenied);
    EXPECT_EQ(OpenForAppendingWithoutLinks(path, opened).error_number, kAccessDenied);
    EXPECT_EQ(opened.handle, kNoHandle);
  }
  EXPECT_EQ(ReadFile(dir / "elsewhere/log"), "theirs\n");
  EXPECT_FALSE(FileExists(dir / "elsewhere/new"));
  // Missing: 2 where the directory is there, 3 where it is not.
  EXPECT_EQ(OpenForReadingWithoutLinks(dir / "sub/none", file).error_number, kFileNotFound);
  EXPECT_EQ(OpenForReadingWithoutLinks(dir / "none/log", file).error_number, kPathNotFound);
  EXPECT_EQ(OpenForAppendingWithoutLinks(dir / "none/log", file).error_number, kPathNotFound);
  EXPECT_EQ(OpenForReadingWithoutLinks(dir / "sub", file).error_number, kAccessDenied);
}

// A file is removed only while it is still the file that was looked at.
TEST(OwnFiles, RemoveIfSameLeavesAFilePutInItsPlace) {
  TempDir dir;
  WriteFile(dir / "a", "first");
  struct stat first;
  ASSERT_EQ(::stat((dir / "a").c_str(), &first), 0);
  WriteFile(dir / "b", "second");
  ASSERT_EQ(::rename((dir / "b").c_str(), (dir / "a").c_str()), 0);
  EXPECT_EQ(RemoveIfSame(dir / "a", FileIdOf(first)).error_number, kAccessDenied);
  EXPECT_EQ(ReadFile(dir / "a"), "second");
  // A link to the file is not the file.
  struct stat second;
  ASSERT_EQ(::stat((dir / "a").c_str(), &second), 0);
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(RemoveIfSame(dir / "link", FileIdOf(second)).ok());
  EXPECT_TRUE(FileExists(dir / "a"));
  EXPECT_TRUE(RemoveIfSame(dir / "a", FileIdOf(second)).ok());
  EXPECT_FALSE(FileExists(dir / "a"));
  std::vector<std::string> names;
  ASSERT_TRUE(ListDirectory(dir.path, &names).ok());
  EXPECT_EQ(names, std::vector<std::string>{"link"});
}

}  // namespace
}  // namespace platform
