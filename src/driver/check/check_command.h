#ifndef MOLTNRAY_DRIVER_CHECK_CHECK_COMMAND_H_
#define MOLTNRAY_DRIVER_CHECK_CHECK_COMMAND_H_

#include <cstddef>
#include <span>
#include <string>

#include "platform/process.h"

namespace driver {

// The command that asks --check about the run of `words` (the command
// line without the program's name, its last `operands` words the
// operands), for a sysop to paste into `shell`: SYSTEM as the run had it,
// the run's options without --quiet, then --check and the operands. cmd
// sets SYSTEM with `set "SYSTEM=..." &&` before the program, which keeps
// it for the rest of that window.
std::string CheckCommand(std::span<const std::string> words, std::size_t operands,
                         const std::string& system, platform::ShellKind shell);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_CHECK_COMMAND_H_
