#include <windows.h>

#include "platform/files.h"
#include "platform/process.h"

namespace platform {

namespace {

Status LastFailure(Operation operation) {
  return SystemFailure(static_cast<int>(::GetLastError()), operation);
}

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of("\\/:");
  if (slash == std::string::npos) return ".";
  if (path[slash] == ':') return path.substr(0, slash + 1);
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle != kNoHandle) ::CloseHandle(handle);
    handle = other.handle;
    other.handle = kNoHandle;
  }
  return *this;
}

File::~File() {
  if (handle != kNoHandle) ::CloseHandle(handle);
}

Status OpenForReading(const std::string& path, File& file) {
  // Other nodes may go on reading and writing the host's files meanwhile.
  HANDLE opened = ::CreateFileA(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
  File result;
  result.handle = opened;
  file = std::move(result);
  return Status{};
}

Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset, std::size_t* got) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < size) {
    DWORD want = static_cast<DWORD>(size - total > 0x40000000 ? 0x40000000 : size - total);
    std::uint64_t at = static_cast<std::uint64_t>(offset) + total;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD count = 0;
    if (!::ReadFile(file.handle, bytes + total, want, &count, &where)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      *got = total;
      return SystemFailure(static_cast<int>(error), Operation::kRead);
    }
    if (count == 0) break;
    total += count;
  }
  *got = total;
  return Status{};
}

Status FileSize(File& file, std::int64_t* size) {
  LARGE_INTEGER bytes;
  if (!::GetFileSizeEx(file.handle, &bytes)) return LastFailure(Operation::kStatus);
  *size = bytes.QuadPart;
  return Status{};
}

Status WriteFully(File& file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    DWORD want = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    DWORD count = 0;
    if (!::WriteFile(file.handle, bytes, want, &count, nullptr)) {
      return LastFailure(Operation::kWrite);
    }
    // No progress: a full disk.
    if (count == 0) return SystemFailure(ERROR_DISK_FULL, Operation::kWrite);
    bytes += count;
    size -= count;
  }
  return Status{};
}

Status CloseFile(File& file) {
  HANDLE handle = file.handle;
  file.handle = kNoHandle;
  if (!::CloseHandle(handle)) return LastFailure(Operation::kClose);
  return Status{};
}

// Windows takes the host's DOS names as they are: backslashes are its own
// separators and its file names ignore case.
std::string HostPath(std::string_view dos_name) {
  return std::string(dos_name.substr(0, dos_name.find('\0')));
}

std::string ResolveCase(const std::string& path) { return path; }

std::string RealPath(const std::string& path) {
  if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  char full[MAX_PATH + 1];
  DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length > MAX_PATH) return path;
  return std::string(full, length);
}

std::string ExistingPart(const std::string& path) {
  std::string part = path;
  while (!part.empty() && ::GetFileAttributesA(part.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::string::size_type slash = part.find_last_of("\\/");
    if (slash == std::string::npos) return {};
    part.resize(slash == 0 ? 1 : slash);
    if (part.size() <= 3 && part.find(':') != std::string::npos) break;
  }
  return part;
}

ReplacementFile::~ReplacementFile() {
  if (!temp_path.empty()) {
    if (file.handle != kNoHandle) {
      ::CloseHandle(file.handle);
      file.handle = kNoHandle;
    }
    ::DeleteFileA(temp_path.c_str());
  }
}

Status BeginReplacement(const std::string& path, ReplacementFile& out) {
  out.target = path;

  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A directory, and a bulletin made read-only, are not replaced.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      return SystemFailure(ERROR_ACCESS_DENIED, Operation::kOpen);
    }
    HANDLE existing = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
    if (::GetFileType(existing) != FILE_TYPE_DISK) {
      // A device or a pipe is written in place.
      out.file.handle = existing;
      return Status{};
    }
    ::CloseHandle(existing);
  }

  char name[MAX_PATH + 1];
  if (::GetTempFileNameA(DirectoryOf(path).c_str(), "mol", 0, name) == 0) {
    return LastFailure(Operation::kOpen);
  }
  out.temp_path = name;
  HANDLE temp = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (temp == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
  out.file.handle = temp;
  return Status{};
}

Status CommitReplacement(ReplacementFile& out) {
  if (out.temp_path.empty()) return CloseFile(out.file);
  if (!::FlushFileBuffers(out.file.handle)) return LastFailure(Operation::kFlush);
  if (Status closed = CloseFile(out.file); !closed.ok()) return closed;
  if (!::MoveFileExA(out.temp_path.c_str(), out.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastFailure(Operation::kRename);
  }
  out.temp_path.clear();
  return Status{};
}

}  // namespace platform
