#ifndef MOLTNRAY_PLATFORM_TEMPORARY_FILE_H_
#define MOLTNRAY_PLATFORM_TEMPORARY_FILE_H_

#include "platform/files.h"

namespace platform {

// The one temporary bulletin of the process that is not in place yet (a run
// makes one at a time). Its name is held here alone, so that whoever removes
// it, ~ReplacementFile after a failure or, on POSIX, a signal that ends the
// process first, removes that file and only once. On POSIX these are called
// with the ending signals held, so that no signal comes between making,
// renaming or removing the file and noting it.

// Notes the file `name` in `directory` (Windows: `name` is its whole path
// and `directory` is not used). Our names always fit: one that does not
// (over 255 bytes, longer than a file system's names; Windows: MAX_PATH)
// is not noted rather than cut.
void NoteTemporaryFile(NativeHandle directory, const char* name);

// Its name (Windows: its path); empty when there is none.
const char* TemporaryFileName();

// It is in place under its bulletin's name: nothing to remove.
void ForgetTemporaryFile();

// Removes it, when there is one, and forgets it. On POSIX async-signal-safe:
// the handler of a signal that ends the process calls it.
void RemoveTemporaryFile();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_TEMPORARY_FILE_H_
