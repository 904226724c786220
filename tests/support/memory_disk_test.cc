/*
 * Tests the in-memory file system in two ways. The fixture builds one tree twice, on the real disk
 * and in a MemoryDisk at the same path, then puts the same questions to both and takes the
 * system's answer as the right one. The plain tests further down use a memory tree alone and
 * compare it with answers written out in the test, which lets them cover other users, read faults,
 * a full disk and locks held elsewhere. In both, directories are made before what they hold, and
 * the running user matters while the tree is made, since an entry given no owner belongs to that
 * user.
 */
#include "support/memory_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bulletin/bulletin_target.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using platform::FileKind;
using platform::PathKind;

// The same tree on the disk and in memory, at the same path, owned by the
// user running the test: each answers every question alike.
class SameTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before anything is added: entries made below without an owner take the running user's
    // id, as the real files take the effective user's.
    disk.RunAs(static_cast<std::uint32_t>(::geteuid()), static_cast<std::uint32_t>(::getegid()));
    // The directories on the way, as the system has them.
    std::string made;
    // Works from the top down, because AddDirectory needs the parent to exist: for /a/b it makes
    // /a, then /a/b.
    for (const std::string& part : Parts(dir.path)) {
      made += "/" + part;
      struct stat status {};
      ASSERT_EQ(::stat(made.c_str(), &status), 0);
      // st_mode also holds the file type, which a Node keeps apart as its kind: 040755 & 07777
      // leaves 0755. The owner is passed because these directories may belong to someone other
      // than the running user.
      disk.AddDirectory(made, status.st_mode & 07777, status.st_uid);
    }
    // The ten bytes matter to the read test, which asks for a range that runs past their end.
    File("users.dat", "0123456789");
    Directory("sub");
    File("sub/BULL.TXT", "bulletin");
    Link("to_file", "users.dat");
    Link("to_sub", "sub");
    Link("dangling", "nothing");
    // The two links lead to each other, so following either one never arrives. A symbolic link may
    // be made before its target exists, so loop_a can come first.
    Link("loop_a", "loop_b");
    Link("loop_b", "loop_a");
    Fifo("fifo");
    HardLink("second_name", "users.dat");
    File("Mixed.Case", "x");
    File("secret", "s", 0600);
    Directory("closed", 0700);
    File("closed/inner", "i");
    Directory("sticky", 01777);
    File("sticky/H", "h");
  }

  // Iterating an absolute path yields the root "/" as its first part; it is left out because
  // MemoryDisk has its root from the start and SetUp puts the slashes back itself.
  static std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(path)) {
      if (part != "/") parts.push_back(part.string());
    }
    return parts;
  }
  // Makes the file on both sides. The chmod is needed because the umask takes bits away from the
  // mode a new file gets, while the memory tree stores `mode` as given.
  void File(const std::string& name, const std::string& bytes, std::uint32_t mode = 0644) {
    WriteFile(dir / name, bytes);
    ::chmod((dir / name).c_str(), mode);
    disk.AddFile(dir / name, std::string_view(bytes), mode);
  }
  // As with File, the chmod sets the exact mode, including the sticky bit of 01777, whatever the
  // umask is.
  void Directory(const std::string& name, std::uint32_t mode = 0755) {
    std::filesystem::create_directory(dir / name);
    ::chmod((dir / name).c_str(), mode);
    disk.AddDirectory(dir / name, mode);
  }
  // `target` is stored as written, not joined to `dir`, so both links are relative and are
  // resolved from the directory that holds them.
  void Link(const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, dir / name);
    disk.AddLink(dir / name, target);
  }
  // A failed assert returns before AddSpecial, so memory never gets a FIFO that the disk lacks.
  void Fifo(const std::string& name) {
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    disk.AddSpecial(dir / name, MemoryDisk::Kind::kFifo, 0644);
  }
  // Unlike a symbolic link's target, `existing` is a name under `dir` and must already be there on
  // both sides; it gains a second name for the same file, so its link count rises.
  void HardLink(const std::string& name, const std::string& existing) {
    std::filesystem::create_hard_link(dir / existing, dir / name);
    disk.AddHardLink(dir / name, dir / existing);
  }

  TempDir dir;
  MemoryDisk disk;
};

// The names cover a link in the middle of a path, a link to nothing, a loop, a path that goes on
// through a regular file, a name that differs from Mixed.Case only in case, and a ".." step.
TEST_F(SameTreeTest, LooksAtEachNameAsTheSystemDoes) {
  platform::FileSystem& system = platform::SystemFileSystem();
  const std::vector<std::string> names = {
      "users.dat",   "sub",         "sub/BULL.TXT", "to_file",          "to_sub/BULL.TXT",
      "dangling",    "loop_a",      "fifo",         "missing",          "missing/deeper",
      "users.dat/x", "second_name", "mixed.case",   "sub/../users.dat",
  };
  for (const std::string& name : names) {
    const std::string path = dir / name;
    const platform::PathFacts real = system.LookAtPath(path);
    const platform::PathFacts memory = disk.LookAtPath(path);
    EXPECT_EQ(memory.kind, real.kind) << name;
    EXPECT_EQ(memory.existing, real.existing) << name;
    EXPECT_EQ(memory.readable, real.readable) << name;
    EXPECT_EQ(memory.writable, real.writable) << name;
    EXPECT_EQ(memory.sticky, real.sticky) << name;
    EXPECT_EQ(system.ExistingPart(path), disk.ExistingPart(path)) << name;
    EXPECT_EQ(system.RealPath(path), disk.RealPath(path)) << name;
    EXPECT_EQ(system.HostPath(path), disk.HostPath(path)) << name;
  }
}

TEST_F(SameTreeTest, GathersATargetsFactsAsTheSystemDoes) {
  platform::FileSystem& system = platform::SystemFileSystem();
  const std::vector<std::string> names = {
      "users.dat", "sub/BULL.TXT", "SUB/bull.txt", "to_file",     "to_sub/NEW.TXT", "dangling",
      "loop_a",    "fifo",         "missing/x",    "second_name", "new.txt",        "sub",
  };
  for (const std::string& name : names) {
    const platform::TargetFacts real = system.GatherTargetFacts(dir / name);
    const platform::TargetFacts memory = disk.GatherTargetFacts(dir / name);
    EXPECT_EQ(memory.lookup.error_number, real.lookup.error_number) << name;
    EXPECT_EQ(memory.links.size(), real.links.size()) << name;
    // The size check above does not stop the test when it fails, so the loop is bounded by both
    // lists and compares only the links that both have.
    for (std::size_t i = 0; i < memory.links.size() && i < real.links.size(); ++i) {
      EXPECT_EQ(memory.links[i].owner, real.links[i].owner) << name;
      EXPECT_EQ(memory.links[i].leads_to_existing, real.links[i].leads_to_existing) << name;
      EXPECT_EQ(memory.links[i].leads_to_owner, real.links[i].leads_to_owner) << name;
    }
    EXPECT_EQ(memory.user, real.user) << name;
    EXPECT_EQ(memory.path, real.path) << name;
    EXPECT_EQ(memory.directory, real.directory) << name;
    EXPECT_EQ(memory.name, real.name) << name;
    EXPECT_EQ(memory.directory_owner, real.directory_owner) << name;
    EXPECT_EQ(memory.directory_write_error, real.directory_write_error) << name;
    EXPECT_EQ(memory.kind, real.kind) << name;
    EXPECT_EQ(memory.link_count, real.link_count) << name;
    EXPECT_EQ(memory.mode, real.mode) << name;
    EXPECT_EQ(memory.owner, real.owner) << name;
    EXPECT_EQ(memory.file_write_error, real.file_write_error) << name;
    // Only whether an id is known is compared, not its value: the two trees are separate, and
    // nothing makes their ids agree.
    EXPECT_EQ(memory.file_id.known, real.file_id.known) << name;
  }
}

TEST_F(SameTreeTest, OpensAndReadsAsTheSystemDoes) {
  platform::FileSystem& system = platform::SystemFileSystem();
  for (const char* name :
       {"users.dat", "to_file", "sub", "missing", "missing/x", "dangling", "second_name"}) {
    const std::string path = dir / name;
    platform::File real_file;
    platform::File memory_file;
    const platform::Status real = system.OpenForReading(path, real_file);
    const platform::Status memory = disk.OpenForReading(path, memory_file);
    EXPECT_EQ(memory.error_number, real.error_number) << name;
    // A name that neither side opens has already been compared by its error, and there is nothing
    // to read from it.
    if (!real.ok() || !memory.ok()) continue;
    char real_bytes[4] = {};
    char memory_bytes[4] = {};
    std::size_t real_got = 0;
    std::size_t memory_got = 0;
    // Four bytes from offset 8 of a ten-byte file: the read must succeed with got at 2 and the
    // bytes "89", since reaching the end is a short read and not an error.
    EXPECT_TRUE(system.ReadAt(real_file, real_bytes, 4, 8, &real_got).ok());
    EXPECT_TRUE(disk.ReadAt(memory_file, memory_bytes, 4, 8, &memory_got).ok());
    EXPECT_EQ(std::string(memory_bytes, memory_got), std::string(real_bytes, real_got)) << name;
    EXPECT_TRUE(disk.CloseFile(memory_file).ok());
  }
  // The three names have a link as the last part, no link at all, and a link as a directory on the
  // way.
  for (const char* name : {"to_file", "users.dat", "to_sub/BULL.TXT"}) {
    platform::File real_file;
    platform::File memory_file;
    EXPECT_EQ(disk.OpenForReadingWithoutLinks(dir / name, memory_file).error_number,
              system.OpenForReadingWithoutLinks(dir / name, real_file).error_number)
        << name;
  }
}

// A bulletin written to each name, as decided from each one's facts: the
// same bytes, mode and names left in the directory on both.
TEST_F(SameTreeTest, WritesABulletinAsTheSystemDoes) {
  platform::FileSystem& system = platform::SystemFileSystem();
  // The tree is not reset between names, so each write starts from what the ones before it left.
  // second_name and to_file both reach the file of users.dat, one as a hard link and the other
  // through a symbolic link.
  for (const char* name : {"new.txt", "sub/BULL.TXT", "second_name", "to_file", "secret"}) {
    const std::string path = dir / name;
    // Each side gets a target decided from its own facts, because a target carries ids that mean
    // something only in the file system they came from.
    const platform::BulletinTarget real_target = bulletin::DecideBulletinTarget(system, path, {});
    const platform::BulletinTarget memory_target = bulletin::DecideBulletinTarget(disk, path, {});
    EXPECT_EQ(memory_target.write, real_target.write) << name;
    EXPECT_EQ(memory_target.reason, real_target.reason) << name;
    const std::string_view pieces[] = {"the new ", "bulletin"};
    platform::Status real;
    platform::Status memory;
    {
      // The inner block ends the life of `out` before the bytes and the directory are compared.
      platform::ReplacementFile out;
      real = system.BeginReplacement(real_target, out);
      if (real.ok()) real = system.CommitReplacement(out, pieces);
    }
    {
      platform::ReplacementFile out;
      memory = disk.BeginReplacement(memory_target, out);
      if (memory.ok()) memory = disk.CommitReplacement(out, pieces);
    }
    EXPECT_EQ(memory.error_number, real.error_number) << name;
    EXPECT_EQ(disk.BytesOf(path), ReadFile(path)) << name;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0) << name;
    // Find and stat both follow links, so for to_file this compares the mode of the file it leads
    // to.
    EXPECT_EQ(disk.Find(path)->mode, status.st_mode & 07777) << name;
    // A temporary name left behind on one side only would show up here.
    EXPECT_EQ(disk.NamesIn(dir.path), ListDirectory(dir.path)) << name;
  }
  // The other name of a file written in place shows the new bulletin too.
  EXPECT_EQ(disk.BytesOf(dir / "users.dat"), ReadFile(dir / "users.dat"));
}

// The names whose answers depend on who asks.
const char* const kAccessNames[] = {
    "users.dat", "secret",   "closed",  "closed/inner", "closed/new",   "sticky",
    "sticky/H",  "sticky/N", "to_file", "new.txt",      "sub/BULL.TXT",
};

// How many answers differ, each told on standard error.
int Mismatches(MemoryDisk& disk, const TempDir& dir) {
  // Counts differences by hand instead of using EXPECT, because one caller runs this in a forked
  // child, where a failure recorded by the test framework would never reach the parent.
  platform::FileSystem& system = platform::SystemFileSystem();
  int mismatches = 0;
  auto expect = [&](bool same, const char* what, const char* name) {
    if (same) return;
    ++mismatches;
    // Standard error is unbuffered, so these lines are not lost when the child leaves through
    // _exit.
    std::fprintf(stderr, "%s differs for %s\n", what, name);
  };
  for (const char* name : kAccessNames) {
    const std::string path = dir / name;
    const platform::PathFacts real = system.LookAtPath(path);
    const platform::PathFacts memory = disk.LookAtPath(path);
    expect(memory.kind == real.kind, "kind", name);
    expect(memory.existing == real.existing, "existing", name);
    expect(memory.readable == real.readable, "readable", name);
    expect(memory.writable == real.writable, "writable", name);
    const platform::TargetFacts real_target = system.GatherTargetFacts(path);
    const platform::TargetFacts memory_target = disk.GatherTargetFacts(path);
    expect(memory_target.lookup.error_number == real_target.lookup.error_number, "lookup", name);
    expect(memory_target.directory_write_error == real_target.directory_write_error,
           "directory_write_error", name);
    expect(memory_target.directory_write_denied == real_target.directory_write_denied,
           "directory_write_denied", name);
    expect(memory_target.file_write_error == real_target.file_write_error, "file_write_error",
           name);
    platform::File real_file;
    platform::File memory_file;
    expect(disk.OpenForReading(path, memory_file).error_number ==
               system.OpenForReading(path, real_file).error_number,
           "open", name);
  }
  return mismatches;
}

// SetUp has already made the memory disk run as the real effective user, so this compares the
// owner's answers, or root's when the tests run as root.
TEST_F(SameTreeTest, ModesAnswerAlikeForTheOwner) { EXPECT_EQ(Mismatches(disk, dir), 0); }

TEST_F(SameTreeTest, ModesAnswerAlikeForAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become user 65534";
  // Giving up root cannot be undone in the same process, so a child does it. The child works on
  // its own copy of the fixture, and its _exit runs no destructors, which leaves the shared
  // directory to the parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once the user is no longer root, setgid would be refused. 255
    // is kept for a failure here, which is why the count below is capped at 254; uncapped, 256
    // differences would be cut to eight bits and read as 0.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
    // MemoryDisk does not follow the process's ids and has to be told. For a user other than 0
    // this also drops root's rights.
    disk.RunAs(65534, 65534);
    ::_exit(std::min(Mismatches(disk, dir), 254));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // False if a signal ended the child, in which case there is no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the answers that differ are on standard error";
}

// What a user other than the files' owners may do, and what root may.
struct AccessCase {
  // Passed to RunAs as the group id too.
  std::uint32_t user;
  const char* path;
  PathKind kind;
  // Also what OpenForReading must answer, so the facts and a real open cannot drift apart.
  bool readable;
  bool writable;
};

TEST(MemoryDiskTest, ModesAndOwnersDecideWhatTheRunningUserMay) {
  // For user 65534, root's 0644 file leaves reading only, 0600 leaves nothing, and a 0600 file of
  // its own allows both. /closed/file is itself 0644, but its directory is 0700, so the lookup
  // stops there. User 0 is held back by neither.
  const AccessCase cases[] = {
      {65534, "/bbs/users.dat", PathKind::kRegularFile, true, false},
      {65534, "/bbs/secret", PathKind::kRegularFile, false, false},
      {65534, "/bbs/mine", PathKind::kRegularFile, true, true},
      {65534, "/closed/file", PathKind::kNotSearchable, false, false},
      {0, "/closed/file", PathKind::kRegularFile, true, true},
      {0, "/bbs/secret", PathKind::kRegularFile, true, true},
  };
  for (const AccessCase& c : cases) {
    MemoryDisk disk;
    disk.AddDirectory("/bbs", 0755, 0);
    disk.AddFile("/bbs/users.dat", std::string_view("x"), 0644, 0);
    disk.AddFile("/bbs/secret", std::string_view("x"), 0600, 0);
    disk.AddFile("/bbs/mine", std::string_view("x"), 0600, 65534);
    disk.AddDirectory("/closed", 0700, 0);
    disk.AddFile("/closed/file", std::string_view("x"), 0644, 0);
    // The tree is made first, as the default user 0, and every entry names its owner, so switching
    // the user changes only who asks.
    disk.RunAs(c.user, c.user);
    const platform::PathFacts facts = disk.LookAtPath(c.path);
    EXPECT_EQ(facts.kind, c.kind) << c.user << " " << c.path;
    EXPECT_EQ(facts.readable, c.readable) << c.user << " " << c.path;
    EXPECT_EQ(facts.writable, c.writable) << c.user << " " << c.path;
    platform::File file;
    EXPECT_EQ(disk.OpenForReading(c.path, file).ok(), c.readable) << c.user << " " << c.path;
  }
}

TEST(MemoryDiskTest, CaseIsIgnoredOnlyWhereTheDiskIgnoresIt) {
  for (bool ignores : {false, true}) {
    MemoryDisk disk;
    // When on, /bbs/users.dat is found as it is spelled, so HostPath below keeps that spelling;
    // when off, it has to search for the entries' own names and returns /BBS/USERS.DAT.
    disk.ignores_case = ignores;
    disk.AddDirectory("/BBS");
    disk.AddFile("/BBS/USERS.DAT", std::string_view("x"));
    platform::File file;
    EXPECT_EQ(disk.OpenForReading("/bbs/users.dat", file).ok(), ignores);
    // The host's names are matched either way, each part to its one entry.
    EXPECT_EQ(disk.HostPath("\\bbs\\users.dat"), ignores ? "/bbs/users.dat" : "/BBS/USERS.DAT");
    // Only a disk that tells case apart can hold both USERS.DAT and users.DAT.
    if (!ignores) {
      // Two entries that match: neither is taken.
      disk.AddFile("/BBS/users.DAT", std::string_view("y"));
      // Each part is settled on its own: "bbs" has one match and becomes "BBS", while "Users.dat"
      // has two and stays as it was asked for.
      EXPECT_EQ(disk.HostPath("/bbs/Users.dat"), "/BBS/Users.dat");
    }
  }
}

TEST(MemoryDiskTest, FaultsComeWhereTheyArePut) {
  MemoryDisk disk;
  disk.AddDirectory("/bbs");
  disk.AddFile("/bbs/users.dat", std::string(5000, 'u'));
  disk.read_faults.push_back({"/bbs/users.dat", 4000, platform::kReadFault});
  platform::File file;
  ASSERT_TRUE(disk.OpenForReading("/bbs/users.dat", file).ok());
  char buffer[1000];
  std::size_t got = 0;
  // Covers bytes 3000 to 3999 and so ends just before the bad byte at 4000; the next read starts
  // on it.
  EXPECT_TRUE(disk.ReadAt(file, buffer, 1000, 3000, &got).ok());
  EXPECT_EQ(got, 1000u);
  const platform::Status failed = disk.ReadAt(file, buffer, 1000, 4000, &got);
  EXPECT_EQ(failed.error_number, platform::kReadFault);
  EXPECT_EQ(failed.operation, platform::Operation::kRead);
  // A whole-file read covers the bad byte too.
  std::string whole;
  // The limit of 10000 is above the file's 5000 bytes, so it does not stop the read short of byte
  // 4000.
  EXPECT_EQ(disk.ReadFileUpTo("/bbs/users.dat", 10000, &whole).error_number, platform::kReadFault);
}

// One replacement of /bbs/H (0640, owned by 1234, in a directory of
// `directory_mode` owned by root) as `user`, with the faults of `refuse`.
struct ReplaceCase {
  const char* name;
  std::uint32_t user;
  std::uint32_t directory_mode;
  // None means no limit.
  std::optional<std::int64_t> free_bytes;
  bool rename_refused;
  // 0, together with Operation::kNone, where the replacement must succeed; otherwise `operation`
  // names the step that must fail.
  int error_number;
  platform::Operation operation;
};

TEST(MemoryDiskTest, AReplacementPutsTheWholeFileInPlaceOrNothing) {
  // With 3 bytes free, the first piece, "new " of 4 bytes, does not fit, so the failure is a
  // write. In a sticky directory anyone who may write can add a file, but only root or the owner
  // of the entry or the directory may replace it; user 65534 therefore gets as far as the rename.
  const ReplaceCase cases[] = {
      {"done", 1234, 0777, std::nullopt, false, 0, platform::Operation::kNone},
      {"disk full", 1234, 0777, 3, false, platform::kDiskFull, platform::Operation::kWrite},
      {"rename refused", 1234, 0777, std::nullopt, true, platform::kAccessDenied,
       platform::Operation::kRename},
      {"sticky, another's", 65534, 01777, std::nullopt, false, platform::kAccessDenied,
       platform::Operation::kRename},
      {"sticky, root", 0, 01777, std::nullopt, false, 0, platform::Operation::kNone},
  };
  for (const ReplaceCase& c : cases) {
    MemoryDisk disk;
    disk.AddDirectory("/bbs", c.directory_mode, 0);
    disk.AddFile("/bbs/H", std::string_view("old"), 0640, 1234);
    disk.RunAs(c.user, c.user);
    // Set after the tree is made, so the limit bears on the replacement and not on "old".
    disk.free_bytes = c.free_bytes;
    if (c.rename_refused) disk.refused_renames.push_back({"/bbs/H", platform::kAccessDenied});
    const platform::TargetFacts facts = disk.GatherTargetFacts("/bbs/H");
    platform::BulletinTarget target;
    // The target is filled in by hand from the facts, without DecideBulletinTarget, so that every
    // case takes the replace path, even where the rename is bound to be refused.
    target.write = platform::BulletinWrite::kReplace;
    target.path = facts.path;
    target.directory = facts.directory;
    target.name = facts.name;
    target.directory_id = facts.directory_id;
    target.file_id = facts.file_id;
    target.mode = facts.mode;
    target.owner = facts.owner;
    target.group = facts.group;
    platform::ReplacementFile out;
    platform::Status status = disk.BeginReplacement(target, out);
    // Beginning must work in every case: the faults are due only at the write or the rename.
    ASSERT_TRUE(status.ok()) << c.name;
    const std::string_view pieces[] = {"new ", "bytes"};
    // Splitting the pieces shows that earlier appends and those given at the commit end up in one
    // file, "new bytes". After a failed append the commit is skipped, so `status` keeps the first
    // error.
    status = disk.AppendToReplacement(out, std::span(pieces).first(1));
    if (status.ok()) status = disk.CommitReplacement(out, std::span(pieces).subspan(1));
    EXPECT_EQ(status.error_number, c.error_number) << c.name;
    EXPECT_EQ(status.operation, c.operation) << c.name;
    EXPECT_EQ(disk.BytesOf("/bbs/H"), status.ok() ? "new bytes" : "old") << c.name;
    // `out` is still alive here, so the temporary name must be gone by the end of the failing or
    // committing call itself, not only once `out` is destroyed.
    EXPECT_EQ(disk.NamesIn("/bbs"), std::vector<std::string>{"H"}) << c.name;
    if (status.ok()) {
      EXPECT_EQ(disk.Find("/bbs/H")->mode, 0640u) << c.name;
      // The owner comes from the target and not from who wrote: in the case run by root the new
      // file still belongs to 1234.
      EXPECT_EQ(disk.Find("/bbs/H")->owner, 1234u) << c.name;
    }
  }
}

TEST(MemoryDiskTest, ALockIsTakenHeldByAnotherOrRefusedByWhatIsThere) {
  MemoryDisk disk;
  disk.AddDirectory("/bbs");
  disk.AddDirectory("/bbs/D.lock");
  disk.AddSpecial("/bbs/S.lock", MemoryDisk::Kind::kSocket);
  disk.AddFile("/bbs/H.lock", std::string_view());
  // The file exists and is an ordinary one, so the lock is what keeps the caller out.
  disk.locks_held["/bbs/H.lock"] = 4321;

  platform::FileLock lock;
  platform::LockTry tried;
  // Nothing is at N.lock yet: taking the lock creates the file and leaves it open in `lock`.
  EXPECT_TRUE(disk.TryLockFile("/bbs/N.lock", lock, &tried).ok());
  EXPECT_NE(lock.file.handle, platform::kNoHandle);
  EXPECT_NE(disk.Find("/bbs/N.lock"), nullptr);

  platform::FileLock other;
  // A lock held elsewhere is an answer and not an error. The status is ok, so a caller has to look
  // at `held`, or at the handle, before it believes it has the lock.
  EXPECT_TRUE(disk.TryLockFile("/bbs/H.lock", other, &tried).ok());
  EXPECT_TRUE(tried.held);
  EXPECT_EQ(tried.holder, 4321);
  EXPECT_EQ(other.file.handle, platform::kNoHandle);
  std::int64_t holder = 0;
  EXPECT_TRUE(disk.LockHeldNow("/bbs/H.lock", &holder));
  EXPECT_EQ(holder, 4321);

  // Where something other than a file is in the way the call does fail, and `kind` tells what is
  // there. `tried` is reused between calls, so each one has to write its own kind.
  EXPECT_EQ(disk.TryLockFile("/bbs/D.lock", other, &tried).error_number, platform::kAccessDenied);
  EXPECT_EQ(tried.kind, PathKind::kDirectory);
  EXPECT_EQ(disk.TryLockFile("/bbs/S.lock", other, &tried).error_number, platform::kAccessDenied);
  EXPECT_EQ(tried.kind, PathKind::kSocket);
}

}  // namespace
