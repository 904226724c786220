#ifndef MOLTNRAY_DRIVER_CHECK_CHECK_COMMAND_H_
#define MOLTNRAY_DRIVER_CHECK_CHECK_COMMAND_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace driver {

// `word` as one word of a POSIX shell: as it is when it holds only bytes
// no shell reads specially, else in single quotes; a word with control
// bytes in $'...' with each as \xNN, so that nothing reaches the terminal
// as a control and the line can still be pasted.
std::string ShellQuoted(std::string_view word);

// `word` as one word of a command typed at Windows' cmd prompt, for a
// program that splits its command line as the C runtime does: as it is
// when it holds no blank, no double quote and none of cmd's & | < > ^ ( ),
// else in double quotes, with \" for a double quote and the backslashes
// before one doubled; a double quote that would leave cmd outside quotes
// gets cmd's ^ before it, as does each of cmd's characters there, so that
// the word never ends the command. A % is left as it is: a prompt keeps
// %% as two and has no escape for % inside quotes (a batch file wants
// each written twice). cmd has no way to write a control byte: each is
// shown as \xNN, so that nothing reaches the terminal as a control.
std::string CmdQuoted(std::string_view word);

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
