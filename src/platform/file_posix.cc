/*
 * Opens, reads, sizes, writes and closes files through POSIX descriptors, giving 0 or the errno of
 * the failure. A File owns its descriptor: opening moves one in only once it has proved usable,
 * and CloseFile or the destructor gives it back. Reads name their own offset, while writes go on
 * from the descriptor's position.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

namespace platform {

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

int OpenForReading(const std::string& path, File& file) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  File opened;
  opened.handle = fd;
  struct stat status;
  if (::fstat(fd, &status) != 0) return errno;
  // open takes a directory for reading without complaint, so it is refused here; `opened` closes
  // the descriptor on this return and `file` keeps what it had.
  if (S_ISDIR(status.st_mode)) return EISDIR;
  file = std::move(opened);
  return 0;
}

int ReadFullyAt(File& file, void* buffer, std::size_t size, std::int64_t offset,
                std::size_t* got) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < size) {
    ssize_t count = ::pread(file.handle, bytes + total, size - total,
                            static_cast<off_t>(offset + static_cast<std::int64_t>(total)));
    if (count < 0) {
      if (errno == EINTR) continue;
      *got = total;
      return errno;
    }
    // 0 is the end of the file: a short read is still a success, told by `*got` alone.
    if (count == 0) break;
    total += static_cast<std::size_t>(count);
  }
  *got = total;
  return 0;
}

int FileSize(File& file, std::int64_t* size) {
  struct stat status;
  if (::fstat(file.handle, &status) != 0) return errno;
  *size = static_cast<std::int64_t>(status.st_size);
  return 0;
}

int WriteFully(File& file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t count = ::write(file.handle, bytes, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return ENOSPC;  // no progress: treat as a full device
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

int CloseFile(File& file) {
  int fd = file.handle;
  file.handle = kNoHandle;
  // The descriptor is gone even when close reports an error, so no retry.
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace platform
