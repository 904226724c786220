#ifndef MOLTNRAY_PLATFORM_REPLACEMENT_H_
#define MOLTNRAY_PLATFORM_REPLACEMENT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bulletin_target.h"
#include "platform/files.h"
#include "platform/status.h"

namespace platform {

// The bulletin on its way to where its target says (see BulletinTarget).
// An atomic write goes to a new file in the target's directory that has no
// name (O_TMPFILE) or, where the file system cannot make one, a temporary
// name (".moltnray-XXXXXX"); either gets the bulletin's name only once it
// is complete and on disk, so readers see the earlier bulletin or the whole
// new one. Every name is made relative to the directory as it was found,
// even if it is renamed meanwhile.
struct ReplacementFile {
  BulletinWrite write = BulletinWrite::kRefused;
  File file;                // what the bytes go to; not used for a stream
  File directory;           // the target's directory
  std::string name;         // the bulletin's name in `directory`
  std::string temp_name;    // a temporary file's name there (Windows: its path); empty when none
  bool unnamed = false;     // `file` has no name yet
  int descriptor = -1;      // a stream's
  std::uint32_t mode = 0;   // the permission bits of a new file
  std::int64_t owner = -1;  // the replaced file's owner and group, kept where this user may
  std::int64_t group = -1;

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // removes a temporary file that was not put in place
};

// Opens what the bulletin goes to: a new file for an atomic write (nothing
// of an earlier bulletin changes), the existing file for a write in place
// (not cut yet), the device (a FIFO waits here for its reader), nothing for
// a stream. A refused target stops here with its status; so does one whose
// directory or file is no longer the one that was decided on (5). A new
// file gets 0666 less the umask; a replaced one keeps its permission bits
// (and its owner, where this user may keep it).
Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out);

// Writes the whole bulletin, given in pieces, and puts it in place: an atomic one is flushed
// to disk and named (renamed over the earlier one); one in place is written
// from its start, cut to its new size and flushed; a device or a stream
// gets the bytes.
Status CommitReplacement(ReplacementFile& out, std::span<const std::string_view> pieces);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_REPLACEMENT_H_
