#ifndef MOLTNRAY_PLATFORM_WRITE_TARGET_H_
#define MOLTNRAY_PLATFORM_WRITE_TARGET_H_

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/status.h"

namespace platform {

// How a run writes the bulletin.
enum class BulletinWrite {
  kRefused,  // not at all: `status` is the stop
  kCreate,   // a new file, named only once it is complete
  kReplace,  // the complete new file is renamed over the existing one
  kInPlace,  // the existing file is rewritten where it is: not atomic
  kDevice,   // a FIFO or a character device, written as it is
  kStream,   // a standard stream the program already has, through its descriptor
};

// Why.
enum class TargetReason {
  kNewFile,               // kCreate
  kExistingFile,          // kReplace
  kOtherHardLinks,        // kInPlace: every name of the file shows the new bulletin
  kDirectoryNotWritable,  // kInPlace: the file may be written, its directory not
  kNotARegularFile,       // kDevice
  kOpenStream,            // kStream
  // Refused:
  kEmptyName,          // 3
  kNotFound,           // a part of the name is missing, not a directory, or a loop: 3
  kHostFile,           // config.NODE or users.dat under another name or link: 5
  kUntrustedLink,      // a link planted by another user: 5
  kBlockDevice,        // 5
  kDirectory,          // 5
  kNotWritable,        // the existing file refuses this user
  kNewFileRefused,     // the directory of a new one refuses it
  kStreamNotOpen,      // /dev/fd/N of a descriptor the program does not have: 3
  kStreamNotWritable,  // a descriptor open for reading only: 5
  kLookupFailed,       // the system refused to tell: its error
};

// Why a write that the decision lets through is certain to stop all the
// same, at the step that only writing reaches.
enum class WriteStopReason {
  kNone,
  kSocket,                 // its open: a socket cannot be opened as a file (162)
  kAlwaysFull,             // its write: a device that takes no byte, as a full disk (101)
  kNoControllingTerminal,  // its open: /dev/tty of a process that has none
  kStickyDirectory,        // its rename: another user's file in a sticky directory (5)
};

struct WriteStop {
  WriteStopReason reason = WriteStopReason::kNone;
  Status status;  // the error number, at the operation that meets it
};

// What a run would do with the bulletin's name, decided from its
// TargetFacts; the replacement carries it out.
struct BulletinTarget {
  BulletinWrite write = BulletinWrite::kRefused;
  TargetReason reason = TargetReason::kLookupFailed;
  Status status;          // kRefused: the error number, at Operation::kOpen
  std::string given;      // the name as decided on, with this system's separators
  std::string path;       // the file the name leads to (links followed, case matched)
  std::string directory;  // its directory, where a new file is made and renamed
  std::string name;       // its name in `directory`
  int descriptor = -1;    // kStream: the descriptor written
  FileId directory_id;    // as seen now: the writer checks that they are still there
  FileId file_id;         // an existing file
  // kReplace: the permission bits the new file keeps (07777), and the
  // owner and group it keeps, where this user may; kNotWritable: the
  // existing file's, which refuse this user.
  std::uint32_t mode = 0;
  std::int64_t owner = -1;
  std::int64_t group = -1;
  // The user the run writes as, which owns a file it makes, and the owner
  // of the directory it is made in (-1 where the system tells neither).
  std::int64_t user = -1;
  std::int64_t directory_owner = -1;

  // What only writing shows, decided now so that the run and --check read
  // one answer. `stop`: the stop a write that is not refused meets all the
  // same (the run stops there with it, at its turn).
  WriteStop stop;
  bool waits_for_reader = false;  // kDevice: a FIFO, whose open waits for a reader
  // kReplace of another user's file by a process that may give files away
  // but not set their modes: the bits (04000, 02000) that giving it back
  // clears.
  std::uint32_t lost_mode_bits = 0;
  bool exists = false;                 // `path` (or the name as given) exists
  PathKind kind = PathKind::kMissing;  // what `path` is, where that was found
  int read_error = 0;                  // an existing file this user may not read: the error
  PathFacts looked;                    // kNotFound: what a look at the name finds
};

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_WRITE_TARGET_H_
