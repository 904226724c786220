#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_identity_posix.h"
#include "platform/process.h"
#include "platform/replacement.h"
#include "platform/temporary_file.h"

namespace platform {

namespace {

// Signals that would end the process wait while one of these lives.
struct HeldSignals {
  HeldSignals() { HoldEndingSignals(); }
  ~HeldSignals() { ReleaseEndingSignals(); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
};

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string TempName(const std::string& prefix) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return TemporaryName(prefix, (static_cast<std::uint64_t>(::getpid()) << 32) ^
                                   static_cast<std::uint64_t>(now.tv_nsec) ^
                                   (static_cast<std::uint64_t>(now.tv_sec) * 1000003u));
}

// False where the file system keeps no Unix modes: Linux names msdos and
// vfat by one number, exfat by another.
bool KeepsUnixModes(int fd) {
#ifdef __linux__
  constexpr unsigned long kMsdosMagic = 0x4d44;
  constexpr unsigned long kExfatMagic = 0x2011BAB0;
  struct statfs system {};
  if (::fstatfs(fd, &system) != 0) return true;
  auto kind = static_cast<unsigned long>(system.f_type);
  return kind != kMsdosMagic && kind != kExfatMagic;
#else
  (void)fd;
  return true;
#endif
}

ModeChange ModeChangeAnswer(int fd, int error) {
  ModeChange change;
  change.status = SystemFailure(error, Operation::kStatus);
  if (error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP) {
    change.answer = ModeAnswer::kNotSupported;
  } else if (error == EPERM) {
    change.answer = ModeAnswer::kRefused;
    change.file_system_keeps_modes = KeepsUnixModes(fd);
  } else {
    change.answer = ModeAnswer::kFailed;
  }
  return change;
}

bool ChangeOwner(int fd, std::int64_t owner, std::int64_t group) {
  return ::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0;
}

// Gives the new file its permission bits, and the replaced file's owner
// and group where this user may set them (root may; others keep their own),
// so the host can still read it. Owner first: a change of owner after the
// mode would clear setuid and setgid.
ModeChange SetOwnerAndMode(const ReplacementFile& out) {
  int fd = out.file.handle;
  bool given_away = false;
  if (out.owner >= 0) {
    if (ChangeOwner(fd, out.owner, out.group)) {
      given_away = static_cast<uid_t>(out.owner) != ::geteuid();
    } else {
      [[maybe_unused]] bool group_only = ChangeOwner(fd, -1, out.group);
    }
  }
  mode_t mode = static_cast<mode_t>(out.mode);
  if (::fchmod(fd, mode) == 0) return ModeChange{};
  int error = errno;
  // Root without CAP_FOWNER may give a file away but then not change its
  // mode: back, the mode, away again, and the mode once more for the bits
  // that the last change of owner cleared, where that is let through.
  if (error == EPERM && given_away && ChangeOwner(fd, ::geteuid(), -1)) {
    if (::fchmod(fd, mode) != 0) return ModeChangeAnswer(fd, errno);
    [[maybe_unused]] bool owner_again = ChangeOwner(fd, out.owner, out.group);
    [[maybe_unused]] int ignored = ::fchmod(fd, mode);
    return ModeChange{};
  }
  return ModeChangeAnswer(fd, error);
}

// A file of a new temporary name, removed by a signal that ends the
// process. Called with those signals held.
Status CreateNamedTemp(ReplacementFile& out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(out.temporary_prefix);
    int fd = ::openat(out.directory.handle, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST || errno == EINTR) continue;
      return SystemFailure(errno, Operation::kOpen);
    }
    out.file.handle = fd;
    out.temporary = NoteTemporaryFile(out.directory.handle, name.c_str());
    HandleEndingSignals();
    out.mode_change = SetOwnerAndMode(out);
    return Status{};
  }
  return SystemFailure(EEXIST, Operation::kOpen);
}

// A file with no name in the directory, where its file system makes one
// (readable too: where it cannot be named, it is copied to a named one):
// nothing is left of it whatever ends the process. False when it cannot.
bool CreateUnnamed(ReplacementFile& out, Status* status) {
#ifdef O_TMPFILE
  int fd = ::openat(out.directory.handle, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Not supported by the file system (or the kernel): a named one.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
    *status = SystemFailure(errno, Operation::kOpen);
    return true;
  }
  out.file.handle = fd;
  out.unnamed = true;
  out.mode_change = SetOwnerAndMode(out);
  *status = Status{};
  return true;
#else
  (void)out;
  (void)status;
  return false;
#endif
}

// Gives the unnamed file a name in the directory; errno tells a failure.
bool LinkUnnamed(const ReplacementFile& out, const std::string& name) {
  if (::linkat(out.file.handle, "", out.directory.handle, name.c_str(), AT_EMPTY_PATH) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  // Without the privilege AT_EMPTY_PATH needs: through /proc.
  std::string self = "/proc/self/fd/" + std::to_string(out.file.handle);
  return ::linkat(AT_FDCWD, self.c_str(), out.directory.handle, name.c_str(), AT_SYMLINK_FOLLOW) ==
         0;
}

bool CannotLink(int error) {
  return error == ENOENT || error == EPERM || error == EACCES || error == EOPNOTSUPP ||
         error == EINVAL;
}

void SyncDirectory(const File& directory) {
  int fd = ::openat(directory.handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The bulletin is in place; a directory that cannot be synced (some file
  // systems refuse) does not undo it.
  ::fsync(fd);
  ::close(fd);
}

Status Flush(File& file) {
  if (::fsync(file.handle) != 0) return SystemFailure(errno, Operation::kFlush);
  return Status{};
}

// Renames the named temporary file over the bulletin.
Status RenameTemp(ReplacementFile& out) {
  HeldSignals held;
  if (::renameat(out.directory.handle, TemporaryFileName(out.temporary), out.directory.handle,
                 out.name.c_str()) != 0) {
    return SystemFailure(errno, Operation::kRename);
  }
  ForgetTemporaryFile(out.temporary);
  out.temporary = -1;
  return Status{};
}

// Names the complete unnamed file. *linked is false when this system
// cannot link it at all.
Status NameUnnamed(ReplacementFile& out, bool* linked) {
  *linked = true;
  HeldSignals held;
  // A new bulletin takes its name at once; nothing else is ever named.
  if (out.write == BulletinWrite::kCreate && LinkUnnamed(out, out.name)) return Status{};
  if (out.write == BulletinWrite::kCreate && errno != EEXIST && CannotLink(errno)) {
    *linked = false;
    return Status{};
  }
  for (int attempt = 0;; ++attempt) {
    std::string name = TempName(out.temporary_prefix);
    if (LinkUnnamed(out, name)) {
      out.temporary = NoteTemporaryFile(out.directory.handle, name.c_str());
      break;
    }
    if (errno == EEXIST && attempt < 100) continue;
    if (CannotLink(errno)) {
      *linked = false;
      return Status{};
    }
    return SystemFailure(errno, Operation::kRename);
  }
  // Named and renamed within the hold, unless the rename fails: then the
  // name stays until ~ReplacementFile removes it.
  Status renamed = RenameTemp(out);
  if (!renamed.ok()) HandleEndingSignals();
  return renamed;
}

// The first `size` bytes of `from` to the end of `to`.
Status CopyBytes(File& from, File& to, std::int64_t size) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (std::int64_t at = 0; at < size;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(size - at, static_cast<std::int64_t>(buffer.size())));
    if (Status read = ReadExactlyAt(from, buffer.data(), want, at); !read.ok()) return read;
    if (Status written = WriteFully(to, buffer.data(), want); !written.ok()) return written;
    at += static_cast<std::int64_t>(want);
  }
  return Status{};
}

bool Atomic(const ReplacementFile& out) {
  return out.write == BulletinWrite::kCreate || out.write == BulletinWrite::kReplace;
}

Status WriteAndFlush(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (Status written = WritePieces(out.file, pieces); !written.ok()) {
    return written;
  }
  out.appended += static_cast<std::int64_t>(PiecesSize(pieces));
  return Flush(out.file);
}

// The written, flushed file under the bulletin's name; the directory is
// not flushed yet.
Status PutInPlace(ReplacementFile& out) {
  if (out.unnamed) {
    bool linked = true;
    Status named = NameUnnamed(out, &linked);
    if (!named.ok()) return named;
    if (linked) return CloseFile(out.file);
    // No way to name it here (no /proc, no privilege): once more, named,
    // its bytes copied from the first.
    File first = std::move(out.file);
    out.unnamed = false;
    ModeChange accepted = out.mode_change;
    {
      HeldSignals held;
      if (Status created = CreateNamedTemp(out); !created.ok()) return created;
    }
    // The write went on with the first file's answer; not with a worse one.
    if (out.mode_change.answer != accepted.answer && out.mode_change.answer != ModeAnswer::kMade) {
      return out.mode_change.status;
    }
    if (Status copied = CopyBytes(first, out.file, out.appended); !copied.ok()) return copied;
    if (Status closed = CloseFile(first); !closed.ok()) return closed;
    if (Status flushed = Flush(out.file); !flushed.ok()) return flushed;
  }
  if (Status closed = CloseFile(out.file); !closed.ok()) return closed;
  return RenameTemp(out);
}

Status CommitAtomic(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (Status written = WriteAndFlush(out, pieces); !written.ok()) return written;
  if (Status put = PutInPlace(out); !put.ok()) return put;
  SyncDirectory(out.directory);
  return Status{};
}

// Waits until no other run rewrites the file in place: an advisory lock,
// which every run of this program takes, so that their lines never mix.
// Released when the file is closed. A file system that keeps no locks
// (some network ones) leaves the runs unlocked, as before.
void LockForRewrite(const File& file) {
  while (::flock(file.handle, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Every name of the file shows the new bulletin; a signal that would end
// the process waits until the file is whole again (but not while this run
// waits for its turn: nothing is written yet).
Status CommitInPlace(ReplacementFile& out, std::span<const std::string_view> pieces) {
  LockForRewrite(out.file);
  HeldSignals held;
  if (Status written = WritePieces(out.file, pieces); !written.ok()) {
    return written;
  }
  if (::ftruncate(out.file.handle, static_cast<off_t>(PiecesSize(pieces))) != 0) {
    return SystemFailure(errno, Operation::kWrite);
  }
  if (Status flushed = Flush(out.file); !flushed.ok()) return flushed;
  return CloseFile(out.file);
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  // Only a signal handler forgets a noted file meanwhile: none noted now,
  // none to remove, and no signal to hold for it.
  if (TemporaryFileName(temporary)[0] == '\0') return;
  HeldSignals held;
  RemoveTemporaryFile(temporary);
}

Status BeginReplacement(const BulletinTarget& target, ReplacementFile& out) {
  out.write = target.write;
  if (target.write == BulletinWrite::kRefused) return target.status;
  if (target.write == BulletinWrite::kStream) {
    out.descriptor = target.descriptor;
    return Status{};
  }

  // O_PATH: a directory this user may search but not list works too.
  int directory = ::open(target.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return SystemFailure(errno, Operation::kOpen);
  out.directory.handle = directory;
  FileId seen;
  if (Status status = FileIdentity(out.directory, &seen); !status.ok()) return status;
  if (seen != target.directory_id) return Failure(kAccessDenied, Operation::kOpen);
  out.name = target.name;

  if (target.write == BulletinWrite::kInPlace || target.write == BulletinWrite::kDevice) {
    // Written through: it must be the very file that was decided on, not
    // one put in its place since (a link planted there is not followed).
    struct stat existing {};
    if (::fstatat(directory, out.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
        FileIdOf(existing) != target.file_id) {
      return Failure(kAccessDenied, Operation::kOpen);
    }
    int fd;
    do {
      fd = ::openat(directory, out.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return SystemFailure(errno, Operation::kOpen);
    out.file.handle = fd;
    FileId opened;
    if (Status status = FileIdentity(out.file, &opened); !status.ok()) return status;
    if (opened != target.file_id) return Failure(kAccessDenied, Operation::kOpen);
    return Status{};
  }

  // A new file, renamed over whatever then has the name: nothing that is
  // there is written through, so a bulletin another run put in place
  // meanwhile is no threat. It keeps the permissions of the one decided on.
  if (target.write == BulletinWrite::kReplace) {
    out.mode = target.mode;
    out.owner = target.owner;
    out.group = target.group;
  } else {
    out.mode = 0666 & ~CurrentUmask();
  }
  HeldSignals held;
  Status status;
  if (!CreateUnnamed(out, &status)) status = CreateNamedTemp(out);
  return status;
}

Status CommitReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  switch (out.write) {
    case BulletinWrite::kRefused:
      break;
    case BulletinWrite::kStream: {
      File stream;
      stream.handle = out.descriptor;
      Status status = WritePieces(stream, pieces);
      stream.handle = kNoHandle;  // the program's own: stays open
      return status;
    }
    case BulletinWrite::kDevice: {
      Status status = WritePieces(out.file, pieces);
      if (!status.ok()) return status;
      return CloseFile(out.file);
    }
    case BulletinWrite::kInPlace:
      return CommitInPlace(out, pieces);
    case BulletinWrite::kCreate:
    case BulletinWrite::kReplace:
      return CommitAtomic(out, pieces);
  }
  return Failure(kAccessDenied, Operation::kOpen);
}

Status WriteReplacement(ReplacementFile& out, std::span<const std::string_view> pieces) {
  if (!Atomic(out)) return Failure(kAccessDenied, Operation::kWrite);
  return WriteAndFlush(out, pieces);
}

Status CheckReplacementDirectory(const BulletinTarget& target) {
  File directory;
  directory.handle = ::open(target.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory.handle < 0) return SystemFailure(errno, Operation::kOpen);
  FileId seen;
  Status status = FileIdentity(directory, &seen);
  ::close(directory.handle);
  directory.handle = kNoHandle;
  if (!status.ok()) return status;
  if (seen != target.directory_id) return Failure(kAccessDenied, Operation::kOpen);
  return Status{};
}

Status PutReplacementInPlace(ReplacementFile& out) {
  if (!Atomic(out)) return Failure(kAccessDenied, Operation::kRename);
  return PutInPlace(out);
}

void FlushReplacementDirectory(ReplacementFile& out) {
  if (out.directory.handle != kNoHandle) SyncDirectory(out.directory);
}

}  // namespace platform
