/*
 * Runs DecideBulletinTarget against the real Windows file system, with files made in a temporary
 * directory and no host files. The first test covers a new file, an existing one and two plain
 * refusals. The second goes through missing directories, a file used as a directory and a
 * read-only file, then lists the directory to show that no decision created anything.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "bulletin/bulletin_target.h"
#include "support/temp_dir.h"

namespace bulletin {
namespace {

using platform::BulletinTarget;
using platform::BulletinWrite;
using platform::TargetReason;

TEST(DecideBulletinTarget, TellsANewFileAnExistingOneAndRefusals) {
  TempDir dir;
  WriteFile(dir / "BULL.TXT", "old");
  EXPECT_EQ(DecideBulletinTarget(platform::SystemFileSystem(), dir / "NEW.TXT", {}).write,
            BulletinWrite::kCreate);
  // The file was made as BULL.TXT, so the lower-case name has to find it; otherwise the decision
  // would be kCreate.
  EXPECT_EQ(DecideBulletinTarget(platform::SystemFileSystem(), dir / "bull.txt", {}).write,
            BulletinWrite::kReplace);
  BulletinTarget empty = DecideBulletinTarget(platform::SystemFileSystem(), "", {});
  EXPECT_EQ(empty.write, BulletinWrite::kRefused);
  EXPECT_EQ(empty.status.error_number, 3);
  EXPECT_EQ(DecideBulletinTarget(platform::SystemFileSystem(), dir.path, {}).status.error_number,
            5);
}

// What Windows tells of a name decides as on every system: a missing
// directory leads nowhere (3), a read-only file or a directory is refused
// (5), and none of them is made or changed.
TEST(DecideBulletinTarget, TheDirectoryAndTheFileWindowsDescribe) {
  TempDir dir;
  WriteFile(dir / "RO.TXT", "old");
  // Set after the contents are written, since a file with this attribute can no longer be opened
  // for writing.
  ASSERT_TRUE(::SetFileAttributesA((dir / "RO.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  WriteFile(dir / "FILE.TXT", "old");
  // A regular file in the middle of a name, as in FILE.TXT/X.TXT, counts as leading nowhere (3),
  // just like one or two missing directories.
  const struct {
    std::string name;
    BulletinWrite write;
    TargetReason reason;
    int error_number;
  } cases[] = {
      {dir / "NOPE/X.TXT", BulletinWrite::kRefused, TargetReason::kNotFound, 3},
      {dir / "NOPE/DEEPER/X.TXT", BulletinWrite::kRefused, TargetReason::kNotFound, 3},
      {dir / "FILE.TXT/X.TXT", BulletinWrite::kRefused, TargetReason::kNotFound, 3},
      {dir / "RO.TXT", BulletinWrite::kRefused, TargetReason::kNotWritable, 5},
      {dir.path, BulletinWrite::kRefused, TargetReason::kDirectory, 5},
      {dir / "NEW.TXT", BulletinWrite::kCreate, TargetReason::kNewFile, 0},
  };
  for (const auto& c : cases) {
    BulletinTarget target = DecideBulletinTarget(platform::SystemFileSystem(), c.name, {});
    EXPECT_EQ(target.write, c.write) << c.name;
    EXPECT_EQ(target.reason, c.reason) << c.name;
    EXPECT_EQ(target.status.error_number, c.error_number) << c.name;
  }
  // NEW.TXT was decided as kCreate and is still absent, and neither NOPE nor DEEPER was made on
  // the way.
  EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"FILE.TXT", "RO.TXT"}));
  // Windows does not delete a file while it is read-only, so the attribute is cleared before the
  // temporary directory is removed.
  ASSERT_TRUE(::SetFileAttributesA((dir / "RO.TXT").c_str(), FILE_ATTRIBUTE_NORMAL));
}

}  // namespace
}  // namespace bulletin
