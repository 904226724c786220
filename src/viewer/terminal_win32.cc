#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "viewer/terminal.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace viewer {

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// A console is what GetConsoleMode accepts: _isatty is also true for NUL.
TerminalOutput::TerminalOutput() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return;
  is_terminal = true;
  saved_mode = mode;
  saved_code_page = GetConsoleOutputCP();
  SetConsoleOutputCP(CP_UTF8);
  // Consoles before Windows 10 refuse the mode and would print the escapes.
  shows_colour = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                 SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

TerminalOutput::~TerminalOutput() {
  if (!is_terminal) return;
  std::fflush(stdout);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleMode(output, static_cast<DWORD>(saved_mode));
  SetConsoleOutputCP(saved_code_page);
}

}  // namespace viewer
