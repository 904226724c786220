/*
 * Writes a line to standard error in one call, then turns a pending break into a thrown RunStop.
 */
#include "driver/console.h"

#include <string>

#include "driver/run_stop.h"
#include "platform/console.h"
#include "platform/process.h"

namespace driver {

namespace {

void WriteLine(std::string_view text) {
  std::string line(text);
  line += platform::kLineEnd;
  StopOnFailure(platform::WriteStandardStream(platform::StandardStream::kError, line),
                Subsystem::kDriver);
}

}  // namespace

void ConsoleLine(std::string_view text) {
  WriteLine(text);
  if (platform::BreakRequested()) {
    // If this write fails, that failure ends the run instead of the break.
    WriteLine("^C");
    throw RunStop{kUserBreakExit, Subsystem::kDriver, Operation::kWrite, true};
  }
}

}  // namespace driver
