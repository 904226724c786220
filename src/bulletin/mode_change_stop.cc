/*
 * Turns the answer to a permission change into the status that stops the write, or an ok one where
 * the write goes on.
 */
#include "bulletin/mode_change_stop.h"

namespace bulletin {

platform::Status ModeChangeStop(const platform::ModeChange& change) {
  switch (change.answer) {
    case platform::ModeAnswer::kMade:
    case platform::ModeAnswer::kNotSupported:
      return platform::Status{};
    case platform::ModeAnswer::kRefused:
      if (!change.file_system_keeps_modes) return platform::Status{};
      break;
    case platform::ModeAnswer::kFailed:
      break;
  }
  return change.status;
}

}  // namespace bulletin
