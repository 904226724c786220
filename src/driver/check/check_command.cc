/*
 * Rebuilds a run's command line with --check in it, walking over the words once: options, then
 * --check, then operands. Each word is quoted anew for the shell it will be pasted into.
 */
#include "driver/check/check_command.h"

#include "driver/cli/command_line.h"
#include "driver/words/shell_quoted.h"
#include "driver/words/shown_text.h"

namespace driver {

std::string CheckCommand(std::span<const std::string> words, std::size_t operands,
                         const std::string& system, platform::ShellKind shell) {
  const bool cmd = shell == platform::ShellKind::kCmd;
  auto quoted = [cmd](std::string_view word) { return cmd ? CmdQuoted(word) : ShellQuoted(word); };
  std::string command;
  if (!system.empty() && cmd) {
    // set takes what is between the first double quote and the last as it
    // stands: only cmd's own reading is escaped.
    command = "set " + CmdEscaped("\"SYSTEM=" + Shown(system) + "\"") + " && ";
  } else if (!system.empty()) {
    command = "SYSTEM=" + ShellQuoted(system) + " ";
  }
  command += "moltnray";
  // The sizes are unsigned: without the test, more operands than words would wrap to a huge count.
  // Then every word is taken as an operand.
  const std::size_t options = operands < words.size() ? words.size() - operands : 0;
  bool ended = false;  // "--" before the operands
  for (std::size_t i = 0; i < options; ++i) {
    const std::string& word = words[i];
    // An option and its value go through as a pair, before the tests below can mistake a value
    // "-q" or "--" for an option.
    if (OptionTakesValue(word) && i + 1 < options) {
      command += " " + quoted(word) + " " + quoted(words[++i]);
      continue;
    }
    if (word == "--quiet" || word == "-q") continue;
    // Held back until --check is written, which after "--" would be read as an operand.
    if (word == "--" && i + 1 == options) {
      ended = true;
      continue;
    }
    command += " " + quoted(word);
  }
  command += " --check";
  if (ended) command += " --";
  for (std::size_t i = options; i < words.size(); ++i) command += " " + quoted(words[i]);
  return command;
}

}  // namespace driver
