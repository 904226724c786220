/*
 * Carries out file operations on Win32 handles and answers path questions with as little work as
 * Windows needs. A new handle goes into a local File and is moved to the caller's only when the
 * opening has succeeded, so an early return closes it. Reads pass an explicit offset, and
 * appending relies on the access the handle was opened with. Failures carry the system's error
 * code and the operation that met it.
 */
#include <windows.h>

#include "platform/files.h"
#include "platform/process.h"

namespace platform {

namespace {

// Has to come right after the failed call: another Win32 call in between may replace the code.
Status LastFailure(Operation operation) {
  return SystemFailure(static_cast<int>(::GetLastError()), operation);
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

Status OpenForReading(const std::string& path, File& file, FileId* id) {
  // Other nodes may go on reading and writing the host's files meanwhile.
  HANDLE opened = ::CreateFileA(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  // A failed open gives INVALID_HANDLE_VALUE, not kNoHandle, so it must not get into a File, whose
  // destructor would try to close it. A directory fails here too, as CreateFileA opens one only
  // with FILE_FLAG_BACKUP_SEMANTICS.
  if (opened == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
  File result;
  result.handle = opened;
  if (id != nullptr) {
    // When the identity is asked for, it is part of the opening: a failure here closes `result`,
    // and `file` keeps what it had.
    if (Status known = FileIdentity(result, id); !known.ok()) return known;
  }
  file = std::move(result);
  return Status{};
}

// A handle's reads wait already; a pipe's end is its writer's close (see
// ReadAt).
Status OpenToReadToEnd(const std::string& path, File& file) { return OpenForReading(path, file); }

Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset, std::size_t* got) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < size) {
    // ReadFile takes a DWORD, so one request is at most 1 GiB; 4 GiB left to read would otherwise
    // turn into a request for 0 bytes.
    DWORD want = static_cast<DWORD>(size - total > 0x40000000 ? 0x40000000 : size - total);
    // Counting `total` in lets a read that came short go on where it stopped. The sum is split for
    // the call: 0x180000010 gives OffsetHigh 1 and Offset 0x80000010.
    std::uint64_t at = static_cast<std::uint64_t>(offset) + total;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD count = 0;
    if (!::ReadFile(file.handle, bytes + total, want, &count, &where)) {
      DWORD error = ::GetLastError();
      // The end of a file, or of a pipe whose writer closed it.
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
      *got = total;
      return SystemFailure(static_cast<int>(error), Operation::kRead);
    }
    if (count == 0) break;
    total += count;
  }
  *got = total;
  return Status{};
}

Status FileIdentity(const File& file, FileId* id) {
  BY_HANDLE_FILE_INFORMATION information;
  // The file index comes in two 32-bit halves, a high 1 and a low 2 making 0x100000002. On a
  // failure `id` is left as it was.
  if (!::GetFileInformationByHandle(file.handle, &information)) {
    return LastFailure(Operation::kStatus);
  }
  *id = FileId{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
      true};
  return Status{};
}

// A file's identity is told through a handle here.
Status PathIdentity(const std::string& path, FileId* id) {
  // The open asks for read access, so a file that this user may not read gives a failure instead
  // of an identity.
  File file;
  if (Status opened = OpenForReading(path, file, id); !opened.ok()) return opened;
  return CloseFile(file);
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
    // Held to 1 GiB for the same reason as in ReadAt; the loop writes what is left.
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

Status OpenForAppending(const std::string& path, File& file) {
  // Append access alone: every write goes to the end, as other nodes' do.
  HANDLE opened = ::CreateFileA(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastFailure(Operation::kOpen);
  File result;
  result.handle = opened;
  file = std::move(result);
  return Status{};
}

Status AppendOnce(File& file, std::string_view bytes) {
  DWORD count = 0;
  if (!::WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) {
    return LastFailure(Operation::kWrite);
  }
  // The rest is not sent in a second write, since another's line could come between the two.
  if (count != bytes.size()) return Failure(kDiskFull, Operation::kWrite);
  return Status{};
}

Status CloseFile(File& file) {
  HANDLE handle = file.handle;
  // The File gives up the handle before the result is known, so a failed close is reported once
  // and not tried again by the destructor.
  file.handle = kNoHandle;
  if (!::CloseHandle(handle)) return LastFailure(Operation::kClose);
  return Status{};
}

// Windows takes the host's DOS names as they are: backslashes are its own
// separators and its file names ignore case.
std::string SystemSeparators(std::string_view dos_name) {
  return std::string(dos_name.substr(0, dos_name.find('\0')));
}

std::string HostPath(std::string_view dos_name) { return SystemSeparators(dos_name); }

std::string UniqueCaseMatch(const std::string&, const std::string&) { return {}; }

std::string ResolveCase(const std::string& path) { return path; }

std::string RealPath(const std::string& path) {
  // GetFullPathNameA works on the text alone and would answer for a missing path as well, so
  // existence is checked first.
  if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  char full[MAX_PATH + 1];
  DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  // For a path too long for `full` the call gives the size it would need, which is above MAX_PATH;
  // the path is then returned as it was given.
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

}  // namespace platform
