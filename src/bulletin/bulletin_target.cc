#include "bulletin/bulletin_target.h"

#include <utility>

namespace bulletin {

namespace {

using platform::BulletinTarget;
using platform::BulletinWrite;
using platform::FileKind;
using platform::TargetReason;

constexpr std::int64_t kRoot = 0;

// Takes the target by value and overwrites only write, reason and status, so the path, descriptor
// or identities set so far survive into the refusal.
BulletinTarget Refused(BulletinTarget target, int error_number, TargetReason reason) {
  target.write = BulletinWrite::kRefused;
  target.reason = reason;
  target.status = platform::Failure(error_number, platform::Operation::kOpen);
  return target;
}

// The last condition needs leads_to_existing: for a dangling link of user 1001, leads_to_owner may
// be 1001 as well, yet there is no file whose owner could vouch for the link.
bool Trusted(const platform::LinkFacts& link, std::int64_t user) {
  return link.owner == user || link.owner == kRoot ||
         (link.leads_to_existing && link.leads_to_owner == link.owner);
}

BulletinTarget StreamTarget(BulletinTarget target, const platform::TargetFacts& facts,
                            std::span<const platform::FileId> host_files) {
  // Set ahead of the checks, so that a refused stream still tells which descriptor it was.
  target.descriptor = facts.descriptor;
  if (!facts.descriptor_open)
    return Refused(std::move(target), platform::kPathNotFound, TargetReason::kStreamNotOpen);
  if (!facts.descriptor_writable) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kStreamNotWritable);
  }
  // The host-file check below needs the identity, so a failed lookup refuses instead of skipping
  // that check.
  if (!facts.file_lookup.ok()) {
    return Refused(std::move(target), facts.file_lookup.error_number, TargetReason::kLookupFailed);
  }
  target.file_id = facts.file_id;
  // Whatever the shell opened it on, the host's files stay untouched.
  if (platform::IsOneOf(facts.file_id, host_files)) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kHostFile);
  }
  if (facts.kind == FileKind::kBlockDevice) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kBlockDevice);
  }
  target.write = BulletinWrite::kStream;
  target.reason = TargetReason::kOpenStream;
  return target;
}

BulletinTarget Decide(const platform::TargetFacts& facts,
                      std::span<const platform::FileId> host_files) {
  BulletinTarget target;
  target.given = facts.given;
  target.path = facts.given;
  target.user = facts.user;
  if (facts.given.empty())
    return Refused(std::move(target), platform::kPathNotFound, TargetReason::kEmptyName);
  // In the order the walk reached them: a link it went on past cannot be
  // outweighed by where the walk stopped later.
  for (const platform::LinkFacts& link : facts.links) {
    if (!Trusted(link, facts.user))
      return Refused(std::move(target), platform::kAccessDenied, TargetReason::kUntrustedLink);
  }
  if (!facts.lookup.ok()) {
    target.looked = facts.looked;
    return Refused(std::move(target), facts.lookup.error_number,
                   facts.lookup.error_number == platform::kPathNotFound
                       ? TargetReason::kNotFound
                       : TargetReason::kLookupFailed);
  }
  if (facts.descriptor >= 0) return StreamTarget(std::move(target), facts, host_files);
  if (facts.ends_in_directory_name)
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kDirectory);

  target.path = facts.path;
  target.directory = facts.directory;
  target.name = facts.name;
  if (!facts.directory_lookup.ok()) {
    return Refused(std::move(target), facts.directory_lookup.error_number,
                   TargetReason::kLookupFailed);
  }
  target.directory_id = facts.directory_id;
  target.directory_owner = facts.directory_owner;

  if (facts.kind == FileKind::kMissing) {
    if (facts.directory_write_error != 0) {
      return Refused(std::move(target), facts.directory_write_error, TargetReason::kNewFileRefused);
    }
    target.write = BulletinWrite::kCreate;
    target.reason = TargetReason::kNewFile;
    return target;
  }

  if (!facts.file_lookup.ok()) {
    return Refused(std::move(target), facts.file_lookup.error_number, TargetReason::kLookupFailed);
  }
  target.file_id = facts.file_id;
  if (platform::IsOneOf(facts.file_id, host_files)) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kHostFile);
  }
  if (facts.kind == FileKind::kDirectory) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kDirectory);
  }
  if (facts.kind == FileKind::kBlockDevice) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kBlockDevice);
  }
  // A bulletin that this user may not write stays protected, although a
  // rename alone would be allowed to replace it.
  if (facts.file_write_error != 0) {
    // Whose it is, for the words of the stop.
    target.mode = facts.mode;
    target.owner = facts.owner;
    target.group = facts.group;
    return Refused(std::move(target), facts.file_write_error, TargetReason::kNotWritable);
  }
  if (facts.kind != FileKind::kRegular) {
    target.write = BulletinWrite::kDevice;
    target.reason = TargetReason::kNotARegularFile;
    return target;
  }
  target.write = BulletinWrite::kInPlace;
  if (facts.link_count > 1) {
    target.reason = TargetReason::kOtherHardLinks;
    return target;
  }
  if (facts.directory_write_denied) {
    target.reason = TargetReason::kDirectoryNotWritable;
    return target;
  }
  target.write = BulletinWrite::kReplace;
  target.reason = TargetReason::kExistingFile;
  target.mode = facts.mode;
  target.owner = facts.owner;
  target.group = facts.group;
  return target;
}

constexpr std::uint32_t kSetUser = 04000;
constexpr std::uint32_t kSetGroup = 02000;
constexpr std::uint32_t kGroupRuns = 00010;

void Stops(BulletinTarget& target, platform::WriteStopReason reason, int error_number,
           platform::Operation operation) {
  target.stop = {reason, platform::Failure(error_number, operation)};
}

// What the write itself meets, for a target the rules above let through:
// a socket refuses to be opened, a FIFO waits for its reader, a device that
// is always full takes no byte, /dev/tty of a process without a terminal
// does not open, and in a sticky directory only the owners may replace
// another user's file. Another user's file keeps its owner: it is given
// away before its mode is set, and without the right to set another user's
// mode the run takes it back, sets the mode and gives it away again, which
// clears setuid (and setgid where its group may run it).
void DecideWhatOnlyWritingShows(BulletinTarget& target, const platform::TargetFacts& facts) {
  using platform::Operation;
  using platform::WriteStopReason;
  if (target.write == BulletinWrite::kDevice) {
    if (facts.found == platform::PathKind::kSocket) {
      // Opening a socket is a drive's general failure.
      Stops(target, WriteStopReason::kSocket, platform::kGeneralFailure, Operation::kOpen);
    } else if (facts.found == platform::PathKind::kFifo) {
      target.waits_for_reader = true;
    } else if (facts.device == platform::KnownDevice::kAlwaysFull) {
      Stops(target, WriteStopReason::kAlwaysFull, platform::kDiskFull, Operation::kWrite);
    } else if (facts.device == platform::KnownDevice::kControllingTerminal &&
               facts.terminal_open_error != 0) {
      Stops(target, WriteStopReason::kNoControllingTerminal, facts.terminal_open_error,
            Operation::kOpen);
    }
    return;
  }
  if (target.write == BulletinWrite::kStream) {
    if (facts.device == platform::KnownDevice::kAlwaysFull) {
      Stops(target, WriteStopReason::kAlwaysFull, platform::kDiskFull, Operation::kWrite);
    }
    return;
  }
  if (target.write != BulletinWrite::kReplace) return;
  const bool others = target.owner >= 0 && target.owner != facts.user;
  if (!target.directory.empty() && facts.directory_sticky && others && facts.directory_owner >= 0 &&
      facts.directory_owner != facts.user && !facts.rights.act_as_any_owner) {
    Stops(target, WriteStopReason::kStickyDirectory, platform::kAccessDenied, Operation::kRename);
    return;
  }
  if (!others || !facts.rights.give_files_away || facts.rights.act_as_any_owner) return;
  target.lost_mode_bits = target.mode & kSetUser;
  if ((target.mode & kSetGroup) != 0 && (target.mode & kGroupRuns) != 0) {
    target.lost_mode_bits |= kSetGroup;
  }
}

}  // namespace

BulletinTarget DecideFromFacts(const platform::TargetFacts& facts,
                               std::span<const platform::FileId> host_files) {
  BulletinTarget target = Decide(facts, host_files);
  if (!target.path.empty()) {
    target.exists =
        !facts.path.empty() && target.path == facts.path ? facts.path_exists : facts.given_exists;
  }
  target.kind = facts.found;
  target.read_error = facts.read_error;
  DecideWhatOnlyWritingShows(target, facts);
  return target;
}

BulletinTarget DecideBulletinTarget(platform::FileSystem& fs, const std::string& name,
                                    std::span<const platform::FileId> host_files) {
  return DecideFromFacts(fs.GatherTargetFacts(name), host_files);
}

bool NameResolved(const platform::BulletinTarget& target) {
  if (target.write != BulletinWrite::kRefused) return true;
  switch (target.reason) {
    case TargetReason::kEmptyName:
    case TargetReason::kNotFound:
    case TargetReason::kUntrustedLink:
    case TargetReason::kStreamNotOpen:
      return false;
    case TargetReason::kDirectory:
      // The root, the working directory or "..": the name as given.
      return !target.directory.empty() || target.descriptor >= 0;
    case TargetReason::kLookupFailed:
      return target.directory_id.known || target.descriptor >= 0;
    default:
      return true;
  }
}

bool SameBulletin(const platform::BulletinTarget& a, const platform::BulletinTarget& b) {
  // Known identities settle it both ways: two hard links to one file match despite different
  // names, and two existing files whose names differ only in case stay distinct.
  if (a.file_id.known && b.file_id.known) return a.file_id == b.file_id;
  if (a.descriptor >= 0 && a.descriptor == b.descriptor) return true;
  if (!a.directory_id.known || a.directory_id != b.directory_id) return false;
  // A new name: the host's names ignore case, so two that differ only in
  // case are one bulletin to it.
  return platform::EqualIgnoringCase(a.name, b.name);
}

}  // namespace bulletin
