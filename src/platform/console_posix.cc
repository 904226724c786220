#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/error_numbers.h"
#include "platform/run_stop.h"
#include "platform/signals.h"

namespace platform {

namespace {

int WriteAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

void ConsoleLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  CheckIo(WriteAllTo(STDERR_FILENO, line), Subsystem::kDriver, Operation::kWrite);
  if (BreakRequested()) {
    CheckIo(WriteAllTo(STDERR_FILENO, "^C\n"), Subsystem::kDriver, Operation::kWrite);
    throw UserBreak{};
  }
}

void WriteStopMessage(std::string_view text) {
  std::string line(text);
  line += '\n';
  WriteAllTo(STDOUT_FILENO, line);
}

}  // namespace platform
