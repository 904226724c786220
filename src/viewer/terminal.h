#ifndef MOLTNRAY_VIEWER_TERMINAL_H_
#define MOLTNRAY_VIEWER_TERMINAL_H_

// What the viewer needs from the operating system around its standard
// streams. Each system's side is in terminal_<system>.cc.
namespace viewer {

// Standard input and output carry bytes unchanged. (The Windows C library
// would otherwise turn CR LF into LF on input, so a bulletin read from a
// pipe would be one line, and stop at the first Ctrl-Z.)
void UseBinaryStandardStreams();

// Standard output readied for UTF-8 text with ANSI colour escapes while
// this lives. A Windows console is switched to the UTF-8 code page and to
// virtual-terminal mode, and put back as it was at the end.
struct TerminalOutput {
  TerminalOutput();
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  bool is_terminal = false;   // standard output is a terminal (a console on Windows)
  bool shows_colour = false;  // ...that draws ANSI colour escapes rather than print them
  // Windows: the console's code page and mode before, to put back.
  unsigned saved_code_page = 0;
  unsigned long saved_mode = 0;
};

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_TERMINAL_H_
