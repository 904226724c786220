#ifndef MOLTNRAY_TESTS_TEMPORARY_FILES_H_
#define MOLTNRAY_TESTS_TEMPORARY_FILES_H_

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

// What a run has made of its new bulletins before they are in place, and
// the reader that lets a run held at its first flush go on.

inline int TemporaryCount(const std::string& directory) {
  int count = 0;
  for (const std::string& name : ListDirectory(directory)) {
    if (name.rfind(".moltnray-", 0) == 0) ++count;
  }
  return count;
}

// The files the process has open that have no name in `directory`
// (O_TMPFILE: /proc shows "directory/#inode (deleted)").
inline int UnnamedCount(pid_t pid, const std::string& directory) {
  int count = 0;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : ListDirectory(fds)) {
    char target[4096];
    ssize_t length = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    std::string text(target, static_cast<std::size_t>(length));
    if (text.rfind(directory + "/#", 0) == 0 && text.find(" (deleted)") != std::string::npos) {
      ++count;
    }
  }
  return count;
}

// Lets a run held in its first flush go on (see SignalTest's): the reader
// stays open until the run has ended.
struct HoldRelease {
  int reader = -1;
  void Open(const std::string& fifo) { reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK); }
  HoldRelease() = default;
  HoldRelease(const HoldRelease&) = delete;
  HoldRelease& operator=(const HoldRelease&) = delete;
  ~HoldRelease() {
    if (reader >= 0) ::close(reader);
  }
};

#endif  // MOLTNRAY_TESTS_TEMPORARY_FILES_H_
