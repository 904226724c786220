#ifndef MOLTNRAY_PLATFORM_TEMPORARY_FILE_H_
#define MOLTNRAY_PLATFORM_TEMPORARY_FILE_H_

#include "platform/files.h"

namespace platform {

// The temporary files of the process that are not in place yet: a run
// writes several bulletins at once, each to a temporary of its own. Their
// names are held here alone, each under a number, so that whoever removes
// one, ~ReplacementFile after a failure or, on POSIX, a signal that ends the
// process first (which removes them all), removes that file and only once.
// On POSIX these are called from the run's own thread with the ending
// signals held, so that no signal comes between making, renaming or
// removing a file and noting it; every other thread keeps those signals
// blocked, so the handler never runs beside a change here.

// The most held at once.
inline constexpr int kMostTemporaryFiles = 16;

// Notes the file `name` in `directory` (Windows: `name` is its whole path
// and `directory` is not used); returns its number, or -1 when it is not
// noted. Our names always fit: one that does not (over 255 bytes, longer
// than a file system's names; Windows: MAX_PATH) is not noted rather than
// cut; nor is one past kMostTemporaryFiles, which a run never makes.
int NoteTemporaryFile(NativeHandle directory, const char* name);

// The name (Windows: the path) of number `held`; empty when it holds none
// (or `held` is -1).
const char* TemporaryFileName(int held);

// It is in place under its bulletin's name: nothing to remove.
void ForgetTemporaryFile(int held);

// Removes number `held`, when it holds one, and forgets it.
void RemoveTemporaryFile(int held);

// Removes every one held, and forgets them. On POSIX async-signal-safe:
// the handler of a signal that ends the process calls it.
void RemoveTemporaryFiles();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_TEMPORARY_FILE_H_
