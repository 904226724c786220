#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/process.h"

namespace platform {

const std::string_view kLineEnd = "\n";

Status WriteStandardStream(StandardStream stream, std::string_view bytes) {
  int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return SystemFailure(errno, Operation::kWrite);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Status{};
}

}  // namespace platform
