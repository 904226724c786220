/*
 * Starts a program as a child process, gathers its standard output and error through two pipes,
 * and reports how it ended. RunProcess builds the argument and environment arrays before the fork;
 * the child side then only wires descriptors, applies limits and executes. The parent closes its
 * write ends, runs the caller's hook, drains both pipes to their end and only then reaps the
 * child. The waiting functions poll /proc for a blocked state of a given pid, which suits them to
 * that hook.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace {

// Does one read per call, so the caller polls first. End of file and any error but EINTR clear
// `open`, which is what ends the caller's loop.
void ReadInto(int fd, std::string& into, bool& open) {
  char buffer[4096];
  ssize_t count = ::read(fd, buffer, sizeof buffer);
  if (count > 0) {
    into.append(buffer, static_cast<std::size_t>(count));
  } else if (count == 0 || errno != EINTR) {
    open = false;
  }
}

// The program's words and environment, made before the fork: a child of
// a process with other threads may not allocate (another thread may have
// held the allocator's lock at the fork, as the sanitizers' allocator does
// not take it around one), so it only makes system calls.
struct ChildWords {
  // These two own the bytes that argv and envp point into, so they must outlive the execve and
  // stay unchanged.
  std::vector<std::string> words;
  std::vector<std::string> settings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

ChildWords WordsOf(const Invocation& invocation) {
  ChildWords child;
  std::string program = invocation.program.empty() ? MOLTNRAY_PROGRAM : invocation.program;
  child.words.push_back(program);
  child.words.insert(child.words.end(), invocation.arguments.begin(), invocation.arguments.end());
  child.settings.push_back("PATH=/usr/bin:/bin");
  for (const auto& [name, value] : invocation.environment) {
    child.settings.push_back(name + "=" + value);
  }
  // Pointers are taken only once both vectors are full: a later push_back could move the strings
  // and leave the pointers dangling.
  for (std::string& word : child.words) child.argv.push_back(word.data());
  child.argv.push_back(nullptr);
  for (std::string& setting : child.settings) child.envp.push_back(setting.data());
  child.envp.push_back(nullptr);
  return child;
}

// Each checked step has an exit code of its own, 120 to 125, so a test that sees 124 knows that
// execve failed.
[[noreturn]] void StartChild(const Invocation& invocation, const ChildWords& child, int out_fd,
                             int err_fd) {
  ::dup2(out_fd, STDOUT_FILENO);
  ::dup2(err_fd, STDERR_FILENO);
  // Opened before the chdir and the change of user: a relative name counts from the test's
  // directory, and nobody need not be able to read it.
  int input_fd = ::open(invocation.input.c_str(), O_RDONLY);
  if (input_fd < 0) ::_exit(125);
  ::dup2(input_fd, STDIN_FILENO);
  if (!invocation.working_directory.empty() && ::chdir(invocation.working_directory.c_str()) != 0) {
    ::_exit(120);
  }
  // Zero is a real limit; only a negative value means none.
  if (invocation.file_size_limit >= 0) {
    rlimit limit{static_cast<rlim_t>(invocation.file_size_limit),
                 static_cast<rlim_t>(invocation.file_size_limit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
  }
  if (invocation.address_space_limit >= 0) {
    rlimit limit{static_cast<rlim_t>(invocation.address_space_limit),
                 static_cast<rlim_t>(invocation.address_space_limit)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(122);
  }
  if (invocation.as_nobody) {
    // Groups and gid go first, as a process that has given up uid 0 may no longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
        ::setresuid(65534, 65534, 65534) != 0) {
      ::_exit(123);
    }
  }
  ::execve(child.argv[0], child.argv.data(), child.envp.data());
  ::_exit(124);
}

}  // namespace

Outcome RunProcess(const Invocation& invocation) {
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps a child that another thread starts from holding these write ends open,
  // which would delay the end of file here.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const ChildWords words = WordsOf(invocation);
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // StartChild does not return. The parent must close its write ends below, or its reads would
  // never meet the end of file.
  if (child == 0) StartChild(invocation, words, out_pipe[1], err_pipe[1]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  // Nothing is drained until the hook returns, so a child that fills a pipe stays blocked
  // meanwhile.
  if (invocation.while_running) invocation.while_running(child);

  Outcome outcome;
  bool out_open = true, err_open = true;
  // Both pipes are polled together, so a child blocked on a full one cannot deadlock with a parent
  // reading the other.
  while (out_open || err_open) {
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP)))
      ReadInto(out_pipe[0], outcome.output, out_open);
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP)))
      ReadInto(err_pipe[0], outcome.console, err_open);
  }
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 3 gives exit_code 3 and signal 0; a death by SIGKILL gives -1 and 9.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

Invocation UnderWine(const std::string& exe, std::vector<std::string> arguments) {
  Invocation invocation;
  const char* wine = std::getenv("WINE");
  invocation.program = wine != nullptr && *wine != '\0' ? wine : "/usr/bin/wine";
  invocation.arguments = {exe};
  invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
  invocation.environment["WINEDEBUG"] = "-all";
  // The child inherits no environment, so Wine's settings are passed by name; unset ones are left
  // out.
  for (const char* name : {"HOME", "WINEPREFIX", "WINEARCH", "WINEDLLOVERRIDES"}) {
    if (const char* value = std::getenv(name)) invocation.environment[name] = value;
  }
  return invocation;
}

void WaitUntilOpeningAFifo(pid_t pid) {
  // In any of its threads: a run writes several bulletins at once.
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  // 10000 sleeps of a millisecond make the ten seconds.
  for (int i = 0; i < 10000; ++i) {
    for (const std::string& task : ListDirectory(tasks)) {
      // Zeroed and read one byte short, so it stays terminated; a thread that has gone leaves it
      // empty and matches nothing.
      char where[128] = {};
      int fd = ::open((tasks + "/" + task + "/wchan").c_str(), O_RDONLY);
      if (fd >= 0) {
        ssize_t ignored = ::read(fd, where, sizeof where - 1);
        (void)ignored;
        ::close(fd);
      }
      if (std::strstr(where, "partner") != nullptr || std::strstr(where, "fifo") != nullptr) {
        return;
      }
    }
    ::usleep(1000);
  }
  // Not fatal: the caller goes on, so RunProcess still drains and reaps the child.
  ADD_FAILURE() << "the program never waited for the FIFO's reader";
}

void WaitUntilWaitingForALock(pid_t pid) {
  // A blocked request's line: "N: -> FLOCK  ADVISORY  WRITE PID ...".
  const std::string waiting = " " + std::to_string(pid) + " ";
  for (int i = 0; i < 10000; ++i) {
    // Reopened each round to get a fresh list.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("-> ") != std::string::npos && line.find(waiting) != std::string::npos) return;
    }
    ::usleep(1000);
  }
  ADD_FAILURE() << "the program never waited for the lock";
}

std::string BannerText() {
  return "       __             _\n"
         " .--> _\\__ ___ ___ ___/       .---------------.         .--------------------.\n"
         "   |    |\\__/\\__/\\__/\\__/  |  | MoltnRay 1.0  |         | Top Users Bulletin |\n"
         "   `----'                  `--'               `---------'\n";
}
