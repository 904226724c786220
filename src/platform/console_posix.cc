/*
 * Works on descriptors 0 to 2 directly, with no buffer between, so bytes reach the system in the
 * order of the calls.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/process.h"

namespace platform {

const std::string_view kLineEnd = "\n";

Status OpenMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means the descriptor is closed; an open one is left as it is.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor: this one, as those below it are open.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened < 0) return SystemFailure(errno, Operation::kOpen);
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return Status{};
}

FileId StandardStreamIdentity(StandardStream stream) {
  struct stat status;
  if (::fstat(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO, &status) != 0) {
    return FileId{};
  }
  // Device and inode together tell files apart; the last field marks the identity as known.
  return FileId{static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino), true};
}

KnownDevice StandardStreamDevice(StandardStream stream) {
  return DeviceOfDescriptor(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO);
}

Status WriteStandardStream(StandardStream stream, std::string_view bytes) {
  int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal came before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return SystemFailure(errno, Operation::kWrite);
    }
    // A write may take fewer bytes than asked: 4 of 10 leaves 6 for the next round.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Status{};
}

}  // namespace platform
