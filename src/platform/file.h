#ifndef MOLTNRAY_PLATFORM_FILE_H_
#define MOLTNRAY_PLATFORM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

#ifdef _WIN32
using NativeHandle = void*;  // a HANDLE
inline const NativeHandle kNoHandle = nullptr;
#else
using NativeHandle = int;  // a file descriptor
inline constexpr NativeHandle kNoHandle = -1;
#endif

// An open file; closed on destruction if CloseFile was not called. The
// functions below return 0 or the operating system's error code (errno, or
// GetLastError on Windows).
struct File {
  NativeHandle handle = kNoHandle;

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : handle(other.handle) { other.handle = kNoHandle; }
  File& operator=(File&& other) noexcept;
  ~File();
};

// Opens an existing file for reading only. A directory is refused (EISDIR,
// or ERROR_ACCESS_DENIED on Windows).
int OpenForReading(const std::string& path, File& file);

// Reads from byte `offset` until `size` bytes are in or the file ends;
// `*got` tells how many.
int ReadFullyAt(File& file, void* buffer, std::size_t size, std::int64_t offset,
                std::size_t* got);

// The file's size in bytes.
int FileSize(File& file, std::int64_t* size);

// Writes every byte.
int WriteFully(File& file, const void* data, std::size_t size);

int CloseFile(File& file);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_H_
