/*
 * Does a file's opening, positioned reading, sizing, writing and closing through Win32 handles,
 * giving 0 or the code from GetLastError. A File owns its handle and closes it when assigned over
 * or destroyed, unless CloseFile took it first. Reads carry their own offset, while writes follow
 * the handle's file pointer.
 */
#include <windows.h>

#include "platform/file.h"

namespace platform {

namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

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

int OpenForReading(const std::string& path, File& file) {
  // Other nodes may go on reading and writing the host's files meanwhile.
  HANDLE opened = ::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastError();
  File result;
  result.handle = opened;
  file = std::move(result);
  return 0;
}

int ReadFullyAt(File& file, void* buffer, std::size_t size, std::int64_t offset,
                std::size_t* got) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < size) {
    // ReadFile counts in a DWORD, so each request is held to 1 GiB: uncut, a `size` of 4 GiB would
    // become 0.
    DWORD want = static_cast<DWORD>(size - total > 0x40000000 ? 0x40000000 : size - total);
    // The offset is handed over in two halves: 0x100000005 gives OffsetHigh 1 and Offset 5.
    std::uint64_t at = static_cast<std::uint64_t>(offset) + total;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD count = 0;
    if (!::ReadFile(file.handle, bytes + total, want, &count, &where)) {
      int error = LastError();
      // A read at a given offset that begins at the end of the file fails with this code instead
      // of giving 0 bytes; it is an ordinary end.
      if (error == ERROR_HANDLE_EOF) break;
      *got = total;
      return error;
    }
    if (count == 0) break;
    total += count;
  }
  *got = total;
  return 0;
}

int FileSize(File& file, std::int64_t* size) {
  LARGE_INTEGER bytes;
  if (!::GetFileSizeEx(file.handle, &bytes)) return LastError();
  *size = bytes.QuadPart;
  return 0;
}

int WriteFully(File& file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    DWORD want = static_cast<DWORD>(size > 0x40000000 ? 0x40000000 : size);
    DWORD count = 0;
    if (!::WriteFile(file.handle, bytes, want, &count, nullptr)) return LastError();
    if (count == 0) return ERROR_DISK_FULL;  // no progress: treat as a full disk
    bytes += count;
    size -= count;
  }
  return 0;
}

int CloseFile(File& file) {
  HANDLE handle = file.handle;
  // Cleared first, so that the destructor does not close the handle again even when CloseHandle
  // fails.
  file.handle = kNoHandle;
  if (!::CloseHandle(handle)) return LastError();
  return 0;
}

}  // namespace platform
