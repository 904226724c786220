#ifndef MOLTNRAY_DRIVER_WORDS_SHELL_QUOTED_H_
#define MOLTNRAY_DRIVER_WORDS_SHELL_QUOTED_H_

#include <string>
#include <string_view>

// A word as a sysop pastes it into a shell: the lines that tell what to
// type quote each name they hold this way.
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

// `quoted`, which begins and ends with a double quote, as cmd reads it
// whole: cmd's quotes go on and off at each double quote, and where they
// are off each of its characters gets a ^, the last double quote too, so
// that cmd is outside quotes after it.
std::string CmdEscaped(std::string_view quoted);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_SHELL_QUOTED_H_
