#include "driver/check/check_command.h"

#include <cstdio>

#include "driver/cli/command_line.h"
#include "driver/words/shown_text.h"

namespace driver {

namespace {

bool PlainShellByte(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
      (byte >= '0' && byte <= '9')) {
    return true;
  }
  return std::string_view("_@%+=:,./-").find(static_cast<char>(byte)) != std::string_view::npos;
}

bool CmdSpecialByte(char c) {
  return std::string_view("&|<>^()").find(c) != std::string_view::npos;
}

// `quoted`, which begins and ends with a double quote, as cmd reads it
// whole: cmd's quotes go on and off at each double quote, and where they
// are off each of its characters gets a ^, the last double quote too, so
// that cmd is outside quotes after it.
std::string CmdEscaped(std::string_view quoted) {
  std::string escaped;
  bool inside = false;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '"' && (inside || i + 1 < quoted.size())) {
      inside = !inside;
    } else if (!inside && (c == '"' || CmdSpecialByte(c))) {
      escaped += '^';
    }
    escaped += c;
  }
  return escaped;
}

}  // namespace

std::string CmdQuoted(std::string_view word) {
  const std::string shown = Shown(word);
  bool plain = !shown.empty();
  for (char c : shown) plain = plain && c != ' ' && c != '\t' && c != '"' && !CmdSpecialByte(c);
  if (plain) return shown;
  // The C runtime's quoting: backslashes are themselves but before a
  // double quote, where each pair is one.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : shown) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  quoted.append(backslashes, '\\');
  return CmdEscaped(quoted + "\"");
}

std::string ShellQuoted(std::string_view word) {
  bool plain = !word.empty();
  bool control = false;
  for (char c : word) {
    auto byte = static_cast<unsigned char>(c);
    plain = plain && PlainShellByte(byte);
    control = control || byte < 0x20 || byte == 0x7F;
  }
  if (plain) return std::string(word);
  if (!control) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (char c : word) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      quoted += code;
    } else if (c == '\'' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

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
  const std::size_t options = operands < words.size() ? words.size() - operands : 0;
  bool ended = false;  // "--" before the operands
  for (std::size_t i = 0; i < options; ++i) {
    const std::string& word = words[i];
    if (OptionTakesValue(word) && i + 1 < options) {
      command += " " + quoted(word) + " " + quoted(words[++i]);
      continue;
    }
    if (word == "--quiet" || word == "-q") continue;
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
