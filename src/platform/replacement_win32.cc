/*
 * Replaces a bulletin whole: BeginReplacement makes a temporary file in the target's directory,
 * and CommitReplacement writes, flushes and closes it, then renames it over the bulletin. A device
 * is written in place instead, and an empty TemporaryFileName() is what tells the two apart later.
 * Until the rename succeeds, the destructor removes the temporary file.
 */
#include <windows.h>

#include "platform/process.h"
#include "platform/replacement.h"
#include "platform/temporary_file.h"

namespace platform {

namespace {

// Reads the thread's last error, so call it before another system call can change that.
Status LastFailure(Operation operation) {
  return SystemFailure(static_cast<int>(::GetLastError()), operation);
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  if (TemporaryFileName()[0] == '\0') return;
  // Open, it could not be deleted.
  if (file.handle != kNoHandle) {
    ::CloseHandle(file.handle);
    file.handle = kNoHandle;
  }
  RemoveTemporaryFile();
}

Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out) {
  out.write = target.write;
  if (target.write == BulletinWrite::kRefused) return target.status;
  out.name = target.path;

  // An existing target is opened first, so one that refuses writing fails before a temporary file
  // is made.
  if (target.write != BulletinWrite::kCreate) {
    HANDLE existing = ::CreateFileA(target.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
    if (target.write == BulletinWrite::kDevice) {
      // A device or a pipe is written in place.
      out.file.handle = existing;
      return Status{};
    }
    ::CloseHandle(existing);
  }

  char name[MAX_PATH + 1];
  if (::GetTempFileNameA(target.directory.c_str(), "mol", 0, name) == 0) {
    return LastFailure(Operation::kOpen);
  }
  // GetTempFileNameA has already created the file, so it is noted before the reopening, which can
  // fail.
  NoteTemporaryFile(kNoHandle, name);
  HANDLE temp = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (temp == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
  out.file.handle = temp;
  return Status{};
}

Status CommitReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (Status written = WritePieces(out.file, pieces); !written.ok()) {
    return written;
  }
  if (TemporaryFileName()[0] == '\0') return CloseFile(out.file);
  if (!::FlushFileBuffers(out.file.handle)) return LastFailure(Operation::kFlush);
  // The handle was opened sharing nothing, so the rename would fail while it is open.
  if (Status closed = CloseFile(out.file); !closed.ok()) return closed;
  if (!::MoveFileExA(TemporaryFileName(), out.name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastFailure(Operation::kRename);
  }
  ForgetTemporaryFile();
  return Status{};
}

}  // namespace platform
