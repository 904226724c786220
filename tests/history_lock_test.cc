// The lock beside the history, as a run meets it held by another process
// (any user who may read the lock file can hold it) or replaced by a file
// that is no lock file: a run never waits longer than --lock-wait, a break
// ends a waiting run at once, and nothing is written.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

// A process that holds the lock of `lock_path` (flock, as flock(1) takes
// it) from its start until this is destroyed; as user 65534 where
// `as_nobody` (and this is root), on a lock file it may only read.
struct LockHolder {
  pid_t pid = -1;
  int release = -1;  // closed to let it go

  LockHolder(const std::string& lock_path, bool as_nobody) {
    int locked[2];
    int done[2];
    if (::pipe2(locked, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid = ::fork();
    if (pid == 0) {
      ::close(locked[0]);
      ::close(done[1]);
      if (as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        ::_exit(1);
      }
      int fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
      char byte = 'L';
      if (::write(locked[1], &byte, 1) != 1) ::_exit(3);
      while (::read(done[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(locked[1]);
    ::close(done[0]);
    release = done[1];
    char byte = 0;
    ssize_t got;
    while ((got = ::read(locked[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(locked[0]);
    EXPECT_EQ(got, 1) << "the holder did not take the lock";
  }
  void Release() {
    if (release >= 0) ::close(release);
    release = -1;
    int status = 0;
    if (pid > 0) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid = -1;
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
};

std::string ProcFile(pid_t pid, const char* name) {
  std::string text;
  int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY);
  if (fd < 0) return text;
  char buffer[512];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) text.assign(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// Whether the process has ended (and waits to be reaped).
bool HasEnded(pid_t pid) {
  std::string stat = ProcFile(pid, "stat");
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// Waits (ten seconds at most) until the run ends by itself; one that does
// not is a failure, and is killed.
void ExpectToEnd(pid_t pid) {
  for (int i = 0; i < 10000; ++i) {
    if (HasEnded(pid)) return;
    ::usleep(1000);
  }
  ADD_FAILURE() << "the run did not end";
  ::kill(pid, SIGKILL);
}

// Waits (ten seconds at most) until the run sleeps between two tries of
// the held lock: the one sleep of a run.
void WaitUntilWaitingForItsTurn(pid_t pid) {
  for (int i = 0; i < 10000; ++i) {
    if (ProcFile(pid, "wchan").find("nanosleep") != std::string::npos) return;
    ::usleep(1000);
  }
  ADD_FAILURE() << "the run never waited for the lock";
}

class HistoryLockTest : public BoardTest {
 protected:
  void SetUp() override { WriteBoard(SmallBoard()); }

  std::string History() const { return dir / "H.HST"; }
  std::string Lock() const { return History() + ".lock"; }

  Invocation WeekRun(std::vector<std::string> options, bool as_nobody = false) const {
    options.insert(options.end(), {"--history", History(), "1", "10", "U:week", dir / "W.TXT"});
    Invocation run = Run(options);
    return as_nobody ? AsNobody(run) : run;
  }

  // Root's lock file, which every user may read.
  void MakeRootsLockFile() const {
    WriteFile(Lock(), "");
    ASSERT_EQ(::chmod(Lock().c_str(), 0644), 0);
  }
};

TEST_F(HistoryLockTest, AHeldLockStopsTheRunAfterItsWait) {
  const bool root = ::geteuid() == 0;
  const struct {
    bool holder_is_nobody;  // the holder may only read root's lock file
    bool run_is_nobody;
    const char* wait;
  } cases[] = {{true, false, "0"}, {true, false, "1"}, {false, true, "0"}, {false, false, "0"}};
  for (const auto& c : cases) {
    if ((c.holder_is_nobody || c.run_is_nobody) && !root) continue;
    SCOPED_TRACE(std::string(c.holder_is_nobody ? "held by user 65534" : "held by root") +
                 (c.run_is_nobody ? ", run as user 65534" : "") + ", --lock-wait " + c.wait);
    ::unlink(Lock().c_str());
    MakeRootsLockFile();
    Invocation run = WeekRun({"-q", "--lock-wait", c.wait}, c.run_is_nobody);
    const std::vector<std::string> before = ListDirectory(dir.path);
    LockHolder holder(Lock(), c.holder_is_nobody);
    run.while_running = ExpectToEnd;
    const auto started = std::chrono::steady_clock::now();
    Outcome outcome = RunProcess(run);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.exit_code, 32);
    EXPECT_EQ(outcome.output, "Runtime error 032 at 0008:0001.\n");
    const std::string reason =
        "moltnray: " + Lock() + ": sharing violation, another node holds the file (process " +
        std::to_string(holder.pid) + "); waited " + c.wait + " s (--lock-wait); see: ";
    EXPECT_EQ(outcome.console.rfind(reason, 0), 0u) << outcome.console;
    EXPECT_EQ(ListDirectory(dir.path), before) << "nothing made";
    EXPECT_EQ(ReadFile(Lock()), "");
    // --check says so, and a run would wait; it neither waits nor locks.
    Invocation check = WeekRun({"--check", "--lock-wait", c.wait}, c.run_is_nobody);
    check.while_running = ExpectToEnd;
    Outcome checked = RunProcess(check);
    EXPECT_EQ(checked.exit_code, 0);
    const std::string warning = "warning: " + History() + ".lock is held now by process " +
                                std::to_string(holder.pid) + ": a run waits up to " + c.wait +
                                " s (--lock-wait) for it, and stops with 32 at 0008:0001 if it "
                                "is still held\n";
    EXPECT_NE(checked.output.find(warning), std::string::npos) << checked.output;
    EXPECT_NE(checked.output.find("verdict: a run would work, with 1 warning above"),
              std::string::npos)
        << checked.output;
    EXPECT_EQ(ListDirectory(dir.path), before) << "nothing made";
    if (std::string(c.wait) == "1") {
      EXPECT_GE(took, std::chrono::seconds(1)) << "it stopped before its wait was over";
    }
  }
}

TEST_F(HistoryLockTest, ALockFreedDuringTheWaitIsTaken) {
  Invocation run = WeekRun({"-q", "--lock-wait", "3600"});
  LockHolder holder(Lock(), false);
  run.while_running = [&](pid_t pid) {
    WaitUntilWaitingForItsTurn(pid);
    holder.Release();
    ExpectToEnd(pid);
  };
  Outcome outcome = RunProcess(run);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
  EXPECT_EQ(outcome.console, "");
  EXPECT_TRUE(FileExists(History()));
  EXPECT_TRUE(FileExists(dir / "W.TXT"));
}

// A break ends a waiting run at once, as it ends a run anywhere else; the
// other signals that end a run end it as they always did.
TEST_F(HistoryLockTest, ABreakEndsARunWaitingForTheLock) {
  const struct {
    int signal_number;
    bool quiet;
    int exit_code;  // -1: it died of the signal
    std::string console;
  } cases[] = {
      {SIGINT, false, 255, BannerText() + "^C\n"},
      {SIGINT, true, 255, "^C\n"},
      {SIGTERM, true, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal_number)) + (c.quiet ? " -q" : ""));
    ::unlink(Lock().c_str());
    Invocation run = WeekRun(c.quiet ? std::vector<std::string>{"-q", "--lock-wait", "3600"}
                                     : std::vector<std::string>{"--lock-wait=3600"});
    LockHolder holder(Lock(), false);
    const std::vector<std::string> before = ListDirectory(dir.path);
    run.while_running = [&](pid_t pid) {
      WaitUntilWaitingForItsTurn(pid);
      ::kill(pid, c.signal_number);
      ExpectToEnd(pid);
    };
    Outcome outcome = RunProcess(run);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.signal, c.exit_code == -1 ? c.signal_number : 0);
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(ListDirectory(dir.path), before) << "nothing made";
  }
}

// A lock's name that leads to no regular file stops the run at once (and
// --check says so), whoever runs it: a FIFO another user made, whose open
// would wait for a writer, a directory, a socket.
TEST_F(HistoryLockTest, ALockThatIsNoRegularFileStopsTheRun) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* kind;
    bool run_is_nobody;
  } cases[] = {{"FIFO", false},
               {"FIFO", true},
               {"directory", false},
               {"directory", true},
               {"socket", false}};
  for (const auto& c : cases) {
    if (c.run_is_nobody && !root) continue;
    SCOPED_TRACE(std::string(c.kind) + (c.run_is_nobody ? " as user 65534" : ""));
    ::unlink(Lock().c_str());
    ::rmdir(Lock().c_str());
    int listening = -1;
    const std::string kind = c.kind;
    if (kind == "FIFO") {
      ASSERT_EQ(::mkfifo(Lock().c_str(), 0644), 0);
    } else if (kind == "directory") {
      ASSERT_EQ(::mkdir(Lock().c_str(), 0755), 0);
    } else {
      listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(Lock().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, Lock().c_str());
      ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    for (bool check : {false, true}) {
      Invocation run =
          WeekRun(check ? std::vector<std::string>{"--check"} : std::vector<std::string>{"-q"},
                  c.run_is_nobody);
      const std::vector<std::string> before = ListDirectory(dir.path);
      run.while_running = ExpectToEnd;
      Outcome outcome = RunProcess(run);
      EXPECT_EQ(outcome.exit_code, 5) << outcome.output;
      EXPECT_NE(outcome.output.find("Runtime error 005 at 0008:0001."), std::string::npos)
          << outcome.output;
      const std::string words = ": access denied, it is a " + kind + ", not a regular file";
      if (check) {
        EXPECT_NE(outcome.output.find("history lock: " + Lock() + words + "\n"), std::string::npos)
            << outcome.output;
      } else {
        EXPECT_EQ(outcome.console.rfind("moltnray: " + Lock() + words + "; see: ", 0), 0u)
            << outcome.console;
      }
      EXPECT_EQ(ListDirectory(dir.path), before) << "nothing made";
    }
    if (listening >= 0) ::close(listening);
  }
}

TEST_F(HistoryLockTest, TheWaitIsWholeSecondsFromNoneToADay) {
  for (const char* wrong : {"-1", "x", "1.5", "86401", "", " 5", "99999999999999999999"}) {
    SCOPED_TRACE(wrong);
    Outcome outcome = RunProcess(WeekRun({"--lock-wait", wrong}));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(outcome.console, "moltnray: invalid argument '" + std::string(wrong) +
                                   "' for '--lock-wait' (expected whole seconds from 0 to "
                                   "86400)\nTry 'moltnray --help' for more information.\n");
    EXPECT_FALSE(FileExists(Lock()));
  }
  Outcome missing = RunProcess(Run({"--lock-wait"}));
  EXPECT_EQ(missing.exit_code, 64);
  EXPECT_EQ(missing.console.rfind("moltnray: option '--lock-wait' requires an argument\n", 0), 0u);
  for (const char* right : {"0", "86400", "007"}) {
    SCOPED_TRACE(right);
    Outcome outcome = RunProcess(WeekRun({"-q", std::string("--lock-wait=") + right}));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
  }
}

}  // namespace
