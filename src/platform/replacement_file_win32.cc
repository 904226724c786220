/*
 * Replaces a file by way of a temporary one: BeginReplacement opens it, bytes go to out.file, and
 * CommitReplacement flushes, closes and moves it over the target. The state between them is
 * temp_path: while set, the destructor deletes that file; empty at the commit, it means a device
 * or pipe written in place, which is only closed.
 */
#include <windows.h>

#include "platform/replacement_file.h"

namespace platform {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of("\\/:");
  if (slash == std::string::npos) return ".";
  if (path[slash] == ':') return path.substr(0, slash + 1);
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

// Closes before deleting: the temporary file is opened with share mode 0, so DeleteFileA would
// fail while that handle is open.
ReplacementFile::~ReplacementFile() {
  if (!temp_path.empty()) {
    if (file.handle != kNoHandle) {
      ::CloseHandle(file.handle);
      file.handle = kNoHandle;
    }
    ::DeleteFileA(temp_path.c_str());
  }
}

int BeginReplacement(const std::string& path, ReplacementFile& out, Operation* failed) {
  *failed = Operation::kOpen;
  out.target = path;

  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A directory, and a bulletin made read-only, are not replaced.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      return ERROR_ACCESS_DENIED;
    }
    // Asks for write access before a temporary file is made, so a target this user may not write
    // is refused; OPEN_EXISTING leaves its bytes alone.
    HANDLE existing = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return LastError();
    if (::GetFileType(existing) != FILE_TYPE_DISK) {
      // A device or a pipe is written in place.
      out.file.handle = existing;
      return 0;
    }
    ::CloseHandle(existing);
  }

  char name[MAX_PATH + 1];
  // Given 0 as its number, the call creates the empty file itself, hence TRUNCATE_EXISTING below.
  if (::GetTempFileNameA(DirectoryOf(path).c_str(), "mol", 0, name) == 0) return LastError();
  // Noted before the reopening, so the destructor deletes the file even if that fails.
  out.temp_path = name;
  HANDLE temp = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (temp == INVALID_HANDLE_VALUE) return LastError();
  out.file.handle = temp;
  return 0;
}

int CommitReplacement(ReplacementFile& out, Operation* failed) {
  if (out.temp_path.empty()) {
    *failed = Operation::kClose;
    return CloseFile(out.file);
  }
  *failed = Operation::kFlush;
  if (!::FlushFileBuffers(out.file.handle)) return LastError();
  *failed = Operation::kClose;
  if (int error = CloseFile(out.file)) return error;
  *failed = Operation::kRename;
  if (!::MoveFileExA(out.temp_path.c_str(), out.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  out.temp_path.clear();
  return 0;
}

}  // namespace platform
