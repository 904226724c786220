/*
 * Checks how DOS-style names become POSIX paths and how opening a file reports its failures. Tests
 * that need entries on disk make them in a temporary directory of their own. Most lookups ask for
 * a name in another case than the one on disk, so the expected string shows which spelling won.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

TEST(HostPath, TurnsBackslashesIntoSlashes) {
  EXPECT_EQ(HostPath("C:\\BBS\\DATA\\users.dat"), "C:/BBS/DATA/users.dat");
  EXPECT_EQ(HostPath("\\config.1"), "/config.1");
  // The length 13 keeps the NUL and the ".dat" after it in the string, where a plain literal would
  // stop at the NUL; HostPath has to drop both.
  EXPECT_EQ(HostPath(std::string("/x\\users\0.dat", 13)), "/x/users");
}

TEST(ResolveCase, FindsTheOneEntryThatMatchesIgnoringCase) {
  TempDir dir;
  ::mkdir((dir / "Data").c_str(), 0777);
  WriteFile(dir / "Data/USERS.DAT", "");
  WriteFile(dir / "config.1", "");
  WriteFile(dir / "BUZZ.TXT", "");  // Z, the last letter, either way round
  WriteFile(dir / "fizz.txt", "");
  EXPECT_EQ(ResolveCase(dir / "DATA/users.dat"), dir / "Data/USERS.DAT");
  EXPECT_EQ(ResolveCase(dir / "buzz.txt"), dir / "BUZZ.TXT");
  EXPECT_EQ(ResolveCase(dir / "FIZZ.TXT"), dir / "fizz.txt");
  EXPECT_EQ(ResolveCase(dir / "CONFIG.1"), dir / "config.1");
  EXPECT_EQ(HostPath(dir.path + "\\data\\Users.Dat"), dir / "Data/USERS.DAT");
  // As written wins, and a missing part leaves the rest as written.
  EXPECT_EQ(ResolveCase(dir / "config.1"), dir / "config.1");
  // No entry matches "none", so "Users.Dat" is not looked up at all.
  EXPECT_EQ(ResolveCase(dir / "none/Users.Dat"), dir / "none/Users.Dat");
  EXPECT_EQ(ResolveCase(dir / "Data/new.txt"), dir / "Data/new.txt");
  // "." and ".." pass through as written, while DATA and CONFIG.1 each find their entry.
  EXPECT_EQ(ResolveCase(dir / "./DATA/../CONFIG.1"), dir / "./Data/../config.1");
}

TEST(ResolveCase, LeavesAnAmbiguousNameAsWritten) {
  TempDir dir;
  WriteFile(dir / "Bull.txt", "");
  WriteFile(dir / "BULL.TXT", "");
  EXPECT_EQ(ResolveCase(dir / "bull.txt"), dir / "bull.txt");
}

TEST(ResolveCase, WorksOnRelativePaths) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir / "Sub").c_str(), 0777), 0);
  WriteFile(dir / "Sub/File", "");
  char here[4096];
  // The working directory belongs to the whole process, so it is noted here and set back at the
  // end.
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(::chdir(dir.path.c_str()), 0);
  EXPECT_EQ(ResolveCase("SUB/FILE"), "Sub/File");
  EXPECT_EQ(ResolveCase("sub"), "Sub");
  EXPECT_EQ(ResolveCase(""), "");
  ASSERT_EQ(::chdir(here), 0);
}

TEST(OpenForReading, TellsAMissingFileFromAMissingDirectory) {
  TempDir dir;
  WriteFile(dir / "plain", "");
  ::mkdir((dir / "sub").c_str(), 0777);
  // "plain/config.1" uses a file as if it were a directory and counts as a missing directory, 3;
  // opening a directory itself is 5.
  const struct {
    std::string path;
    int error_number;
  } cases[] = {
      {dir / "config.1", 2}, {dir / "nodir/config.1", 3}, {dir / "plain/config.1", 3},
      {dir / "sub", 5},      {dir / "plain", 0},
  };
  for (const auto& c : cases) {
    File file;
    Status status = OpenForReading(c.path, file);
    EXPECT_EQ(status.error_number, c.error_number) << c.path;
    EXPECT_EQ(status.operation, c.error_number == 0 ? Operation::kNone : Operation::kOpen);
  }
}

}  // namespace
}  // namespace platform
