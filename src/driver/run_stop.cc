/*
 * Formats a stop as a fixed one-line error, number and two-part address, and writes it to standard
 * output. The line end joins the text in a local buffer, so both go out in one write.
 */
#include "driver/run_stop.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"

namespace driver {

StopMessage FormatStopMessage(const RunStop& stop) {
  // Number 5 shows as "005"; a negative snprintf result gives length 0, leaving just the line end
  // to write.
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
