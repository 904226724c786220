#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/temporary_file.h"

namespace platform {

namespace {

// Read by a signal handler: a fixed buffer, and the directory set last.
volatile std::sig_atomic_t held_directory = -1;
char held_name[256];

}  // namespace

void NoteTemporaryFile(NativeHandle directory, const char* name) {
  std::size_t length = std::strlen(name);
  if (length >= sizeof held_name) return;
  std::memcpy(held_name, name, length + 1);
  held_directory = directory;
}

const char* TemporaryFileName() { return held_directory >= 0 ? held_name : ""; }

void ForgetTemporaryFile() { held_directory = -1; }

void RemoveTemporaryFile() {
  int directory = held_directory;
  if (directory < 0) return;
  ::unlinkat(directory, held_name, 0);
  held_directory = -1;
}

}  // namespace platform
