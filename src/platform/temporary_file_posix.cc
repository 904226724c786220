/*
 * Keeps a fixed table of unfinished files, each a name beside its directory's descriptor, and
 * unlinks those still held; a slot's index is the file's number, and a descriptor of -1 marks it
 * free.
 */
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/temporary_file.h"

namespace platform {

namespace {

// Read by a signal handler: fixed buffers, and each directory set last.
volatile std::sig_atomic_t held_directory[kMostTemporaryFiles] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                                  -1, -1, -1, -1, -1, -1, -1, -1};
char held_name[kMostTemporaryFiles][256];

bool Holds(int held) {
  return held >= 0 && held < kMostTemporaryFiles && held_directory[held] >= 0;
}

}  // namespace

int NoteTemporaryFile(NativeHandle directory, const char* name) {
  std::size_t length = std::strlen(name);
  // The terminator needs a byte too: a name of 255 bytes fits, one of 256 does not.
  if (length >= sizeof held_name[0]) return -1;
  for (int held = 0; held < kMostTemporaryFiles; ++held) {
    if (held_directory[held] >= 0) continue;
    std::memcpy(held_name[held], name, length + 1);
    // Borrowed, not duplicated: the caller keeps the descriptor open while the slot is held.
    held_directory[held] = directory;
    return held;
  }
  return -1;
}

const char* TemporaryFileName(int held) { return Holds(held) ? held_name[held] : ""; }

void ForgetTemporaryFile(int held) {
  if (Holds(held)) held_directory[held] = -1;
}

void RemoveTemporaryFile(int held) {
  if (!Holds(held)) return;
  ::unlinkat(held_directory[held], held_name[held], 0);
  // Freed even when the unlink fails, so a second call leaves a later file of that name alone.
  held_directory[held] = -1;
}

void RemoveTemporaryFiles() {
  for (int held = 0; held < kMostTemporaryFiles; ++held) RemoveTemporaryFile(held);
}

}  // namespace platform
