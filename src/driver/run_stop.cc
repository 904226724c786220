#include "driver/run_stop.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"

namespace driver {

static_assert(static_cast<int>(Operation::kOpen) == static_cast<int>(platform::Operation::kOpen));
static_assert(static_cast<int>(Operation::kRead) == static_cast<int>(platform::Operation::kRead));
static_assert(static_cast<int>(Operation::kWrite) == static_cast<int>(platform::Operation::kWrite));
static_assert(static_cast<int>(Operation::kClose) == static_cast<int>(platform::Operation::kClose));
static_assert(static_cast<int>(Operation::kFlush) == static_cast<int>(platform::Operation::kFlush));
static_assert(static_cast<int>(Operation::kRename) ==
              static_cast<int>(platform::Operation::kRename));
static_assert(static_cast<int>(Operation::kStatus) ==
              static_cast<int>(platform::Operation::kStatus));

StopMessage FormatStopMessage(const RunStop& stop) {
  StopMessage message{};
  int length = std::snprintf(message.text, sizeof message.text, "Runtime error %03d at %04X:%04X.",
                             stop.number, static_cast<unsigned>(stop.subsystem),
                             static_cast<unsigned>(stop.operation));
  message.length = length > 0 ? static_cast<std::size_t>(length) : 0;
  return message;
}

void WriteStopMessage(const RunStop& stop) {
  StopMessage message = FormatStopMessage(stop);
  char line[sizeof message.text + 2];
  std::memcpy(line, message.text, message.length);
  std::memcpy(line + message.length, platform::kLineEnd.data(), platform::kLineEnd.size());
  // Nothing can be done if this fails.
  platform::WriteStandardStream(platform::StandardStream::kOutput,
                                std::string_view(line, message.length + platform::kLineEnd.size()));
}

}  // namespace driver
