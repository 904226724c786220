/*
 * Builds a shell command line that asks --check about a run. CheckCommand splits the words into
 * options and operands by count, drops the quiet options and sets --check between the two, passing
 * the words it copies through ShellQuoted.
 */
#include "driver/check_command.h"

#include <cstdio>

#include "driver/command_line.h"

namespace driver {

namespace {

bool PlainShellByte(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
      (byte >= '0' && byte <= '9')) {
    return true;
  }
  return std::string_view("_@%+=:,./-").find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string ShellQuoted(std::string_view word) {
  // An empty word is not plain, so it becomes '' and keeps its place as an argument.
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
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (char c : word) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Holds the four characters of \xNN and the closing zero.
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
                         const std::string& system) {
  std::string command;
  if (!system.empty()) command = "SYSTEM=" + ShellQuoted(system) + " ";
  command += "moltnray";
  const std::size_t options = operands < words.size() ? words.size() - operands : 0;
  bool ended = false;  // "--" before the operands
  for (std::size_t i = 0; i < options; ++i) {
    const std::string& word = words[i];
    // The value is copied with its option, so a "-q" given as a value is not dropped below.
    if (OptionTakesValue(word) && i + 1 < options) {
      command += " " + ShellQuoted(word) + " " + ShellQuoted(words[++i]);
      continue;
    }
    if (word == "--quiet" || word == "-q") continue;
    // Held back until after --check, which would be read as an operand behind it.
    if (word == "--" && i + 1 == options) {
      ended = true;
      continue;
    }
    command += " " + ShellQuoted(word);
  }
  command += " --check";
  if (ended) command += " --";
  for (std::size_t i = options; i < words.size(); ++i) command += " " + ShellQuoted(words[i]);
  return command;
}

}  // namespace driver
