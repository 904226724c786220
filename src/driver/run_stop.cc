#include "driver/run_stop.h"

#include <cstdio>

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

void WriteStopMessage(const RunStop& stop) {
  char text[64];
  int length =
      std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.%.*s", stop.number,
                    static_cast<unsigned>(stop.subsystem), static_cast<unsigned>(stop.operation),
                    static_cast<int>(platform::kLineEnd.size()), platform::kLineEnd.data());
  // Nothing can be done if this fails.
  if (length > 0) {
    platform::WriteStandardStream(platform::StandardStream::kOutput,
                                  std::string_view(text, static_cast<std::size_t>(length)));
  }
}

}  // namespace driver
