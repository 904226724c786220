/*
 * Formats a stop as fixed-width text: number 5 in kBulletin during kRename gives "Runtime error
 * 005 at 0004:0007."
 */
#include "platform/run_stop.h"

#include <cstdio>

namespace platform {

std::string StopMessage(const RunStop& stop) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", stop.number,
                static_cast<unsigned>(stop.where.subsystem),
                static_cast<unsigned>(stop.where.operation));
  return text;
}

}  // namespace platform
