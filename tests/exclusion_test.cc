// Users left out of the table by name, in whole runs on one thread and on
// several with small blocks: which records a name leaves out, exclude files
// that are pipes, FIFOs or endless devices, and what --check says of them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>
#include <thread>

#include "board_fixture.h"

namespace {

// The thread settings a run is tried with: the single-thread pass, and the
// threaded scan with blocks whose edges fall between any two records.
const struct {
  const char* threads;
  const char* block_records;
} kThreadSettings[] = {{"1", ""}, {"3", "1"}, {"4", "3"}};

// Stored names at the edges of the alphabet, in code page 437. Every count
// is 0, so that the totals stay the same whoever is left out.
const char* const kStoredNames[] = {
    "ZORRO",
    "liz",
    "Aaron",
    "ZZ Top",
    "Ozzy",
    "@",
    "`",
    "[",
    "{",
    "a@z",
    "A`Z",
    "a[z",
    "A{Z",
    "Ren\x82" /* René */,
    "Ren\x90" /* RenÉ */,
    "Zo\x89" /* Zoë */,
    "Plain User",
    "plain user  ",
};

std::vector<board::BoardUser> EdgeBoard(const std::set<std::string>& left_out = {}) {
  std::vector<board::BoardUser> users;
  for (const char* name : kStoredNames) {
    if (left_out.count(name) == 0) users.push_back({name, "Town", 0, 0, 0.0, 0.0});
  }
  return users;
}

class ExclusionTest : public BoardTest {
 protected:
  Outcome RunExcluding(std::vector<std::string> arguments, const char* threads,
                       const char* block_records) {
    for (const char* operand : {"1", "-1", "U"}) arguments.push_back(operand);
    arguments.push_back(Bulletin());
    Invocation invocation = Run(arguments);
    invocation.environment["MOLTNRAY_THREADS"] = threads;
    invocation.environment["MOLTNRAY_BLOCK_RECORDS"] = block_records;
    return RunProcess(invocation);
  }

  // The bulletin of every user but those named.
  std::string BulletinWithout(const std::set<std::string>& left_out) {
    WriteBoard(EdgeBoard(left_out));
    EXPECT_EQ(RunProcess(Run({"1", "-1", "U", Bulletin()})).exit_code, 0);
    std::string bulletin = ReadFile(Bulletin());
    WriteBoard(EdgeBoard());
    return bulletin;
  }
};

TEST_F(ExclusionTest, ANameLeavesOutTheRecordsItMatchesOnEveryThreadSetting) {
  const struct {
    const char* given;
    std::set<std::string> left_out;
  } cases[] = {
      // Case is folded for every letter, z and Z too, on either side.
      {"zorro", {"ZORRO"}},
      {"Zorro", {"ZORRO"}},
      {"LIZ", {"liz"}},
      {"aaron", {"Aaron"}},
      {"zz top", {"ZZ Top"}},
      {"OZZY", {"Ozzy"}},
      {"A@Z", {"a@z"}},
      {"a`z", {"A`Z"}},
      {"A[Z", {"a[z"}},
      {"a{z", {"A{Z"}},
      {"PLAIN USER", {"Plain User", "plain user  "}},
      // ... but not the characters beside the letters, 32 apart as the
      // cases are.
      {"@", {"@"}},
      {"`", {"`"}},
      {"[", {"["}},
      {"{", {"{"}},
      // Spaces and tabs around a name are cut off.
      {" \tliz\t ", {"liz"}},
      {"Zorro\t", {"ZORRO"}},
      // Typed in UTF-8: René is Ren 82 in users.dat; É (90) is not é.
      {"Ren\xC3\xA9", {"Ren\x82"}},
      {"REN\xC3\xA9", {"Ren\x82"}},
      {"Ren\xC3\x89", {"Ren\x90"}},
      {"ZO\xC3\xAB", {"Zo\x89"}},
      {"Ren\x82", {"Ren\x82"}},  // given in code page 437 already
      // Ë is not in code page 437: the name matches nobody.
      {"ZO\xC3\x8B", {}},
      {"No Such User", {}},
  };
  WriteBoard(EdgeBoard());
  for (const auto& c : cases) {
    std::string expected = BulletinWithout(c.left_out);
    for (const auto& setting : kThreadSettings) {
      SCOPED_TRACE(std::string("--exclude '") + c.given + "', threads " + setting.threads +
                   ", blocks of " + setting.block_records);
      WriteFile(Bulletin(), "earlier");
      Outcome outcome =
          RunExcluding({"--exclude", c.given}, setting.threads, setting.block_records);
      EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
      EXPECT_EQ(ReadFile(Bulletin()), expected);
    }
  }
}

// Opens `path` for writing once a reader has it open (ten seconds at most)
// and writes `text` into it.
void WriteIntoFifo(const std::string& path, const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int fd = -1;
  while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(fd, 0) << "no reader opened " << path;
  ::fcntl(fd, F_SETFL, 0);
  // Later than the open, as a slow writer would be.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

TEST_F(ExclusionTest, AnExcludeFileIsReadToItsEndWhateverItIs) {
  WriteBoard(EdgeBoard());
  const std::string names = "; two of them\nliz\r\nOzzy\n";
  std::string expected = BulletinWithout({"liz", "Ozzy"});

  // A FIFO whose writer comes after the program opened it.
  std::string fifo = dir / "names.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& setting : kThreadSettings) {
    std::thread writer(WriteIntoFifo, fifo, names);
    Outcome outcome =
        RunExcluding({"--exclude-file", fifo}, setting.threads, setting.block_records);
    writer.join();
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(ReadFile(Bulletin()), expected) << setting.threads;
  }

  // A pipe, as <(...) gives, whose writer is slow to write.
  WriteFile(Bulletin(), "earlier");
  Invocation piped =
      Run({"-c", "{ sleep 0.2; printf '" + names + "'; } | exec \"$0\" \"$@\"", MOLTNRAY_PROGRAM,
           "--exclude-file", "/dev/stdin", "1", "-1", "U", Bulletin()});
  piped.program = "/bin/sh";
  Outcome outcome = RunProcess(piped);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(ReadFile(Bulletin()), expected);
}

TEST_F(ExclusionTest, AnExcludeFileOverOneMebibyteStopsTheRunBeforeAnythingElse) {
  WriteBoard(EdgeBoard());
  // 1048576 bytes are allowed, one more is not.
  std::string comments(1048576, ';');
  comments[1048575] = '\n';
  WriteFile(dir / "names.txt", comments + "liz\n");
  WriteFile(dir / "just.txt", comments);
  std::string expected = BulletinWithout({});
  ASSERT_EQ(RunExcluding({"--exclude-file", dir / "just.txt"}, "1", "").exit_code, 0);
  EXPECT_EQ(ReadFile(Bulletin()), expected);

  const struct {
    std::string file;
    std::string system;  // the board's directory, or one without config.1
  } cases[] = {
      {dir / "names.txt", dir.path},
      {"/dev/zero", dir.path},
      {"/dev/urandom", dir.path},
      // Before config.NODE is opened: a missing one is not what stops it.
      {"/dev/zero", dir / "nowhere"},
  };
  // As root, and as an ordinary user, who sees the same.
  for (bool as_nobody : {false, true}) {
    if (as_nobody && ::geteuid() != 0) continue;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file + " with SYSTEM " + c.system + (as_nobody ? " as 65534" : ""));
      WriteFile(Bulletin(), "earlier");
      Invocation invocation =
          Run({"--exclude", "Ozzy", "--exclude-file", c.file, "1", "10", "U", Bulletin()});
      invocation.environment["SYSTEM"] = c.system;
      if (as_nobody) invocation = AsNobody(invocation);
#ifndef MOLTNRAY_SANITIZED
      // A program that reads the device without end then fails soon, and
      // takes no more memory than that from the machine.
      invocation.address_space_limit = 1L << 30;
#endif
      Outcome outcome = RunProcess(invocation);
      EXPECT_EQ(outcome.exit_code, 64);
      EXPECT_EQ(outcome.console,
                BannerText() + "moltnray: " + c.file +
                    ": longer than the 1048576 bytes (1 MiB) an exclude file may hold\n");
      EXPECT_EQ(outcome.output, "");
      EXPECT_EQ(ReadFile(Bulletin()), "earlier");
    }
  }
}

TEST_F(ExclusionTest, CheckSaysWhatEachNameMatches) {
  WriteBoard(EdgeBoard());
  WriteFile(dir / "names.txt", "; from the editor, in UTF-8\nRen\xC3\xA9\t\nZO\xC3\x8B\n");
  ExpectCheck(Run({"--exclude", "zorro", "--exclude", " plain user", "--exclude-file",
                   dir / "names.txt", "--check", "1"}),
              "excluded_names.txt", 0);
  ExpectCheck(
      Run({"--exclude-file", "/dev/zero", "--exclude-file", dir / "names.txt", "--check", "1"}),
      "exclude_file_too_long.txt", 64);
}

}  // namespace
