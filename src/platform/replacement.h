#ifndef MOLTNRAY_PLATFORM_REPLACEMENT_H_
#define MOLTNRAY_PLATFORM_REPLACEMENT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/write_target.h"

namespace platform {

// The bulletin on its way to where its target says (see BulletinTarget).
// A write in place, to a device or to a stream goes straight to the file.
// An atomic one (kCreate, kReplace) goes to a new file in the target's
// directory, which passes through these states; readers see the earlier
// bulletin or the whole new one, never a part:
//
// - unnamed: made with O_TMPFILE where the file system can. It is written
//   and flushed to disk there; nothing is left of it whatever ends the
//   process, SIGKILL included.
// - named: ".moltnray-XXXXXX" (`temporary_prefix` and six random letters:
//   the history's own start with its name, see history/history_update.h),
//   made so where the file
//   system cannot make unnamed files, or when an unnamed one cannot be
//   linked (no /proc, no privilege: the unnamed one is then dropped and the
//   bulletin written again to a named one). It is written, flushed, closed.
//   From its making until its rename, a signal that ends the process
//   removes it first; ~ReplacementFile removes it after a failure. Its
//   name is held by temporary_file.h (under `temporary`), which both of
//   them ask; several may be held at once.
// - linked: a complete unnamed file given a name. A new bulletin takes its
//   own name at once; any other (or a new one whose name another run took
//   meanwhile: linkat replaces nothing) gets a ".moltnray-XXXXXX" name,
//   and is then named as above.
// - renamed: a named one renamed over the bulletin's name, with the ending
//   signals held, and no longer removed by them (ForgetTemporaryFile); the
//   directory is flushed after.
// - removed: a named one that is not renamed, by a failure or a signal.
//
// Every name is made relative to the directory as it was found, even if it
// is renamed meanwhile.

// What the system said when the new file was given its permission bits.
enum class ModeAnswer : std::uint8_t {
  kMade,          // set (on Windows: none asked for)
  kNotSupported,  // the file system has no such change (ENOSYS, EOPNOTSUPP)
  kRefused,       // not permitted (EPERM)
  kFailed,        // another error
};

struct ModeChange {
  ModeAnswer answer = ModeAnswer::kMade;
  Status status;  // a failure's number, at Operation::kStatus
  // False where the file system keeps no Unix modes (msdos, vfat, exfat, as
  // fstatfs names it); asked only when the change was refused.
  bool file_system_keeps_modes = true;
};

struct ReplacementFile {
  BulletinWrite write = BulletinWrite::kRefused;
  File file;         // what the bytes go to; not used for a stream
  File directory;    // the target's directory
  std::string name;  // the bulletin's name in `directory`
  // The start of a temporary's name, six random letters after it: set
  // before BeginReplacement.
  std::string temporary_prefix = ".moltnray-";
  bool unnamed = false;     // `file` has no name yet
  int descriptor = -1;      // a stream's
  std::uint32_t mode = 0;   // the permission bits of a new file
  std::int64_t owner = -1;  // the replaced file's owner and group, kept where this user may
  std::int64_t group = -1;
  ModeChange mode_change;  // how the new file took `mode`
  std::int64_t appended =
      0;               // bytes written before the commit (AppendToReplacement, WriteReplacement)
  int temporary = -1;  // the named temporary's number in temporary_file.h

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // removes the temporary file that was not put in place
};

// Opens what the bulletin goes to: a new file for an atomic write (nothing
// of an earlier bulletin changes), the existing file for a write in place
// (not cut yet), the device (a FIFO waits here for its reader), nothing for
// a stream. A refused target stops here with its status; so does one whose
// directory is no longer the one that was decided on, or whose file is not
// when it is to be written through (in place, a device): 5. A file renamed
// over is never written through, so whatever has its name by now (another
// run's bulletin) is replaced. A new file gets 0666 less the umask; a
// replaced one keeps the permission bits decided on, setgid and sticky
// included (and its owner and group, where this user may keep them).
// Whether a failure to set those bits stops the write is the caller's to
// decide from `out.mode_change`: it is not a failure here.
//
// The owner is given first, then the mode (giving it after would clear
// setuid and setgid). Where the mode is then refused, as to root without
// CAP_FOWNER once the file is another user's, the file is taken back, given
// its mode, given its owner again (which clears setuid, and setgid where
// its group may run it) and its mode is tried once more, whatever that says.
Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out);

// Writes the whole bulletin, given in pieces, and puts it in place: an atomic one is flushed
// to disk and named (renamed over the earlier one); one in place is written
// from its start, cut to its new size and flushed, one run at a time (an
// advisory lock); a device or a stream
// gets the bytes. Where an atomic one has to be made again under a name
// (an unnamed file that cannot be linked), a mode change that fares worse
// there than it did in BeginReplacement stops it with its failure.
Status CommitReplacement(ReplacementFile& out, std::span<const std::string_view> pieces);

// The commit in its steps, so that several bulletins are written at once
// and put in place one after another: only for a new file (kCreate,
// kReplace). WriteReplacement writes the whole bulletin and flushes it to
// disk; it touches nothing but `out`'s own file, so threads may write
// different ones at once. PutReplacementInPlace names it, as
// CommitReplacement does, but leaves the directory to
// FlushReplacementDirectory, which one call makes for every bulletin put in
// place in that directory before it. Both on the thread that began it.
// CheckReplacementDirectory makes once more the check of the directory
// that BeginReplacement made: for a bulletin begun before its turn, at its
// turn, so that a directory replaced meanwhile is refused (5) as it is
// where the bulletin is begun then (Windows: nothing to check).
Status WriteReplacement(ReplacementFile& out, std::span<const std::string_view> pieces);
Status CheckReplacementDirectory(const BulletinTarget& target);
Status PutReplacementInPlace(ReplacementFile& out);
void FlushReplacementDirectory(ReplacementFile& out);

// Writes pieces of a large file ahead of its commit, so that it need not be
// held whole in memory: only to a new file (kCreate, kReplace), which
// readers see only once it is committed. A file that must be made again
// under a name at the commit is copied from the first.
Status AppendToReplacement(ReplacementFile& out, std::span<const std::string_view> pieces);

// A name for a temporary: `prefix` and six letters or digits, the next of
// a sequence the process's first call seeds with `seed` (the process's id
// and the time, as the system tells them).
std::string TemporaryName(const std::string& prefix, std::uint64_t seed);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_REPLACEMENT_H_
