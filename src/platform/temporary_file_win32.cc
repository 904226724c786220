/*
 * Keeps a fixed table of whole paths to unfinished files and deletes those still held; a flag
 * beside each path alone says whether it counts, so old text may stay in a free slot.
 */
#include <windows.h>

#include <cstring>

#include "platform/temporary_file.h"

namespace platform {

namespace {

char held_path[kMostTemporaryFiles][MAX_PATH + 1];
bool held_here[kMostTemporaryFiles] = {};

bool Holds(int held) { return held >= 0 && held < kMostTemporaryFiles && held_here[held]; }

}  // namespace

int NoteTemporaryFile(NativeHandle, const char* name) {
  std::size_t length = std::strlen(name);
  // With MAX_PATH at 260 a slot has 261 bytes: 260 characters fit with their terminator, 261 do
  // not.
  if (length >= sizeof held_path[0]) return -1;
  for (int held = 0; held < kMostTemporaryFiles; ++held) {
    if (held_here[held]) continue;
    std::memcpy(held_path[held], name, length + 1);
    held_here[held] = true;
    return held;
  }
  return -1;
}

const char* TemporaryFileName(int held) { return Holds(held) ? held_path[held] : ""; }

void ForgetTemporaryFile(int held) {
  if (Holds(held)) held_here[held] = false;
}

// A file still open elsewhere (another program reading it) cannot be
// deleted: it is then left.
void RemoveTemporaryFile(int held) {
  if (!Holds(held)) return;
  ::DeleteFileA(held_path[held]);
  // Cleared whether or not the delete worked: a file left behind is not tried again.
  held_here[held] = false;
}

void RemoveTemporaryFiles() {
  for (int held = 0; held < kMostTemporaryFiles; ++held) RemoveTemporaryFile(held);
}

}  // namespace platform
