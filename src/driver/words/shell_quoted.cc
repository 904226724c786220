/*
 * Leaves a word bare when nothing in it needs quoting, and otherwise builds a quoted form to
 * paste. ShellQuoted works on the raw bytes, while CmdQuoted first passes the word through Shown,
 * quotes it for the C runtime and then hands it to CmdEscaped. That order matters, since
 * CmdEscaped follows the double quotes the runtime's quoting has added.
 */
#include "driver/words/shell_quoted.h"

#include <cstdio>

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

}  // namespace

std::string CmdEscaped(std::string_view quoted) {
  std::string escaped;
  bool inside = false;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    // cmd takes no notice of a backslash, so the quote in \" switches too. In "5\" & up" the
    // second quote turns quoting off, the & gets a ^, and the last quote, met outside, gets one
    // instead of opening again.
    if (c == '"' && (inside || i + 1 < quoted.size())) {
      inside = !inside;
    } else if (!inside && (c == '"' || CmdSpecialByte(c))) {
      escaped += '^';
    }
    escaped += c;
  }
  return escaped;
}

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
      // The n backslashes before the quote are already copied, so n + 1 more make 2n + 1: x\"y
      // gets three.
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
    // No escape works inside single quotes, so a quote closes them, stands escaped and reopens
    // them.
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

}  // namespace driver
