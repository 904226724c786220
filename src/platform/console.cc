/*
 * Writes text and its line end to a standard stream in one call.
 */
#include "platform/console.h"

#include <string>

#include "platform/error_numbers.h"
#include "platform/run_stop.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace platform {

void ConsoleLine(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  CheckIo(WriteStandardStream(StandardStream::kError, line), Subsystem::kDriver,
          Operation::kWrite);
  // Checked after the write, so the line is out whole before ^C follows it and UserBreak is
  // thrown.
  if (BreakRequested()) {
    std::string mark = "^C";
    mark += kLineEnd;
    CheckIo(WriteStandardStream(StandardStream::kError, mark), Subsystem::kDriver,
            Operation::kWrite);
    throw UserBreak{};
  }
}

void WriteStopMessage(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  // The status is dropped: a failure here stops nothing.
  WriteStandardStream(StandardStream::kOutput, line);
}

}  // namespace platform
