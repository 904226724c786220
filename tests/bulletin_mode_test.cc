// A new bulletin whose permission bits do not take: a disk that keeps no
// Unix modes (a FAT disk, through FUSE or faked by a preload), and root
// without CAP_FOWNER replacing another user's bulletin.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "board_fixture.h"

namespace {

using BulletinModeTest = BoardTest;

// The first of these programs that exists, or "".
std::string ProgramAt(std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    if (::access(path, X_OK) == 0) return path;
  }
  return "";
}

Invocation Command(const std::string& program, std::vector<std::string> arguments) {
  Invocation invocation;
  invocation.program = program;
  invocation.arguments = std::move(arguments);
  return invocation;
}

// The mode preload's answers, and hold_preload's where the new file is to
// be a named one (no O_TMPFILE) or its unnamed one cannot be linked.
struct ModeAnswers {
  int fchmod_error = 0;
  int fchmod_passes = 0;
  int fchown_error = 0;
  const char* fstatfs_type = nullptr;
  const char* file_kind = nullptr;  // MOLTNRAY_NO_TMPFILE, MOLTNRAY_NO_LINK or none
};

// The preloads as files in `directory`, so that any user may load them
// wherever the build lies.
void Preload(Invocation& invocation, const std::string& directory, const ModeAnswers& answers) {
  std::string mode = directory + "/mode_preload.so";
  std::string hold = directory + "/hold_preload.so";
  for (auto [from, to] : {std::pair{MOLTNRAY_MODE_PRELOAD, mode}, {MOLTNRAY_HOLD_PRELOAD, hold}}) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    ::chmod(to.c_str(), 0755);
  }
  invocation.environment["LD_PRELOAD"] = mode + ":" + hold;
  if (answers.fchmod_error != 0) {
    invocation.environment["MOLTNRAY_FCHMOD_ERROR"] = std::to_string(answers.fchmod_error);
    invocation.environment["MOLTNRAY_FCHMOD_PASSES"] = std::to_string(answers.fchmod_passes);
  }
  if (answers.fchown_error != 0) {
    invocation.environment["MOLTNRAY_FCHOWN_ERROR"] = std::to_string(answers.fchown_error);
  }
  if (answers.fstatfs_type != nullptr) {
    invocation.environment["MOLTNRAY_FSTATFS_TYPE"] = answers.fstatfs_type;
  }
  if (answers.file_kind != nullptr) invocation.environment[answers.file_kind] = "1";
}

// A mode change that the file system does not have never stops the write,
// nor one refused by a file system that keeps no modes (msdos and vfat
// share 0x4d44, exfat is 0x2011BAB0); refused anywhere else it is 5, and
// another failure keeps its own number. After a stop the earlier bulletin
// is as it was and no temporary file is left. The same as an ordinary user,
// whom the Debian build runs the suite as.
TEST_F(BulletinModeTest, AModeChangeStopsTheWriteOnlyWhereTheDiskKeepsModes) {
  WriteBoard(SmallBoard());
  const struct {
    const char* what;
    ModeAnswers answers;
    bool existing;  // a bulletin to replace, else a new one
    int exit_code;  // 0: the new bulletin is in place
    const char* stop;
  } cases[] = {
      {"ENOSYS, a new bulletin", {ENOSYS, 0, ENOSYS}, false, 0, ""},
      {"ENOSYS, replacing", {ENOSYS, 0, ENOSYS}, true, 0, ""},
      {"ENOSYS, named", {ENOSYS, 0, ENOSYS, nullptr, "MOLTNRAY_NO_TMPFILE"}, true, 0, ""},
      {"EOPNOTSUPP", {EOPNOTSUPP, 0, EOPNOTSUPP}, true, 0, ""},
      {"EPERM on msdos or vfat", {EPERM, 0, 0, "0x4d44"}, true, 0, ""},
      {"EPERM on exfat, a new bulletin", {EPERM, 0, 0, "0x2011BAB0"}, false, 0, ""},
      {"EPERM on exfat, named", {EPERM, 0, 0, "0x2011BAB0", "MOLTNRAY_NO_TMPFILE"}, true, 0, ""},
      {"EPERM on ext4", {EPERM, 0, 0, "0xEF53"}, true, 5, "Runtime error 005 at 0004:0008."},
      {"EPERM on this disk", {EPERM}, false, 5, "Runtime error 005 at 0004:0008."},
      {"EPERM on this disk, named",
       {EPERM, 0, 0, nullptr, "MOLTNRAY_NO_TMPFILE"},
       true,
       5,
       "Runtime error 005 at 0004:0008."},
      {"EIO on msdos", {EIO, 0, 0, "0x4d44"}, true, 160, "Runtime error 160 at 0004:0008."},
      // The unnamed file cannot be linked, so the bulletin is made again,
      // named: it may not fare worse than the first file did.
      {"EPERM on the second file only",
       {EPERM, 1, 0, nullptr, "MOLTNRAY_NO_LINK"},
       true,
       5,
       "Runtime error 005 at 0004:0008."},
      {"ENOSYS on both files", {ENOSYS, 0, 0, nullptr, "MOLTNRAY_NO_LINK"}, true, 0, ""},
      {"EPERM on msdos, both files", {EPERM, 0, 0, "0x4d44", "MOLTNRAY_NO_LINK"}, true, 0, ""},
  };
  std::vector<bool> users{false};
  if (::geteuid() == 0) users.push_back(true);
  for (bool as_nobody : users) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (as_nobody ? ", as user 65534" : ""));
      std::filesystem::remove(Bulletin());
      if (c.existing) {
        WriteFile(Bulletin(), "old");
        if (as_nobody) {
          ASSERT_EQ(::chown(Bulletin().c_str(), 65534, 65534), 0);
        }
      }
      Invocation invocation = Run({"1", "10", "U", Bulletin()});
      if (as_nobody) invocation = AsNobody(invocation);
      Preload(invocation, dir.path, c.answers);
      std::vector<std::string> before = ListDirectory(dir.path);
      Outcome outcome = RunProcess(invocation);
      EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.output << outcome.console;
      if (c.exit_code == 0) {
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
        EXPECT_TRUE(FileExists(Bulletin()) &&
                    MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));
        if (!c.existing) before.push_back("BULL.TXT");
        std::sort(before.begin(), before.end());
      } else {
        EXPECT_EQ(outcome.output, std::string(c.stop) + "\n");
        EXPECT_EQ(outcome.console, BannerText());
        if (c.existing) {
          EXPECT_EQ(ReadFile(Bulletin()), "old");
        }
      }
      EXPECT_EQ(ListDirectory(dir.path), before);
    }
  }
}

// Root in a hardened unit or a container, without CAP_FOWNER, replaces a
// bulletin that user 1234 owns: the new one is 1234's too, with every
// permission bit but setuid and setgid (a change of owner may clear those).
TEST_F(BulletinModeTest, RootWithoutCapFownerReplacesAnotherUsersBulletin) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a file as user 1234";
  std::string setpriv = ProgramAt({"/usr/bin/setpriv", "/bin/setpriv"});
  if (setpriv.empty()) GTEST_SKIP() << "no setpriv (util-linux) to drop CAP_FOWNER";
  Outcome probe = RunProcess(Command(setpriv, {"--bounding-set", "-fowner", "/bin/true"}));
  if (probe.exit_code != 0) {
    GTEST_SKIP() << "setpriv cannot drop CAP_FOWNER here: " << probe.console;
  }
  WriteBoard(SmallBoard());
  for (mode_t mode : {0644, 0600, 0440, 01664, 02664, 06755}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    WriteFile(Bulletin(), "old");
    ASSERT_EQ(::chown(Bulletin().c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(Bulletin().c_str(), mode), 0);
    struct stat before;
    ASSERT_EQ(::stat(Bulletin().c_str(), &before), 0);
    Invocation invocation =
        Run({"--bounding-set", "-fowner", MOLTNRAY_PROGRAM, "1", "10", "U", Bulletin()});
    invocation.program = setpriv;
    Outcome outcome = RunProcess(invocation);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));
    struct stat after;
    ASSERT_EQ(::stat(Bulletin().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 4321u);
    EXPECT_EQ(after.st_mode & 01777, mode & 01777);
    if ((mode & 06000) == 0) {
      EXPECT_EQ(after.st_mode & 07777, mode);
    }
    EXPECT_EQ(ListDirectory(dir.path),
              (std::vector<std::string>{"BULL.TXT", "config.1", "users.dat"}));
  }
}

// A FAT image mounted through FUSE for as long as it lives.
struct FatMount {
  std::string path;
  bool mounted = false;
  std::string why_not;  // when not mounted

  FatMount(const std::string& image, const std::string& at) : path(at) {
    std::string mkfs = ProgramAt({"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/bin/mkfs.fat"});
    std::string fusefat = ProgramAt({"/usr/bin/fusefat", "/bin/fusefat"});
    if (mkfs.empty() || fusefat.empty()) {
      why_not = "needs mkfs.fat and fusefat (Debian's dosfstools and fusefat)";
      return;
    }
    int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
      why_not = "cannot open /dev/fuse: " + std::string(std::strerror(errno));
      return;
    }
    ::close(fuse);
    ::mkdir(at.c_str(), 0755);
    Outcome made = RunProcess(Command(mkfs, {"-C", image, "4096"}));
    if (made.exit_code != 0) {
      why_not = "mkfs.fat failed: " + made.console;
      return;
    }
    Outcome mount = RunProcess(Command(fusefat, {"-o", "rw+", image, at}));
    struct stat image_status {};
    struct stat mount_status {};
    mounted = mount.exit_code == 0 && ::stat(image.c_str(), &image_status) == 0 &&
              ::stat(at.c_str(), &mount_status) == 0 && image_status.st_dev != mount_status.st_dev;
    if (!mounted) why_not = "fusefat cannot mount here: " + mount.console;
  }
  ~FatMount() {
    if (mounted && ::umount(path.c_str()) != 0) ::umount2(path.c_str(), MNT_DETACH);
  }
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;
};

// A DOS board's files on a FAT disk through FUSE, whose file system has no
// change of mode or owner at all: a new bulletin and one replacing it are
// written, whole, and nothing else is left there.
TEST_F(BulletinModeTest, ABoardOnAFatDiskThroughFuse) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FUSE file system";
  FatMount fat(dir / "fat.img", dir / "fat");
  if (!fat.mounted) GTEST_SKIP() << fat.why_not;
  board::WriteFileBytes(fat.path + "/config.1", board::EncodeConfig(fat.path));
  board::WriteFileBytes(fat.path + "/users.dat", board::EncodeUsers(SmallBoard()));
  std::vector<std::string> board = ListDirectory(fat.path);
  std::string bulletin = fat.path + "/BULL.TXT";
  for (const char* mode : {"U", "D"}) {
    SCOPED_TRACE(mode);
    Invocation invocation = Run({"1", "10", mode, bulletin});
    invocation.environment["SYSTEM"] = fat.path;
    Outcome outcome = RunProcess(invocation);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(outcome.console, CreatedText(bulletin));
    EXPECT_TRUE(MatchesGolden(ReadFile(bulletin),
                              *mode == 'U' ? "small_uploads.txt" : "small_downloads.txt"));
    std::vector<std::string> expected = board;
    expected.push_back("BULL.TXT");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListDirectory(fat.path), expected);
  }
}

}  // namespace
