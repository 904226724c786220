#ifndef MOLTNRAY_PLATFORM_FILES_H_
#define MOLTNRAY_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <span>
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

// What tells one file from another: on POSIX systems its device and inode,
// on Windows its volume and file index. Every name and hard link of a file
// has the same identity.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;

  bool operator==(const FileId& other) const = default;
};

// True when `id` is known and is one of `files`: the host's own files, say.
bool IsOneOf(const FileId& id, std::span<const FileId> files);

// Opens an existing file for reading only, without waiting (a FIFO that
// has no writer, a device). A directory is refused (5). A missing file is 2
// when its directory exists and 3 when it does not. `id`, when given, gets
// the identity of the file opened.
Status OpenForReading(const std::string& path, File& file, FileId* id = nullptr);

// Reads from byte `offset` until `size` bytes are in or the file ends;
// `*got` tells how many. A FIFO or a device ends where it has nothing more
// to give at once; it is read from where it stands.
Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset, std::size_t* got);

// Exactly `size` bytes from byte `offset`; fewer is kShortRead.
Status ReadExactlyAt(File& file, void* buffer, std::size_t size, std::int64_t offset);

// Opens an existing file to read it to its end, as `cat` does: a FIFO
// waits for its writer, and reads wait for what a pipe or a device has yet
// to give. A directory is refused (5).
Status OpenToReadToEnd(const std::string& path, File& file);

// The file's bytes, opened as OpenToReadToEnd does, until it ends or `most`
// bytes are in: whoever takes it decides how much is too much. `id`, when
// given, gets the identity of the file read (unknown where the system does
// not tell it, as for some pipes).
Status ReadFileUpTo(const std::string& path, std::size_t most, std::string* bytes,
                    FileId* id = nullptr);

// The identity of an open file.
Status FileIdentity(const File& file, FileId* id);

// The identity of the file a path leads to, without reading it.
Status PathIdentity(const std::string& path, FileId* id);

// The file's size in bytes.
Status FileSize(File& file, std::int64_t* size);

// Writes every byte.
Status WriteFully(File& file, const void* data, std::size_t size);

// Opens `path` to add to its end, creating it when missing (permissions
// 0666 less the umask); it is never cut short. A FIFO without a reader is
// not waited for. A directory is refused (5).
Status OpenForAppending(const std::string& path, File& file);

// Writes `bytes` at the file's end in one write, so that lines others
// append at the same time never come between its bytes; a write that
// takes fewer is kDiskFull.
Status AppendOnce(File& file, std::string_view bytes);

// Writes the pieces one after another, as one text, gathered into large
// writes: a big text need not be copied into one string first.
Status WritePieces(File& file, std::span<const std::string_view> pieces);

std::size_t PiecesSize(std::span<const std::string_view> pieces);

Status CloseFile(File& file);

// Two names that differ at most in the case of A-Z, as the host's names
// are compared.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// A name built from the host's DOS-style texts (SYSTEM, the node, the
// configuration's directory) as a path on this system: on POSIX systems
// backslashes become slashes and each part is matched ignoring case (see
// ResolveCase); Windows takes the names as they are. A name ends at a NUL.
std::string HostPath(std::string_view dos_name);

// The first half of HostPath: a DOS-style name with this system's
// separators (backslashes become slashes on POSIX systems; a drive letter
// stays a part of a relative name). A name ends at a NUL.
std::string SystemSeparators(std::string_view dos_name);

// The one entry of `directory` whose name is `name` ignoring ASCII case;
// empty when there is none or more than one (or on Windows, whose names
// ignore case already).
std::string UniqueCaseMatch(const std::string& directory, const std::string& name);

// Each component that does not exist as written is replaced by the one
// entry of its directory that matches it ignoring ASCII case, if there is
// exactly one; otherwise the rest of the path is kept as written.
std::string ResolveCase(const std::string& path);

// The path with every link and "." or ".." resolved, or empty when some
// part of it does not exist.
std::string RealPath(const std::string& path);

// The longest leading part of `path`, whole components, that exists: where
// a lookup of it stops finding things. Empty when not even its first part
// exists.
std::string ExistingPart(const std::string& path);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILES_H_
