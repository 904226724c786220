// Real signals sent while the new bulletin exists but is not in place yet:
// the run holds in its flush to disk (see support/hold_preload.cc) until
// the test has sent the signal or let it go on.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "board_fixture.h"
#include "temporary_files.h"

namespace {

constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";

class SignalTest : public BoardTest {
 protected:
  void SetUp() override {
    WriteBoard(SmallBoard());
    ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
    WriteFile(bulletin, kEarlier);
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    // SIGQUIT and SIGXCPU dump core: no core files from these runs.
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
  }

  // A run that holds in its flush; `named`: with a named temporary file,
  // as where the file system has no unnamed ones.
  Invocation Held(bool named) const {
    Invocation invocation = Run({"1", "10", "U", bulletin});
    invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
    invocation.environment["MOLTNRAY_HOLD_FIFO"] = hold;
    if (named) invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
    return invocation;
  }

  // Whether the new bulletin exists (under a temporary name, or none).
  bool NewBulletinExists(pid_t pid, bool named, const std::string& directory) const {
    return named ? TemporaryCount(directory) > 0 : UnnamedCount(pid, directory) > 0;
  }

  TempDir control;
  std::string hold = control / "hold";
  std::string out = dir / "out";
  std::string bulletin = out + "/BULL.TXT";
};

TEST_F(SignalTest, AnEndingSignalRemovesTheNewFileAndEndsTheRunByItself) {
  // SIGABRT from another process too: only the program's own abort is a
  // failure of its own.
  const int signals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,      SIGUSR2,
                         SIGALRM, SIGXCPU, SIGVTALRM, SIGRTMIN + 1, SIGABRT};
  for (bool named : {false, true}) {
    for (int signal_number : signals) {
      SCOPED_TRACE(std::string(named ? "named " : "unnamed ") + strsignal(signal_number));
      bool existed = false;
      Invocation invocation = Held(named);
      invocation.while_running = [&](pid_t pid) {
        WaitUntilOpeningAFifo(pid);
        existed = NewBulletinExists(pid, named, out);
        ::kill(pid, signal_number);
      };
      Outcome outcome = RunProcess(invocation);
      EXPECT_TRUE(existed);
      EXPECT_EQ(outcome.signal, signal_number);
      EXPECT_EQ(outcome.exit_code, -1);
      EXPECT_EQ(outcome.output, "");
      EXPECT_EQ(outcome.console, BannerText());
      EXPECT_EQ(ReadFile(bulletin), kEarlier);
      EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
    }
  }
}

TEST_F(SignalTest, ASignalTheRunWasStartedIgnoringStaysIgnored) {
  // As nohup starts it: the hangup of the terminal does not end the run.
  Invocation invocation = Held(true);
  invocation.program = "/bin/sh";
  invocation.arguments = {"-c", "trap '' HUP; exec \"$0\" 1 10 U \"$1\"", MOLTNRAY_PROGRAM,
                          bulletin};
  HoldRelease release;
  invocation.while_running = [&](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    ::kill(pid, SIGHUP);
    release.Open(hold);
  };
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(ReadFile(bulletin), Golden("small_uploads.txt"));
}

TEST_F(SignalTest, SigkillLeavesNothingWhereTheNewFileHasNoName) {
  bool existed = false;
  Invocation invocation = Held(false);
  invocation.while_running = [&](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    existed = UnnamedCount(pid, out) > 0;
    ::kill(pid, SIGKILL);
  };
  Outcome outcome = RunProcess(invocation);
  if (!existed) GTEST_SKIP() << "the file system under " << out << " makes no unnamed files";
  EXPECT_EQ(outcome.signal, SIGKILL);
  EXPECT_EQ(ReadFile(bulletin), kEarlier);
  EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
}

TEST_F(SignalTest, ABreakStillEndsTheRunAfterTheWholeBulletin) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    WriteFile(bulletin, kEarlier);
    Invocation invocation = Held(named);
    HoldRelease release;
    invocation.while_running = [&](pid_t pid) {
      WaitUntilOpeningAFifo(pid);
      ::kill(pid, SIGINT);
      release.Open(hold);
    };
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 255);
    EXPECT_EQ(outcome.console,
              BannerText() + "  .-.---> Created " + bulletin + " successfully.\n^C\n");
    EXPECT_EQ(ReadFile(bulletin), Golden("small_uploads.txt"));
    EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
  }
}

TEST_F(SignalTest, TheDirectoryRenamedDuringTheRunKeepsNoTemporaryFile) {
  std::string moved = dir / "moved";
  for (bool named : {false, true}) {
    for (bool killed : {false, true}) {
      SCOPED_TRACE(std::string(named ? "named " : "unnamed ") + (killed ? "killed" : "finished"));
      std::filesystem::remove_all(out);
      std::filesystem::remove_all(moved);
      ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
      WriteFile(bulletin, kEarlier);
      Invocation invocation = Held(named);
      HoldRelease release;
      invocation.while_running = [&](pid_t pid) {
        WaitUntilOpeningAFifo(pid);
        ASSERT_EQ(::rename(out.c_str(), moved.c_str()), 0);
        if (killed) {
          ::kill(pid, SIGTERM);
        } else {
          release.Open(hold);
        }
      };
      Outcome outcome = RunProcess(invocation);
      EXPECT_FALSE(FileExists(out));
      // The bulletin went where its name led when the run looked at it.
      EXPECT_EQ(ListDirectory(moved), (std::vector<std::string>{"BULL.TXT"}));
      EXPECT_EQ(ReadFile(moved + "/BULL.TXT"),
                killed ? std::string(kEarlier) : Golden("small_uploads.txt"));
      EXPECT_EQ(outcome.exit_code, killed ? -1 : 0);
    }
  }
}

// The directory of the second list's bulletin is decided before the first
// is written: one put in its place by a link meanwhile is not written into.
TEST_F(SignalTest, ADirectoryReplacedByALinkAfterTheTargetsAreDecidedIsRefused) {
  std::string moved = dir / "moved";
  std::string elsewhere = dir / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
  Invocation invocation = Held(false);
  invocation.arguments.insert(invocation.arguments.end(), {"10", "D", out + "/DL.TXT"});
  HoldRelease release;
  invocation.while_running = [&](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    ASSERT_EQ(::rename(out.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), out.c_str()), 0);
    release.Open(hold);
  };
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 5);
  EXPECT_EQ(outcome.output, "Runtime error 005 at 0004:0001.\n");
  EXPECT_EQ(ListDirectory(elsewhere), std::vector<std::string>{});
  EXPECT_EQ(ListDirectory(moved), (std::vector<std::string>{"BULL.TXT"}));
  EXPECT_EQ(ReadFile(moved + "/BULL.TXT"), Golden("small_uploads.txt"));
}

TEST_F(SignalTest, AClosedPipeIsAWriteErrorNotADeath) {
  // The bulletin to standard output, a pipe whose reader is gone.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::setenv("SYSTEM", dir.path.c_str(), 1);
    ::execl(MOLTNRAY_PROGRAM, MOLTNRAY_PROGRAM, "1", "10", "U", "/dev/stdout",
            static_cast<char*>(nullptr));
    ::_exit(124);
  }
  ::close(pipe_ends[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status)) << "died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 162);
}

// The signals that end the run go to the main thread, which holds them
// while a bulletin must stay whole: every thread of the read pass blocks
// them. Seen from /proc while the read pass's threads wait in a read: of
// its three threads, the main thread is one and two are started for it.
TEST_F(SignalTest, TheReadPassThreadsLeaveTheEndingSignalsToTheMainThread) {
  std::string read_hold = control / "read-hold";
  ASSERT_EQ(::mkfifo(read_hold.c_str(), 0600), 0);
  Invocation invocation = Run({"1", "10", "U", bulletin});
  invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  invocation.environment["MOLTNRAY_CHANGE_FILE"] = dir / "users.dat";
  invocation.environment["MOLTNRAY_HOLD_READ_FIFO"] = read_hold;
  invocation.environment["MOLTNRAY_THREADS"] = "3";
  invocation.environment["MOLTNRAY_BLOCK_RECORDS"] = "1";
  // Thread id -> whether SIGTERM is blocked in it.
  std::map<std::string, bool> blocked;
  std::string main_thread;
  invocation.while_running = [&](pid_t pid) {
    main_thread = std::to_string(pid);
    // Opens once the first read waits in the FIFO's open; closing it lets
    // the run go on.
    int hold = ::open(read_hold.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(hold, 0);
    // The threads start one after another and block the signals first; the
    // main thread has every signal blocked while it starts one (the C
    // library does that), so a worker may show its mask before the main
    // thread has its own back. The run is looked at again until the masks
    // are the ones the test wants, or for 20 seconds at most.
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      blocked.clear();
      for (const std::string& task : ListDirectory(tasks)) {
        std::string status = ReadFile(tasks + "/" + task + "/status");
        std::size_t at = status.find("SigBlk:");
        ASSERT_NE(at, std::string::npos);
        unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
        blocked[task] = (mask >> (SIGTERM - 1)) & 1;
      }
      std::size_t workers_blocked = 0;
      for (const auto& [task, is_blocked] : blocked)
        workers_blocked += is_blocked && task != main_thread;
      bool main_free = blocked.count(main_thread) == 1 && !blocked.at(main_thread);
      if (workers_blocked == 2 && blocked.size() == 3 && main_free) break;
      ::usleep(1000);
    }
    ::close(hold);
  };
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  ASSERT_EQ(blocked.size(), 3u) << "the main thread and two started for the read pass";
  for (const auto& [task, is_blocked] : blocked) {
    EXPECT_EQ(is_blocked, task != main_thread) << "thread " << task << " of " << main_thread;
  }
}

// A failed check of the C++ library's calls abort(): while the new bulletin
// exists, that ends the run as a failure it did not foresee (217, its stop
// message), the new file removed and the earlier bulletin kept.
TEST_F(SignalTest, TheProgramsOwnAbortIsAFailureItDidNotForesee) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    Invocation invocation = Run({"1", "10", "U", bulletin});
    invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
    invocation.environment["MOLTNRAY_ABORT_AT_FSYNC"] = "1";
    if (named) invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 217);
    EXPECT_EQ(outcome.output, "Runtime error 217 at 0001:0000.\n");
    EXPECT_EQ(outcome.console, BannerText());
    EXPECT_EQ(ReadFile(bulletin), kEarlier);
    EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
  }
}

}  // namespace
