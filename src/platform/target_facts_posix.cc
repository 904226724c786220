#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/decimal.h"
#include "platform/file_identity_posix.h"
#include "platform/path_facts.h"
#include "platform/path_kind_posix.h"
#include "platform/process.h"
#include "platform/target_facts.h"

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
  if (text.size() > 1 && text[0] == '0') return -1;
  std::optional<std::uint64_t> number = ParseDigits(text, 10, 999'999'999);
  return number ? static_cast<int>(*number) : -1;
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

}  // namespace

int DescriptorOfStreamName(const std::string& path) { return StreamName(path); }

namespace {

// Whether `place` is this process's own descriptor directory in /proc.
bool IsOwnDescriptorDirectory(const Place& place) {
  const std::string pid = std::to_string(::getpid());
  const std::vector<std::string> own{"proc", pid, "fd"};
  const std::vector<std::string> thread{"proc", pid, "task", pid, "fd"};
  return place.absolute && (place.parts == own || place.parts == thread);
}

struct Walk {
  int links_followed = 0;
  Status failure;                // set when the walk stops
  std::vector<LinkFacts> links;  // as their targets are reached
};

bool Stop(Walk& walk, int error_number) {
  walk.failure = Failure(error_number, Operation::kOpen);
  return false;
}

bool StopOnError(Walk& walk, int os_error) {
  return Stop(walk, ErrorNumber(os_error, Operation::kOpen));
}

LinkFacts FactsOfLink(const struct stat& link, const Place& leads_to) {
  LinkFacts facts;
  facts.owner = link.st_uid;
  facts.leads_to_existing = leads_to.exists;
  if (leads_to.exists) facts.leads_to_owner = leads_to.status.st_uid;
  return facts;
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
        if (!last) return Stop(walk, kPathNotFound);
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
      if (!last && !S_ISDIR(status.st_mode)) return Stop(walk, kPathNotFound);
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

    if (++walk.links_followed > kMaxLinks) return Stop(walk, kPathNotFound);
    // /proc gives its links no size.
    std::vector<char> text(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 4096) +
                           1);
    ssize_t length = ::readlink(candidate.c_str(), text.data(), text.size());
    if (length < 0) return StopOnError(walk, errno);
    std::string target(text.data(), static_cast<std::size_t>(length));
    // Changed under the walk, or empty: no name to go on with.
    if (target.empty() || target.size() >= text.size()) {
      return Stop(walk, kPathNotFound);
    }

    Place leads_to = place;
    if (target[0] == '/') {
      leads_to.absolute = true;
      leads_to.parts.clear();
    }
    if (!WalkOn(walk, leads_to, Split(target), last)) return false;
    walk.links.push_back(FactsOfLink(status, leads_to));
    place = std::move(leads_to);
    if (last) return true;
    if (!S_ISDIR(place.status.st_mode)) return Stop(walk, kPathNotFound);
  }
  // What the place is now, after parts such as ".." that moved it.
  if (::lstat(PathOf(place).c_str(), &place.status) != 0) return StopOnError(walk, errno);
  // A link put there since it was looked at.
  if (S_ISLNK(place.status.st_mode)) return Stop(walk, kPathNotFound);
  return true;
}

FileKind KindOf(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(status.st_mode)) return FileKind::kDirectory;
  if (S_ISBLK(status.st_mode)) return FileKind::kBlockDevice;
  return FileKind::kOtherDevice;
}

void NoteFile(TargetFacts& facts, const struct stat& status) {
  facts.kind = KindOf(status);
  facts.file_id = FileIdOf(status);
  facts.link_count = static_cast<std::uint64_t>(status.st_nlink);
  facts.mode = static_cast<std::uint32_t>(status.st_mode & 07777);
  facts.owner = status.st_uid;
  facts.group = status.st_gid;
  facts.found = PathKindOf(status.st_mode);
}

// 0 when this user (by its effective ids) may `access` `path`; else the
// reason.
int AccessError(const std::string& path, int access) {
  return ::faccessat(AT_FDCWD, path.c_str(), access, AT_EACCESS) == 0 ? 0 : errno;
}

// The device a name or a descriptor leads to, and what an open of the
// controlling terminal says: the facts only writing would otherwise show.
void NoteDevice(TargetFacts& facts, KnownDevice device, const std::string& path) {
  facts.device = device;
  if (device != KnownDevice::kControllingTerminal) return;
  // Opened for reading, not a byte read: what the run's open would say.
  File terminal;
  if (Status opened = OpenForReading(path, terminal); !opened.ok()) {
    facts.terminal_open_error = opened.error_number;
  }
}

// 0 when this user (by its effective ids, as the writes will be) may write
// `path`; else the reason.
int WriteAccessError(const std::string& path) { return AccessError(path, W_OK); }

void NoteDescriptor(TargetFacts& facts, int descriptor) {
  facts.descriptor = descriptor;
  int flags = ::fcntl(descriptor, F_GETFL);
  facts.descriptor_open = flags >= 0;
  if (!facts.descriptor_open) return;
  facts.descriptor_writable = (flags & O_ACCMODE) != O_RDONLY;
  struct stat status;
  if (::fstat(descriptor, &status) != 0) {
    facts.file_lookup = SystemFailure(errno, Operation::kOpen);
    return;
  }
  NoteFile(facts, status);
  facts.device = DeviceOfDescriptor(descriptor);
}

}  // namespace

TargetFacts GatherTargetFacts(const std::string& name) {
  TargetFacts facts;
  facts.user = ::geteuid();
  facts.given = SystemSeparators(name);
  if (facts.given.empty()) return facts;
  facts.given_exists = ExistingPart(facts.given) == facts.given;
  if (int descriptor = StreamName(facts.given); descriptor >= 0) {
    NoteDescriptor(facts, descriptor);
    return facts;
  }

  Walk walk;
  Place place;
  place.absolute = facts.given[0] == '/';
  bool walked = WalkOn(walk, place, Split(facts.given), true);
  facts.links = std::move(walk.links);
  if (!walked) {
    facts.lookup = walk.failure;
    if (facts.lookup.error_number == kPathNotFound) facts.looked = LookAtPath(facts.given);
    return facts;
  }
  if (place.descriptor >= 0) {
    NoteDescriptor(facts, place.descriptor);
    return facts;
  }
  if (place.parts.empty() || place.parts.back() == "..") {
    facts.ends_in_directory_name = true;
    return facts;
  }
  facts.path = PathOf(place);
  facts.directory = DirectoryOf(place);
  facts.name = place.parts.back();
  struct stat directory_status;
  if (::stat(facts.directory.c_str(), &directory_status) != 0) {
    facts.directory_lookup = SystemFailure(errno, Operation::kOpen);
    return facts;
  }
  facts.directory_id = FileIdOf(directory_status);
  facts.directory_owner = directory_status.st_uid;
  facts.directory_sticky = (directory_status.st_mode & S_ISVTX) != 0;
  facts.path_exists = ExistingPart(facts.path) == facts.path;
  if (int error = WriteAccessError(facts.directory); error != 0) {
    facts.directory_write_error = ErrorNumber(error, Operation::kOpen);
    facts.directory_write_denied = error == EACCES || error == EPERM;
  }
  if (!place.exists) return facts;
  NoteFile(facts, place.status);
  // What this process may do to another user's file.
  if (facts.owner != facts.user) facts.rights = RightsOfThisProcess();
  if (int error = WriteAccessError(facts.path); error != 0) {
    facts.file_write_error = ErrorNumber(error, Operation::kOpen);
  }
  if (int error = AccessError(facts.path, R_OK); error != 0) {
    facts.read_error = ErrorNumber(error, Operation::kOpen);
  }
  if (facts.kind == FileKind::kOtherDevice) {
    NoteDevice(facts, LookAtPath(facts.path).device, facts.path);
  }
  return facts;
}

}  // namespace platform
