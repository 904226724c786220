#ifndef MOLTNRAY_PLATFORM_TARGET_FACTS_H_
#define MOLTNRAY_PLATFORM_TARGET_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/status.h"

namespace platform {

// What is found where a name ends.
enum class FileKind {
  kMissing,      // nothing: its directory exists
  kRegular,      // a file of data
  kDirectory,    //
  kBlockDevice,  //
  kOtherDevice,  // a FIFO, a character device, a socket
};

// A symbolic link the name went through (a case match that is one
// included), with what it leads to.
struct LinkFacts {
  std::int64_t owner = -1;           // the link's own owner
  bool leads_to_existing = false;    // what it leads to exists (a dangling one makes it)
  std::int64_t leads_to_owner = -1;  // the owner of what it leads to, where that exists
};

// What the system tells of a bulletin's name, gathered without creating,
// opening for writing or changing anything; no rule about it is applied
// here. On Windows names are used as they stand (its paths ignore case
// already) and some facts are not gathered: no links are followed (`links`
// stays empty), `user` stays -1, `link_count` 1, `directory_id` unknown,
// and `directory_write_error` is asked only for a new file (the directory
// opened for adding a file, nothing made), nor `directory_owner`; /dev/stdout and the like are no
// descriptors there; a device's identity is not asked.
struct TargetFacts {
  std::string given;  // the name with this system's separators
  // The links followed, in the order their targets were reached: all of
  // them, up to where `lookup` stopped the walk, if it did.
  std::vector<LinkFacts> links;
  Status lookup;           // the walk stopped short (a missing part is 3), or ok
  std::int64_t user = -1;  // the user the run writes as (its effective id)

  // The name stands for a descriptor the process has (-1: it does not):
  // /dev/stdout, /dev/fd/N, /proc/self/fd/N or a link to one of them.
  int descriptor = -1;
  bool descriptor_open = false;
  bool descriptor_writable = false;

  // Where the name ends, links followed and case matched.
  bool ends_in_directory_name = false;  // the root, the working directory or ".."
  std::string path;
  std::string directory;  // where a new file is made and renamed
  std::string name;       // `path`'s name in `directory` (Windows: `path` whole)
  Status directory_lookup;
  FileId directory_id;
  std::int64_t directory_owner = -1;  // its owner (Windows: not asked)
  // 0 when this user may make and rename files in `directory`, else the
  // error number; `directory_write_denied`: refused by its permissions
  // (not, for instance, a read-only file system).
  int directory_write_error = 0;
  bool directory_write_denied = false;

  // What is there: for a descriptor, the file it is open on.
  Status file_lookup;  // asking failed (a descriptor's file), or ok
  FileKind kind = FileKind::kMissing;
  FileId file_id;
  std::uint64_t link_count = 1;  // its hard links
  int file_write_error = 0;      // 0 when this user may write it, else the error number
  std::uint32_t mode = 0;        // its permission bits, 07777
  std::int64_t owner = -1;
  std::int64_t group = -1;
  PathKind found = PathKind::kMissing;  // what is there, as the kind of a path (Windows: a
                                        // directory or a regular file)
  int read_error = 0;  // 0 when this user may read it, else the error number (Windows: not asked)

  // What only writing would meet, as the system tells it now (Windows asks
  // none of these: no known device, no sticky directory, every right).
  KnownDevice device = KnownDevice::kNone;  // the device there, or the descriptor's
  // The controlling terminal opened for reading, which is what its open
  // for writing would say too: 0, or the error number.
  int terminal_open_error = 0;
  bool directory_sticky = false;  // only its entries' owners may rename them
  ProcessRights rights;           // of this process, asked where the file is another user's
  // Whether the name as given, and `path`, exist (platform::ExistingPart).
  bool given_exists = false;
  bool path_exists = false;
  // A name that leads nowhere (a missing part): what a look at it finds.
  PathFacts looked;
};

// Walks the bulletin's name as the sysop gives it (DOS backslashes and a
// drive letter mapped as the host's paths are, each part matched ignoring
// case where it does not exist as written), following links, and tells
// what it finds.
TargetFacts GatherTargetFacts(const std::string& name);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_TARGET_FACTS_H_
