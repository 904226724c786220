/*
 * Holds the path of one temporary file at a time in static storage, to be deleted once unless it
 * is forgotten first.
 */
#include <windows.h>

#include <cstring>

#include "platform/temporary_file.h"

namespace platform {

namespace {

char held_path[MAX_PATH + 1];
bool held = false;

}  // namespace

void NoteTemporaryFile(NativeHandle, const char* name) {
  std::size_t length = std::strlen(name);
  // The terminating null needs a byte too: with MAX_PATH at 260, a name of 260 characters just
  // fits.
  if (length >= sizeof held_path) return;
  std::memcpy(held_path, name, length + 1);
  held = true;
}

const char* TemporaryFileName() { return held ? held_path : ""; }

void ForgetTemporaryFile() { held = false; }

void RemoveTemporaryFile() {
  if (!held) return;
  ::DeleteFileA(held_path);
  held = false;
}

}  // namespace platform
