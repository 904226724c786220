/*
 * Implements with POSIX calls the file and path operations of files.h: opening, reading at an
 * offset, appending, telling identities, and matching DOS-style names on a file system that minds
 * case. An open hands its descriptor to a File, which owns it until CloseFile or the destructor
 * gives it up. Opens, reads and writes that a signal breaks off (EINTR) are begun again; other
 * errors become a Status that names the operation. HostPath runs SystemSeparators and then
 * ResolveCase, which turns to UniqueCaseMatch for a component that does not exist as written.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_identity_posix.h"
#include "platform/files.h"
#include "platform/own_files_posix.h"
#include "platform/process.h"

namespace platform {

namespace {

// Follows links, so a link to a directory counts as one. A path that cannot be looked at is false
// too, whatever the reason.
bool IsDirectory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens `path` read-only with `flags` beside; a directory is refused.
Status OpenReadOnly(const std::string& path, int flags, File& file, FileId* id = nullptr) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // DOS tells a missing file from a missing directory.
    if (errno == ENOENT && IsDirectory(DirectoryOf(path)))
      return Failure(kFileNotFound, Operation::kOpen);
    return SystemFailure(errno, Operation::kOpen);
  }
  // A read-only open of a directory succeeds on POSIX, so the refusal can only come after it,
  // here.
  return KeepOpenedForReading(fd, file, id);
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Tests for >= 0 rather than against kNoHandle: a disk in memory hands out handles below -1,
    // say -2, and those must not reach close.
    if (handle >= 0) ::close(handle);
    handle = other.handle;
    other.handle = kNoHandle;
  }
  return *this;
}

// An error from close is lost here; a caller that needs to know of it calls CloseFile first.
File::~File() {
  if (handle >= 0) ::close(handle);
}

Status OpenForReading(const std::string& path, File& file, FileId* id) {
  // Non-blocking: a FIFO with no writer or a device that waits for its
  // line opens at once, and its reads never wait either (see ReadAt).
  return OpenReadOnly(path, O_NONBLOCK, file, id);
}

// Without O_NONBLOCK the open of a FIFO waits for a writer, and later reads wait for data.
Status OpenToReadToEnd(const std::string& path, File& file) { return OpenReadOnly(path, 0, file); }

// Loops because one read may give less than was asked. With offset 100 and size 10, a first read
// of 6 bytes makes the next ask for 4 at 106; if that gives 0, the result is OK with *got = 6.
// Callers must therefore compare *got with size.
Status ReadAt(File& file, void* buffer, std::size_t size, std::int64_t offset, std::size_t* got) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  bool stream = false;
  while (total < size) {
    ssize_t count = stream ? ::read(file.handle, bytes + total, size - total)
                           : ::pread(file.handle, bytes + total, size - total,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
    if (count < 0) {
      if (errno == EINTR) continue;
      // A FIFO or a terminal has no offsets: read it as it comes.
      if (errno == ESPIPE && !stream) {
        // Only the first pread can end here, with total still 0, so no byte is lost; offset is
        // ignored from now on.
        stream = true;
        continue;
      }
      // Nothing more to read now (a non-blocking FIFO or device): it ends here.
      if (errno == EAGAIN) break;
      *got = total;
      return SystemFailure(errno, Operation::kRead);
    }
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  *got = total;
  return Status{};
}

Status FileIdentity(const File& file, FileId* id) {
  struct stat status;
  if (::fstat(file.handle, &status) != 0) return SystemFailure(errno, Operation::kStatus);
  *id = FileIdOf(status);
  return Status{};
}

// Follows links, so a link has the identity of the file it leads to. Nothing is opened, so a FIFO
// cannot make it wait.
Status PathIdentity(const std::string& path, FileId* id) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return SystemFailure(errno, Operation::kStatus);
  *id = FileIdOf(status);
  return Status{};
}

Status FileSize(File& file, std::int64_t* size) {
  struct stat status;
  if (::fstat(file.handle, &status) != 0) return SystemFailure(errno, Operation::kStatus);
  *size = static_cast<std::int64_t>(status.st_size);
  return Status{};
}

// A failure may come after some of the bytes are written; they stay in the file.
Status WriteFully(File& file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t count = ::write(file.handle, bytes, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return SystemFailure(errno, Operation::kWrite);
    }
    // No progress: a full device.
    if (count == 0) return SystemFailure(ENOSPC, Operation::kWrite);
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return Status{};
}

Status OpenForAppending(const std::string& path, File& file) {
  int fd;
  do {
    // O_APPEND makes the system move to the end at each write, which AppendOnce relies on.
    // O_NONBLOCK makes a FIFO without a reader fail at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT && !IsDirectory(DirectoryOf(path))) {
      return Failure(kPathNotFound, Operation::kOpen);
    }
    return SystemFailure(errno, Operation::kOpen);
  }
  KeepOpenedForAppending(fd, file);
  return Status{};
}

Status AppendOnce(File& file, std::string_view bytes) {
  ssize_t count;
  do {
    count = ::write(file.handle, bytes.data(), bytes.size());
  } while (count < 0 && errno == EINTR);
  if (count < 0) return SystemFailure(errno, Operation::kWrite);
  // The rest is not written in a second call, since another's line could come between. If 50 of 80
  // bytes are taken, those 50 stay in the file and the caller gets kDiskFull.
  if (static_cast<std::size_t>(count) != bytes.size()) return Failure(kDiskFull, Operation::kWrite);
  return Status{};
}

Status CloseFile(File& file) {
  int fd = file.handle;
  // Cleared before the close, so that the destructor cannot close the same number again after
  // another open has been given it.
  file.handle = kNoHandle;
  // The descriptor is gone even when close reports an error, so no retry.
  if (::close(fd) != 0 && errno != EINTR) return SystemFailure(errno, Operation::kClose);
  return Status{};
}

// Paths.

namespace {

// Does not follow a link, so a link that leads nowhere still exists as a name.
bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string UniqueCaseMatch(const std::string& directory, const std::string& name) {
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return {};
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name)) {
      // Copied, because the next readdir may overwrite the entry.
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(listing);
  // With both Users.dat and USERS.DAT present, users.dat matches two entries and gives empty: no
  // guess is made between them.
  return matches == 1 ? found : std::string();
}

std::string ResolveCase(const std::string& path) {
  // A path that exists as written has every component as written: one
  // look, not one per component, for the usual case.
  if (!path.empty() && Exists(path)) return path;
  std::string resolved;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  // The <= lets a path that ends in a slash run once more with an empty component, which keeps the
  // slash.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    std::string directory = resolved;
    std::string candidate = resolved + component;
    if (!component.empty() && component != "." && component != ".." && !Exists(candidate)) {
      std::string match = UniqueCaseMatch(directory, component);
      // Parts matched so far keep their real case: /bbs/DATA/NEW.TXT, where only /bbs/data exists,
      // becomes /bbs/data/NEW.TXT, so a new file lands in the existing directory.
      if (match.empty()) return resolved + path.substr(start);
      candidate = resolved + match;
    }
    resolved = candidate;
    if (end == path.size()) break;
    resolved += '/';
    start = end + 1;
  }
  return resolved;
}

std::string SystemSeparators(std::string_view dos_name) {
  std::string path(dos_name.substr(0, dos_name.find('\0')));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string HostPath(std::string_view dos_name) { return ResolveCase(SystemSeparators(dos_name)); }

std::string RealPath(const std::string& path) {
  // Given nullptr, realpath allocates the result, which must be freed here.
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string resolved(real);
  ::free(real);
  return resolved;
}

std::string ExistingPart(const std::string& path) {
  std::string part = path;
  while (!part.empty() && !Exists(part)) {
    std::string::size_type slash = part.find_last_of('/');
    if (slash == std::string::npos) return {};
    // Cuts the last component: /bbs/data/new/x.txt becomes /bbs/data/new, then /bbs/data if that
    // exists. A slash at 0 is kept, leaving the root.
    part.resize(slash == 0 ? 1 : slash);
    // The root cannot be shortened further; without this stop the loop would never end if looking
    // at it failed.
    if (part == "/") break;
  }
  return part;
}

}  // namespace platform
