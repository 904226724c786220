/*
 * Decides what a write to a bulletin name would do: create, replace, write to a device, or be
 * refused with a reason. DecideBulletinTarget runs its checks in order and returns at the first
 * that settles the case, so each may rely on those before it. It creates and changes no file; the
 * answer is what the system showed at that moment.
 */
#include <windows.h>

#include "platform/bulletin_target.h"
#include "platform/process.h"

namespace platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of("\\/:");
  if (slash == std::string::npos) return ".";
  // The colon stays with the directory: "C:NEWS.TXT" gives "C:", the current directory of that
  // drive.
  if (path[slash] == ':') return path.substr(0, slash + 1);
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// The target comes by value and goes back with what was filled in so far, so a later refusal still
// carries its path.
BulletinTarget Refused(BulletinTarget target, int error_number, TargetReason reason) {
  target.write = BulletinWrite::kRefused;
  target.reason = reason;
  target.status = Failure(error_number, Operation::kOpen);
  return target;
}

}  // namespace

// Windows names are used as they stand (its own paths ignore case); links
// and streams are left to Windows.
BulletinTarget DecideBulletinTarget(const std::string& name, std::span<const FileId> host_files) {
  BulletinTarget target;
  target.path = SystemSeparators(name);
  if (target.path.empty()) return Refused(std::move(target), 3, TargetReason::kEmptyName);
  target.directory = DirectoryOf(target.path);
  target.name = target.path;

  DWORD attributes = ::GetFileAttributesA(target.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    target.write = BulletinWrite::kCreate;
    target.reason = TargetReason::kNewFile;
    return target;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Refused(std::move(target), 5, TargetReason::kDirectory);
  }
  // A bulletin made read-only is not replaced.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    return Refused(std::move(target), 5, TargetReason::kNotWritable);
  }
  // Opened for its attributes only: nothing is written or locked.
  File existing;
  existing.handle = ::CreateFileA(target.path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (existing.handle == INVALID_HANDLE_VALUE) {
    // CreateFileA fails with INVALID_HANDLE_VALUE, but File's mark for no handle is null; it is
    // set before the return destroys `existing`.
    existing.handle = kNoHandle;
    return Refused(std::move(target),
                   ErrorNumber(static_cast<int>(::GetLastError()), Operation::kOpen),
                   TargetReason::kLookupFailed);
  }
  if (::GetFileType(existing.handle) != FILE_TYPE_DISK) {
    target.write = BulletinWrite::kDevice;
    target.reason = TargetReason::kNotARegularFile;
    return target;
  }
  if (FileIdentity(existing, &target.file_id).ok()) {
    for (const FileId& host_file : host_files) {
      // An entry not marked known names no file, so it must not match.
      if (host_file.known && host_file == target.file_id) {
        return Refused(std::move(target), 5, TargetReason::kHostFile);
      }
    }
  }
  target.write = BulletinWrite::kReplace;
  target.reason = TargetReason::kExistingFile;
  return target;
}

}  // namespace platform
