#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace platform {
namespace {

TEST(ErrorNumber, MapsSystemErrorsOntoDosNumbers) {
  const struct {
    int os_error;
    Operation operation;
    int number;
  } cases[] = {
      {ENOENT, Operation::kOpen, 3},       {ENOTDIR, Operation::kOpen, 3},
      {ENAMETOOLONG, Operation::kOpen, 3}, {ELOOP, Operation::kOpen, 3},
      {EMFILE, Operation::kOpen, 4},       {ENFILE, Operation::kOpen, 4},
      {EACCES, Operation::kOpen, 5},       {EPERM, Operation::kRename, 5},
      {EISDIR, Operation::kRead, 5},       {EAGAIN, Operation::kOpen, 32},
      {EBUSY, Operation::kOpen, 32},       {ETXTBSY, Operation::kOpen, 32},
      {ENOSPC, Operation::kWrite, 101},    {EDQUOT, Operation::kWrite, 101},
      {EFBIG, Operation::kWrite, 101},     {EROFS, Operation::kOpen, 150},
      {EIO, Operation::kRead, 161},        {EIO, Operation::kWrite, 160},
      {EIO, Operation::kFlush, 160},       {EINVAL, Operation::kRead, 162},
      {ESPIPE, Operation::kRead, 162},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorNumber(c.os_error, c.operation), c.number) << c.os_error;
  }
}

#if defined(__GLIBC__) && !defined(MOLTNRAY_SANITIZED)
// The heaps (glibc's arenas) of this process, as malloc_info lists them.
int HeapCount() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* out = ::open_memstream(&text, &size);
  if (out == nullptr) return -1;
  ::malloc_info(0, out);
  std::fclose(out);
  int count = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++count;
  std::free(text);
  return count;
}

// In a child process: the heaps that eight threads, alive together and
// each allocating, add; 255 when this process has had threads before (its
// heaps are then decided already).
int HeapsThreadsAdd(bool shared) {
  pid_t child = ::fork();
  if (child == 0) {
    int before = HeapCount();
    if (before != 1) ::_exit(255);
    if (shared) ShareOneHeapAmongThreads();
    constexpr int kThreads = 8;
    std::latch allocated(kThreads + 1);
    std::latch counted(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&] {
        void* volatile block = std::malloc(1000);  // volatile: kept, not optimized away
        allocated.count_down();
        counted.wait();
        std::free(block);
      });
    }
    allocated.arrive_and_wait();
    int during = HeapCount();
    counted.count_down();
    for (std::thread& thread : threads) thread.join();
    ::_exit(std::clamp(during - before, 0, 254));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef __linux__
// The kernel counts the calling thread among the running ones, so a count
// that reads at all is at least 1, and no more than the system's threads.
TEST(CurrentProcessorLoad, CountsTheCallerAmongTheRunningThreads) {
  ProcessorLoad load = CurrentProcessorLoad();
  EXPECT_GE(load.online, 1);
  EXPECT_GE(load.runnable, 1);
  EXPECT_LT(load.runnable, 1 << 20);
}
#endif

// Under an address-space limit a heap per thread cannot be had: every
// thread allocates from the one the process began with.
TEST(ShareOneHeapAmongThreads, ThreadsStartedAfterItMakeNoHeapOfTheirOwn) {
  int without = HeapsThreadsAdd(false);
  if (without == 255) GTEST_SKIP() << "this process has had threads before: run it alone";
  EXPECT_GT(without, 0) << "threads do not make heaps of their own here: nothing to see";
  EXPECT_EQ(HeapsThreadsAdd(true), 0);
}
#endif

// How a child that ends its own aborts with 17 and a line ended: its exit
// code, or minus the signal it died of, and what it wrote.
struct AbortEnd {
  int code = 0;
  std::string said;
};

enum class Abort { kOwn, kOwnOnAThread, kAnothers };

AbortEnd EndOfAChildThat(Abort how, bool started_ignoring) {
  int said[2];
  int ready[2];
  if (::pipe(said) != 0 || ::pipe(ready) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(said[1], STDOUT_FILENO);
    if (started_ignoring) std::signal(SIGABRT, SIG_IGN);
    InstallSignalHandlers();
    EndOwnAbortsWith(17, "ended\n", StandardStream::kOutput);
    if (how == Abort::kOwn) std::abort();
    if (how == Abort::kOwnOnAThread) {
      std::thread([] {
        BlockEndingSignalsInThisThread();
        std::abort();
      }).join();
    }
    // Told to its parent, which then sends SIGABRT, held until the wait:
    // a signal that comes and is let go ends it.
    sigset_t abort_only;
    sigset_t waiting;
    sigemptyset(&abort_only);
    sigaddset(&abort_only, SIGABRT);
    ::sigprocmask(SIG_BLOCK, &abort_only, &waiting);
    sigdelset(&waiting, SIGABRT);
    if (::write(ready[1], "r", 1) != 1) ::_exit(98);
    ::sigsuspend(&waiting);
    ::_exit(0);
  }
  ::close(said[1]);
  ::close(ready[1]);
  if (how == Abort::kAnothers) {
    char byte = 0;
    if (::read(ready[0], &byte, 1) == 1) ::kill(child, SIGABRT);
  }
  AbortEnd end;
  char buffer[64];
  ssize_t got = 0;
  while ((got = ::read(said[0], buffer, sizeof buffer)) > 0) {
    end.said.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(said[0]);
  ::close(ready[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return end;
}

// The program's own abort (the main thread's or another's, whose ending
// signals are held) ends it with the code and line it chose; another
// process's SIGABRT kills it as before, or is let go when it was started
// ignoring it.
TEST(EndOwnAbortsWith, TellsTheProgramsOwnAbortFromAnothersSignal) {
  EXPECT_EQ(EndOfAChildThat(Abort::kOwn, false).code, 17);
  EXPECT_EQ(EndOfAChildThat(Abort::kOwn, false).said, "ended\n");
  EXPECT_EQ(EndOfAChildThat(Abort::kOwn, true).code, 17);
  EXPECT_EQ(EndOfAChildThat(Abort::kOwnOnAThread, false).code, 17);
  const AbortEnd sent = EndOfAChildThat(Abort::kAnothers, false);
  EXPECT_EQ(sent.code, -SIGABRT);
  EXPECT_EQ(sent.said, "");
  EXPECT_EQ(EndOfAChildThat(Abort::kAnothers, true).code, 0);
}

}  // namespace
}  // namespace platform
