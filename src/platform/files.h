#ifndef MOLTNRAY_PLATFORM_FILES_H_
#define MOLTNRAY_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

#ifdef _WIN32
using NativeHandle = void*;  // a HANDLE
inline const NativeHandle kNoHandle = nullptr;
#else
using NativeHandle = int;  // a file descriptor
inline constexpr NativeHandle kNoHandle = -1;
#endif

// An open file; closed on destruction if CloseFile was not called.
struct File {
  NativeHandle handle = kNoHandle;

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : handle(other.handle) { other.handle = kNoHandle; }
  File& operator=(File&& other) noexcept;
  ~File();
};

// Opens an existing file for reading only, without waiting (a FIFO that
// has no writer, a device). A directory is refused (5). A missing file is 2
// when its directory exists and 3 when it does not.
Status OpenForReading(const std::string& path, File& file);

// Reads from byte `offset` until `size` bytes are in or the file ends;
// `*got` tells how many. A FIFO or a device ends where it has nothing more
// to give at once; it is read from where it stands.
Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset, std::size_t* got);

// Exactly `size` bytes from byte `offset`; fewer is kShortRead.
Status ReadExactlyAt(File& file, void* buffer, std::size_t size, std::int64_t offset);

// The file's size in bytes.
Status FileSize(File& file, std::int64_t* size);

// Writes every byte.
Status WriteFully(File& file, const void* data, std::size_t size);

Status CloseFile(File& file);

// A name built from the host's DOS-style texts (SYSTEM, the node, the
// configuration's directory) as a path on this system: on POSIX systems
// backslashes become slashes and each part is matched ignoring case (see
// ResolveCase); Windows takes the names as they are. A name ends at a NUL.
std::string HostPath(std::string_view dos_name);

// Each component that does not exist as written is replaced by the one
// entry of its directory that matches it ignoring ASCII case, if there is
// exactly one; otherwise the rest of the path is kept as written.
std::string ResolveCase(const std::string& path);

// A file written under a temporary name beside its target and moved over
// it only when complete, so readers see either the old file or the whole
// new one. A target that exists and is not a regular file (a device, a
// FIFO) is written in place instead.
struct ReplacementFile {
  File file;
  std::string target;
  std::string temp_path;  // empty when writing in place or once committed

  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // removes an uncommitted temporary file
};

// Opens the file that will replace `path`. A new file gets 0666 less the
// umask; a replaced one keeps its permission bits (and its owner, where
// this user may keep it).
Status BeginReplacement(const std::string& path, ReplacementFile& out);

// Flushes the data to disk, closes the file and puts it in place.
Status CommitReplacement(ReplacementFile& out);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILES_H_
