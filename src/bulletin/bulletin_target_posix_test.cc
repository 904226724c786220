/*
 * Runs DecideBulletinTarget against the real file system of a POSIX host, on files, links and a
 * FIFO made in a temporary directory of each test. The first test compares the decision, its
 * reason and its error number for a table of names. The second shows that a decision leaves the
 * directory and the file in it as they were. Host files are passed as identities read by IdOfPath,
 * so they have to exist before the table is run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bulletin/bulletin_target.h"
#include "support/temp_dir.h"

namespace bulletin {
namespace {

using platform::BulletinTarget;
using platform::BulletinWrite;
using platform::FileId;
using platform::Operation;
using platform::TargetReason;

// Device and inode together identify a file whatever name leads to it. stat follows links, so the
// path of a link gives the identity of the file at its end.
FileId IdOfPath(const std::string& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return FileId{static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino), true};
}

TEST(DecideBulletinTarget, TellsHowEachKindOfNameIsWritten) {
  TempDir dir;
  WriteFile(dir / "BULL.TXT", "old");
  WriteFile(dir / "users.dat", "");
  WriteFile(dir / "twice", "");
  // The second name raises the link count to 2, which turns a replacement into a rewrite in place.
  ASSERT_EQ(::link((dir / "twice").c_str(), (dir / "twice2").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  ASSERT_EQ(::mkdir((dir / "Sub").c_str(), 0777), 0);
  // The link's text is relative, so it is resolved from the directory holding the link. Nothing
  // exists at Sub/linked.txt yet, so the expected decision is a new file there.
  ASSERT_EQ(::symlink("Sub/linked.txt", (dir / "link").c_str()), 0);
  const FileId host_files[] = {IdOfPath(dir / "users.dat")};

  // Paths are expected as spelled on disk: bull.txt finds BULL.TXT, and the backslashes in
  // \SUB\x.txt act as separators, giving Sub/x.txt. The /dev/stdout row needs descriptor 1 of the
  // test process to be open for writing.
  const struct {
    std::string name;
    BulletinWrite write;
    TargetReason reason;
    std::string path;  // empty: not looked at
    int error_number;
  } cases[] = {
      {dir / "new.txt", BulletinWrite::kCreate, TargetReason::kNewFile, dir / "new.txt", 0},
      {dir / "bull.txt", BulletinWrite::kReplace, TargetReason::kExistingFile, dir / "BULL.TXT", 0},
      {dir.path + "\\SUB\\x.txt", BulletinWrite::kCreate, TargetReason::kNewFile, dir / "Sub/x.txt",
       0},
      {dir / "link", BulletinWrite::kCreate, TargetReason::kNewFile, dir / "Sub/linked.txt", 0},
      {dir / "twice", BulletinWrite::kInPlace, TargetReason::kOtherHardLinks, dir / "twice", 0},
      {dir / "fifo", BulletinWrite::kDevice, TargetReason::kNotARegularFile, dir / "fifo", 0},
      {"/dev/stdout", BulletinWrite::kStream, TargetReason::kOpenStream, "", 0},
      {dir / "USERS.DAT", BulletinWrite::kRefused, TargetReason::kHostFile, "", 5},
      {dir / "Sub", BulletinWrite::kRefused, TargetReason::kDirectory, "", 5},
      {dir / "none/x.txt", BulletinWrite::kRefused, TargetReason::kNotFound, "", 3},
      {"", BulletinWrite::kRefused, TargetReason::kEmptyName, "", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BulletinTarget target = DecideBulletinTarget(platform::SystemFileSystem(), c.name, host_files);
    EXPECT_EQ(target.write, c.write);
    EXPECT_EQ(target.reason, c.reason);
    EXPECT_EQ(target.status.error_number, c.error_number);
    if (c.error_number != 0) {
      EXPECT_EQ(target.status.operation, Operation::kOpen);
    }
    if (!c.path.empty()) {
      EXPECT_EQ(target.path, c.path);
    }
  }
  EXPECT_EQ(
      DecideBulletinTarget(platform::SystemFileSystem(), "/dev/stdout", host_files).descriptor, 1);
  EXPECT_EQ(
      DecideBulletinTarget(platform::SystemFileSystem(), dir / "bull.txt", host_files).directory,
      dir.path);
  EXPECT_EQ(DecideBulletinTarget(platform::SystemFileSystem(), dir / "bull.txt", host_files).name,
            "BULL.TXT");
}

TEST(DecideBulletinTarget, DecidingChangesNothing) {
  TempDir dir;
  WriteFile(dir / "BULL.TXT", "old");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  struct stat before;
  // Taken after the setup, because making the file and the FIFO changes the directory's
  // modification time as well.
  ASSERT_EQ(::stat(dir.path.c_str(), &before), 0);
  // A FIFO without a reader would make any open for writing wait.
  for (const char* name : {"BULL.TXT", "new.txt", "fifo"}) {
    EXPECT_NE(DecideBulletinTarget(platform::SystemFileSystem(), dir / name, {}).write,
              BulletinWrite::kRefused)
        << name;
  }
  struct stat after;
  ASSERT_EQ(::stat(dir.path.c_str(), &after), 0);
  EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"BULL.TXT", "fifo"}));
  // Creating, renaming or removing an entry updates the directory's time, so this can also reveal
  // a temporary file that was made and deleted again, which the listing would miss.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFile(dir / "BULL.TXT"), "old");
}

}  // namespace
}  // namespace bulletin
