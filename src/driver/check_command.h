#ifndef MOLTNRAY_DRIVER_CHECK_COMMAND_H_
#define MOLTNRAY_DRIVER_CHECK_COMMAND_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace driver {

// `word` as one word of a POSIX shell: as it is when it holds only bytes
// no shell reads specially, else in single quotes; a word with control
// bytes in $'...' with each as \xNN, so that nothing reaches the terminal
// as a control and the line can still be pasted.
std::string ShellQuoted(std::string_view word);

// The command that asks --check about the run of `words` (the command
// line without the program's name, its last `operands` words the
// operands), for a sysop to paste: SYSTEM as the run had it, the run's
// options without --quiet, then --check and the operands.
std::string CheckCommand(std::span<const std::string> words, std::size_t operands,
                         const std::string& system);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_COMMAND_H_
