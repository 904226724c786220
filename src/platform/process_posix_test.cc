#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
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

}  // namespace
}  // namespace platform
