/*
 * Replaces a file by writing the new contents to a temporary file and moving that over the target
 * name, so the old file stays whole until the move. BeginReplacement opens the handle that the
 * later steps write to. CommitReplacement then writes and moves in one call, while
 * WriteReplacement followed by PutReplacementInPlace does the same in two. A device or pipe gets
 * no temporary file and is written directly, through CommitReplacement only.
 */
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/process.h"
#include "platform/replacement.h"
#include "platform/temporary_file.h"

namespace platform {

namespace {

Status LastFailure(Operation operation) {
  return SystemFailure(static_cast<int>(::GetLastError()), operation);
}

// `prefix` and six random letters.
std::string TempName(const std::string& prefix) {
  // The process id fills the high 32 bits and the tick count is mixed into the low ones: process 5
  // at tick 1000 gives 21474837480.
  return TemporaryName(
      prefix, (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^ ::GetTickCount64());
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  if (TemporaryFileName(temporary)[0] == '\0') return;
  // Open, it could not be deleted.
  if (file.handle != kNoHandle) {
    ::CloseHandle(file.handle);
    file.handle = kNoHandle;
  }
  RemoveTemporaryFile(temporary);
}

Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out) {
  out.write = target.write;
  if (target.write == BulletinWrite::kRefused) return target.status;
  out.name = target.path;

  if (target.write != BulletinWrite::kCreate) {
    // Opening for writing tests access before anything is made, and OPEN_EXISTING leaves the
    // contents alone. A regular file's handle is closed again at once, since holding it would
    // block the later move.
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

  // A new name of the prefix's, made here and nowhere else.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = target.directory + "\\" + TempName(out.temporary_prefix);
    // CREATE_NEW fails on a name already in use instead of truncating that file. Only that failure
    // leads to another attempt.
    HANDLE temp = ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temp == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return LastFailure(Operation::kOpen);
    }
    out.temporary = NoteTemporaryFile(kNoHandle, name.c_str());
    out.file.handle = temp;
    return Status{};
  }
  return SystemFailure(ERROR_FILE_EXISTS, Operation::kOpen);
}

namespace {

// Written, flushed and closed: a file open cannot be moved over another.
Status WriteAndClose(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (Status written = WritePieces(out.file, pieces); !written.ok()) {
    return written;
  }
  // Counted once every piece is written, so a flush or close that fails afterwards does not take
  // the bytes back.
  out.appended += static_cast<std::int64_t>(PiecesSize(pieces));
  if (TemporaryFileName(out.temporary)[0] == '\0') return CloseFile(out.file);
  if (!::FlushFileBuffers(out.file.handle)) return LastFailure(Operation::kFlush);
  return CloseFile(out.file);
}

Status MoveInPlace(ReplacementFile& out) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than becoming a copy. On
  // failure the temporary stays noted, and the destructor removes it.
  if (!::MoveFileExA(TemporaryFileName(out.temporary), out.name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastFailure(Operation::kRename);
  }
  // The temporary name is gone after the move, so the destructor must have nothing left to delete.
  ForgetTemporaryFile(out.temporary);
  out.temporary = -1;
  return Status{};
}

bool Atomic(const ReplacementFile& out) {
  return out.write == BulletinWrite::kCreate || out.write == BulletinWrite::kReplace;
}

}  // namespace

Status CommitReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  const bool moved = TemporaryFileName(out.temporary)[0] != '\0';
  if (Status written = WriteAndClose(out, pieces); !written.ok()) return written;
  if (!moved) return Status{};
  return MoveInPlace(out);
}

Status WriteReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (!Atomic(out) || TemporaryFileName(out.temporary)[0] == '\0') {
    return Failure(kAccessDenied, Operation::kWrite);
  }
  return WriteAndClose(out, pieces);
}

// The path is looked up anew at each step: nothing held to check against.
Status CheckReplacementDirectory(const BulletinTarget&) { return Status{}; }

Status PutReplacementInPlace(ReplacementFile& out) {
  // Also refuses a second call, as a successful move clears the temporary.
  if (!Atomic(out) || TemporaryFileName(out.temporary)[0] == '\0') {
    return Failure(kAccessDenied, Operation::kRename);
  }
  return MoveInPlace(out);
}

// MOVEFILE_WRITE_THROUGH has flushed each move already.
void FlushReplacementDirectory(ReplacementFile&) {}

}  // namespace platform
