#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/bulletin_target.h"
#include "platform/process.h"

namespace platform {

namespace {

// The kernel's own limit on links followed in one name.
constexpr int kMaxLinks = 40;

// A place reached by the walk: a path without links in it, kept as its
// parts ("" for the root or the working directory).
struct Place {
  bool absolute = false;
  std::vector<std::string> parts;  // may start with ".." when relative
  bool exists = true;              // false: only its last part is missing
  struct stat status {};
  int descriptor = -1;  // the walk reached /proc/<this process>/fd/N
};

std::string Join(const Place& place, std::size_t count) {
  std::string path = place.absolute ? "/" : "";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += place.parts[i];
  }
  if (path.empty()) path = ".";
  return path;
}

std::string PathOf(const Place& place) { return Join(place, place.parts.size()); }

std::string DirectoryOf(const Place& place) {
  return Join(place, place.parts.empty() ? 0 : place.parts.size() - 1);
}

std::deque<std::string> Split(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find('/', start);
    parts.push_back(path.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // A leading slash is the root, not an empty part.
  if (!path.empty() && path[0] == '/') parts.pop_front();
  return parts;
}

// N of "/dev/fd/N" and the like, or -1.
int DescriptorNumber(const std::string& text) {
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return -1;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The standard names of this process's descriptors, known without a look
// at the file system (which may lack them, or have a /dev of its own).
int StreamName(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    std::string start(prefix);
    if (path.compare(0, start.size(), start) == 0)
      return DescriptorNumber(path.substr(start.size()));
  }
  return -1;
}

// Whether `place` is this process's own descriptor directory in /proc.
bool IsOwnDescriptorDirectory(const Place& place) {
  const std::string pid = std::to_string(::getpid());
  const std::vector<std::string> own{"proc", pid, "fd"};
  const std::vector<std::string> thread{"proc", pid, "task", pid, "fd"};
  return place.absolute && (place.parts == own || place.parts == thread);
}

struct Walk {
  int links_followed = 0;
  Status failure;  // set when the walk stops
  TargetReason reason = TargetReason::kLookupFailed;
};

bool Stop(Walk& walk, int error_number, TargetReason reason) {
  walk.failure = Failure(error_number, Operation::kOpen);
  walk.reason = reason;
  return false;
}

bool StopOnError(Walk& walk, int os_error) {
  int number = ErrorNumber(os_error, Operation::kOpen);
  return Stop(walk, number, number == 3 ? TargetReason::kNotFound : TargetReason::kLookupFailed);
}

bool TrustedLink(const struct stat& link, const Place& leads_to) {
  uid_t owner = link.st_uid;
  return owner == ::geteuid() || owner == 0 || (leads_to.exists && leads_to.status.st_uid == owner);
}

// The path of `part` in the directory `place`.
std::string Child(const Place& place, const std::string& part) {
  if (place.parts.empty()) return place.absolute ? "/" + part : part;
  return PathOf(place) + "/" + part;
}

// Walks `parts` on from `place`, an existing directory. `final`: they end
// the whole name, so their last part may be missing (a new file) or one of
// this process's descriptors; otherwise it must be a directory.
bool WalkOn(Walk& walk, Place& place, std::deque<std::string> parts, bool final) {
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    bool last = parts.empty() && final;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!place.parts.empty() && place.parts.back() != "..") {
        place.parts.pop_back();
      } else if (!place.absolute) {
        place.parts.push_back("..");
      }
      continue;
    }

    std::string candidate = Child(place, part);
    struct stat status;
    if (::lstat(candidate.c_str(), &status) != 0) {
      if (errno != ENOENT) return StopOnError(walk, errno);
      // As DOS would: the one entry that matches ignoring case. It is taken
      // as that entry stands, so a link found this way is a link like any.
      std::string match = UniqueCaseMatch(PathOf(place), part);
      if (match.empty()) {
        if (!last) return Stop(walk, 3, TargetReason::kNotFound);
        place.parts.push_back(part);
        place.exists = false;
        return true;
      }
      part = match;
      candidate = Child(place, part);
      if (::lstat(candidate.c_str(), &status) != 0) return StopOnError(walk, errno);
    }

    if (!S_ISLNK(status.st_mode)) {
      place.parts.push_back(part);
      place.status = status;
      if (!last && !S_ISDIR(status.st_mode)) return Stop(walk, 3, TargetReason::kNotFound);
      continue;
    }

    // A descriptor of this process, as /proc shows it: its link text names
    // what it was opened on (or a pipe), which is never to be reopened.
    if (last && IsOwnDescriptorDirectory(place) && DescriptorNumber(part) >= 0) {
      place.parts.push_back(part);
      place.descriptor = DescriptorNumber(part);
      place.exists = ::fstat(place.descriptor, &place.status) == 0;
      return true;
    }

    if (++walk.links_followed > kMaxLinks) return Stop(walk, 3, TargetReason::kNotFound);
    // /proc gives its links no size.
    std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4096) +
                           1);
    ssize_t length = ::readlink(candidate.c_str(), text.data(), text.size());
    if (length < 0) return StopOnError(walk, errno);
    std::string target(text.data(), static_cast<std::size_t>(length));
    // Changed under the walk, or empty: no name to go on with.
    if (target.empty() || target.size() >= text.size()) {
      return Stop(walk, 3, TargetReason::kNotFound);
    }

    Place leads_to = place;
    if (target[0] == '/') {
      leads_to.absolute = true;
      leads_to.parts.clear();
    }
    if (!WalkOn(walk, leads_to, Split(target), last)) return false;
    if (!TrustedLink(status, leads_to)) return Stop(walk, 5, TargetReason::kUntrustedLink);
    place = std::move(leads_to);
    if (last) return true;
    if (!S_ISDIR(place.status.st_mode)) return Stop(walk, 3, TargetReason::kNotFound);
  }
  // What the place is now, after parts such as ".." that moved it.
  if (::lstat(PathOf(place).c_str(), &place.status) != 0) return StopOnError(walk, errno);
  // A link put there since it was looked at.
  if (S_ISLNK(place.status.st_mode)) return Stop(walk, 3, TargetReason::kNotFound);
  return true;
}

FileId IdOf(const struct stat& status) {
  return FileId{static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino), true};
}

bool IsHostFile(const struct stat& status, std::span<const FileId> host_files) {
  for (const FileId& host_file : host_files) {
    if (host_file.known && host_file == IdOf(status)) return true;
  }
  return false;
}

BulletinTarget Refused(BulletinTarget target, int error_number, TargetReason reason) {
  target.write = BulletinWrite::kRefused;
  target.reason = reason;
  target.status = Failure(error_number, Operation::kOpen);
  return target;
}

// 0 when this user (by its effective ids, as the writes will be) may write
// `path`; else the reason.
int WriteAccessError(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

BulletinTarget StreamTarget(BulletinTarget target, int descriptor,
                            std::span<const FileId> host_files) {
  target.descriptor = descriptor;
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0) return Refused(std::move(target), 3, TargetReason::kStreamNotOpen);
  if ((flags & O_ACCMODE) == O_RDONLY) {
    return Refused(std::move(target), 5, TargetReason::kStreamNotWritable);
  }
  struct stat status;
  if (::fstat(descriptor, &status) != 0) {
    return Refused(std::move(target), ErrorNumber(errno, Operation::kOpen),
                   TargetReason::kLookupFailed);
  }
  target.file_id = IdOf(status);
  // Whatever the shell opened it on, the host's files stay untouched.
  if (IsHostFile(status, host_files)) return Refused(std::move(target), 5, TargetReason::kHostFile);
  if (S_ISBLK(status.st_mode)) return Refused(std::move(target), 5, TargetReason::kBlockDevice);
  target.write = BulletinWrite::kStream;
  target.reason = TargetReason::kOpenStream;
  return target;
}

}  // namespace

BulletinTarget DecideBulletinTarget(const std::string& name, std::span<const FileId> host_files) {
  BulletinTarget target;
  target.path = SystemSeparators(name);
  if (target.path.empty()) return Refused(std::move(target), 3, TargetReason::kEmptyName);
  if (int descriptor = StreamName(target.path); descriptor >= 0) {
    return StreamTarget(std::move(target), descriptor, host_files);
  }

  Walk walk;
  Place place;
  place.absolute = target.path[0] == '/';
  if (!WalkOn(walk, place, Split(target.path), true)) {
    return Refused(std::move(target), walk.failure.error_number, walk.reason);
  }
  if (place.descriptor >= 0) return StreamTarget(std::move(target), place.descriptor, host_files);

  // The name ends in the root, the working directory or "..".
  if (place.parts.empty() || place.parts.back() == "..") {
    return Refused(std::move(target), 5, TargetReason::kDirectory);
  }
  target.path = PathOf(place);
  target.directory = DirectoryOf(place);
  target.name = place.parts.back();
  struct stat directory_status;
  if (::stat(target.directory.c_str(), &directory_status) != 0) {
    return Refused(std::move(target), ErrorNumber(errno, Operation::kOpen),
                   TargetReason::kLookupFailed);
  }
  target.directory_id = IdOf(directory_status);

  if (!place.exists) {
    if (int error = WriteAccessError(target.directory); error != 0) {
      return Refused(std::move(target), ErrorNumber(error, Operation::kOpen),
                     TargetReason::kNotWritable);
    }
    target.write = BulletinWrite::kCreate;
    target.reason = TargetReason::kNewFile;
    return target;
  }

  const struct stat& status = place.status;
  target.file_id = IdOf(status);
  if (IsHostFile(status, host_files)) return Refused(std::move(target), 5, TargetReason::kHostFile);
  if (S_ISDIR(status.st_mode)) return Refused(std::move(target), 5, TargetReason::kDirectory);
  if (S_ISBLK(status.st_mode)) return Refused(std::move(target), 5, TargetReason::kBlockDevice);
  // A bulletin that this user may not write stays protected, although a
  // rename alone would be allowed to replace it.
  if (int error = WriteAccessError(target.path); error != 0) {
    return Refused(std::move(target), ErrorNumber(error, Operation::kOpen),
                   TargetReason::kNotWritable);
  }
  if (!S_ISREG(status.st_mode)) {
    target.write = BulletinWrite::kDevice;
    target.reason = TargetReason::kNotARegularFile;
    return target;
  }
  target.write = BulletinWrite::kInPlace;
  if (status.st_nlink > 1) {
    target.reason = TargetReason::kOtherHardLinks;
    return target;
  }
  if (int error = WriteAccessError(target.directory); error == EACCES || error == EPERM) {
    target.reason = TargetReason::kDirectoryNotWritable;
    return target;
  }
  target.write = BulletinWrite::kReplace;
  target.reason = TargetReason::kExistingFile;
  return target;
}

}  // namespace platform
