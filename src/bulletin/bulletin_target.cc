#include "bulletin/bulletin_target.h"

#include <utility>

namespace bulletin {

namespace {

using platform::BulletinTarget;
using platform::BulletinWrite;
using platform::FileKind;
using platform::TargetReason;

constexpr std::int64_t kRoot = 0;

BulletinTarget Refused(BulletinTarget target, int error_number, TargetReason reason) {
  target.write = BulletinWrite::kRefused;
  target.reason = reason;
  target.status = platform::Failure(error_number, platform::Operation::kOpen);
  return target;
}

bool Trusted(const platform::LinkFacts& link, std::int64_t user) {
  return link.owner == user || link.owner == kRoot ||
         (link.leads_to_existing && link.leads_to_owner == link.owner);
}

BulletinTarget StreamTarget(BulletinTarget target, const platform::TargetFacts& facts,
                            std::span<const platform::FileId> host_files) {
  target.descriptor = facts.descriptor;
  if (!facts.descriptor_open)
    return Refused(std::move(target), platform::kPathNotFound, TargetReason::kStreamNotOpen);
  if (!facts.descriptor_writable) {
    return Refused(std::move(target), platform::kAccessDenied, TargetReason::kStreamNotWritable);
  }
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

}  // namespace

BulletinTarget DecideFromFacts(const platform::TargetFacts& facts,
                               std::span<const platform::FileId> host_files) {
  BulletinTarget target;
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
  if (a.file_id.known && b.file_id.known) return a.file_id == b.file_id;
  if (a.descriptor >= 0 && a.descriptor == b.descriptor) return true;
  if (!a.directory_id.known || a.directory_id != b.directory_id) return false;
  // A new name: the host's names ignore case, so two that differ only in
  // case are one bulletin to it.
  return platform::EqualIgnoringCase(a.name, b.name);
}

}  // namespace bulletin
