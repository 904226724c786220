#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"

namespace platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (handle >= 0) ::close(handle);
    handle = other.handle;
    other.handle = kNoHandle;
  }
  return *this;
}

File::~File() {
  if (handle >= 0) ::close(handle);
}

Status OpenForReading(const std::string& path, File& file) {
  // Non-blocking: a FIFO with no writer or a device that waits for its
  // line opens at once, and its reads never wait either (see ReadAt).
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // DOS tells a missing file from a missing directory.
    if (errno == ENOENT && IsDirectory(DirectoryOf(path))) return Failure(2, Operation::kOpen);
    return SystemFailure(errno, Operation::kOpen);
  }
  File opened;
  opened.handle = fd;
  struct stat status;
  if (::fstat(fd, &status) != 0) return SystemFailure(errno, Operation::kOpen);
  if (S_ISDIR(status.st_mode)) return SystemFailure(EISDIR, Operation::kOpen);
  file = std::move(opened);
  return Status{};
}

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

Status ReadExactlyAt(File& file, void* buffer, std::size_t size, std::int64_t offset) {
  std::size_t got = 0;
  Status status = ReadAt(file, buffer, size, offset, &got);
  if (status.ok() && got < size) return Failure(kShortRead, Operation::kRead);
  return status;
}

Status FileSize(File& file, std::int64_t* size) {
  struct stat status;
  if (::fstat(file.handle, &status) != 0) return SystemFailure(errno, Operation::kStatus);
  *size = static_cast<std::int64_t>(status.st_size);
  return Status{};
}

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

Status CloseFile(File& file) {
  int fd = file.handle;
  file.handle = kNoHandle;
  // The descriptor is gone even when close reports an error, so no retry.
  if (::close(fd) != 0 && errno != EINTR) return SystemFailure(errno, Operation::kClose);
  return Status{};
}

// Paths.

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

// The single entry of `directory` named `name` ignoring case, or empty.
std::string UniqueCaseMatch(const std::string& directory, const std::string& name) {
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return {};
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(listing);
  return matches == 1 ? found : std::string();
}

}  // namespace

std::string ResolveCase(const std::string& path) {
  std::string resolved;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    std::string directory = resolved;
    std::string candidate = resolved + component;
    if (!component.empty() && component != "." && component != ".." && !Exists(candidate)) {
      std::string match = UniqueCaseMatch(directory, component);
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

std::string HostPath(std::string_view dos_name) {
  std::string path(dos_name.substr(0, dos_name.find('\0')));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return ResolveCase(path);
}

// The replacement of the bulletin.

namespace {

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A symbolic link to a regular file is followed, so the link stays a link
// and its target gets the new bulletin.
std::string FollowLink(const std::string& path) {
  struct stat link_status;
  if (::lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  ::free(real);
  return resolved;
}

Status OpenInPlace(ReplacementFile& out) {
  int fd;
  do {
    fd = ::open(out.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return SystemFailure(errno, Operation::kOpen);
  out.file.handle = fd;
  return Status{};
}

void SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened; a directory that cannot be synced (some file
  // systems refuse) does not undo it.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  if (!temp_path.empty()) ::unlink(temp_path.c_str());
}

Status BeginReplacement(const std::string& path, ReplacementFile& out) {
  out.target = FollowLink(path);

  mode_t mode;
  bool replacing = false;
  struct stat status;
  if (::stat(out.target.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return OpenInPlace(out);
    // A bulletin that this user may not write stays protected, although the
    // rename alone would be allowed to replace it.
    if (::access(out.target.c_str(), W_OK) != 0) return SystemFailure(errno, Operation::kOpen);
    mode = status.st_mode & 07777;
    replacing = true;
  } else if (errno == ENOENT) {
    mode = 0666 & ~CurrentUmask();
  } else {
    return SystemFailure(errno, Operation::kOpen);
  }

  std::string pattern = DirectoryOf(out.target) + "/.moltnray-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return SystemFailure(errno, Operation::kOpen);
  out.file.handle = fd;
  out.temp_path = name.data();

  // The replaced bulletin's owner and group are kept where this user may
  // set them (root may; others keep their own), so the host can still read it.
  if (replacing && ::fchown(fd, status.st_uid, status.st_gid) != 0) {
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), status.st_gid);
  }
  if (::fchmod(fd, mode) != 0) return SystemFailure(errno, Operation::kStatus);
  return Status{};
}

Status CommitReplacement(ReplacementFile& out) {
  if (out.temp_path.empty()) return CloseFile(out.file);
  if (::fsync(out.file.handle) != 0) return SystemFailure(errno, Operation::kFlush);
  if (Status closed = CloseFile(out.file); !closed.ok()) return closed;
  if (::rename(out.temp_path.c_str(), out.target.c_str()) != 0) {
    return SystemFailure(errno, Operation::kRename);
  }
  out.temp_path.clear();
  SyncDirectory(DirectoryOf(out.target));
  return Status{};
}

}  // namespace platform
