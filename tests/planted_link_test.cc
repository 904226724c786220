// Links that another user put in the bulletin's way: a root run follows a
// link only when its owner is the user running the program, root, or the
// owner of what it leads to; a block device is never written.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "board_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 12345;

class PlantedLinkTest : public BoardTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
    WriteBoard(SmallBoard());
    // A directory of the unprivileged user, where the bulletin goes, and
    // root's own files elsewhere.
    ASSERT_EQ(::mkdir(pub.c_str(), 0755), 0);
    ASSERT_EQ(::chown(pub.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::mkdir(secret.c_str(), 0755), 0);
    WriteFile(secret + "/target.txt", kRootsFile);
    WriteFile(pub + "/own.txt", "nobody's file");
    ASSERT_EQ(::chown((pub + "/own.txt").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod((pub + "/own.txt").c_str(), 0666), 0);
  }

  // A symbolic link at `path` to `target`, as user `owner` made it.
  static void Plant(const std::string& path, const std::string& target, uid_t owner) {
    std::filesystem::remove(path);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
  }

  void ExpectRefused(const Invocation& invocation) {
    std::vector<std::string> in_pub = ListDirectory(pub);
    std::vector<std::string> in_secret = ListDirectory(secret);
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 5);
    EXPECT_EQ(outcome.output, "Runtime error 005 at 0004:0001.\n");
    EXPECT_EQ(ReadFile(secret + "/target.txt"), kRootsFile);
    EXPECT_EQ(ReadFile(pub + "/own.txt"), "nobody's file");
    EXPECT_EQ(ListDirectory(pub), in_pub);
    EXPECT_EQ(ListDirectory(secret), in_secret);
  }

  static constexpr const char* kRootsFile = "root's own file\n";
  std::string pub = dir / "pub";
  std::string secret = dir / "secret";
};

TEST_F(PlantedLinkTest, ARootRunRefusesLinksAnotherUserPlanted) {
  const struct {
    const char* how;
    std::string link;
    std::string target;
    std::string bulletin;
  } cases[] = {
      {"to root's file", pub + "/BULL.TXT", secret + "/target.txt", pub + "/BULL.TXT"},
      {"to a file it would create", pub + "/BULL.TXT", secret + "/new.txt", pub + "/BULL.TXT"},
      // The link's owner owns the directory, but no file there yet: root
      // would make the file that user chose.
      {"to a missing file in its owner's directory", pub + "/BULL.TXT", pub + "/chosen.txt",
       pub + "/BULL.TXT"},
      {"to a missing file by a relative name", pub + "/BULL.TXT", "chosen.txt", pub + "/BULL.TXT"},
      {"to root's directory", pub + "/sub", secret, pub + "/sub/target.txt"},
      {"found by the case lookup", pub + "/BULL.TXT", secret + "/target.txt", pub + "/bull.txt"},
      {"by way of a relative link", pub + "/BULL.TXT", "../secret/target.txt", pub + "/BULL.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Plant(c.link, c.target, kNobody);
    ExpectRefused(Run({"1", "10", "U", c.bulletin}));
    std::filesystem::remove(c.link);
  }
}

TEST_F(PlantedLinkTest, LinksOfTrustedOwnersAreFollowed) {
  const struct {
    const char* how;
    std::string target;
    uid_t owner;
    std::string written;
  } cases[] = {
      {"the other user's link to its own file", "own.txt", kNobody, pub + "/own.txt"},
      {"root's link to root's file", secret + "/target.txt", 0, secret + "/target.txt"},
      {"root's link to a file not made yet", secret + "/new.txt", 0, secret + "/new.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Plant(pub + "/BULL.TXT", c.target, c.owner);
    Outcome outcome = RunProcess(Run({"1", "10", "U", pub + "/BULL.TXT"}));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(ReadFile(c.written), Golden("small_uploads.txt"));
    struct stat status;
    ASSERT_EQ(::lstat((pub + "/BULL.TXT").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
  }
}

TEST_F(PlantedLinkTest, AnOrdinaryUserFollowsItsOwnLinksButNotAStrangers) {
  std::string shared = dir / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  Invocation invocation = AsNobody(Run({"1", "10", "U", shared + "/BULL.TXT"}));

  Plant(shared + "/BULL.TXT", pub + "/own.txt", kStranger);
  ExpectRefused(invocation);

  Plant(shared + "/BULL.TXT", pub + "/own.txt", kNobody);
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(ReadFile(pub + "/own.txt"), Golden("small_uploads.txt"));
}

TEST_F(PlantedLinkTest, ABlockDeviceIsNeverWritten) {
  // A device number no driver answers: nothing could be written even if
  // the run tried.
  std::string device = secret + "/disk";
  if (::mknod(device.c_str(), S_IFBLK | 0600, makedev(240, 0)) != 0) {
    GTEST_SKIP() << "cannot make a block device here";
  }
  WriteFile(secret + "/target.txt", kRootsFile);
  ExpectRefused(Run({"1", "10", "U", device}));
  // Even through a link that root made.
  Plant(pub + "/BULL.TXT", device, 0);
  ExpectRefused(Run({"1", "10", "U", pub + "/BULL.TXT"}));
}

}  // namespace
