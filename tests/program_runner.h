#ifndef MOLTNRAY_TESTS_PROGRAM_RUNNER_H_
#define MOLTNRAY_TESTS_PROGRAM_RUNNER_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// How to start a program: the built moltnray unless `program` names another.
struct Invocation {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // beside PATH
  std::string working_directory;                   // empty: the test's own
  std::string program;                             // empty: the built moltnray
  std::string input = "/dev/null";                 // standard input
  long file_size_limit = -1;                       // RLIMIT_FSIZE, bytes
  long address_space_limit = -1;                   // RLIMIT_AS, bytes
  bool as_nobody = false;                          // uid and gid 65534
  std::function<void(pid_t)> while_running;        // called once it started
};

struct Outcome {
  int exit_code = -1;   // -1 when it died of a signal
  int signal = 0;       // the signal it died of
  std::string console;  // standard error
  std::string output;   // standard output
};

Outcome RunProcess(const Invocation& invocation);

// A run of the Windows program `exe` under Wine ($WINE, or /usr/bin/wine),
// with Wine's settings from this environment and its debug output off.
Invocation UnderWine(const std::string& exe, std::vector<std::string> arguments);

// Waits (ten seconds at most) until the process sleeps in the open of a
// FIFO that has no reader yet.
void WaitUntilOpeningAFifo(pid_t pid);

// Waits (ten seconds at most) until the process waits for a file lock that
// another holds (/proc/locks shows its request blocked).
void WaitUntilWaitingForALock(pid_t pid);

// The console lines of every run, before what differs.
std::string BannerText();

#endif  // MOLTNRAY_TESTS_PROGRAM_RUNNER_H_
