#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "viewer/terminal.h"

namespace viewer {

void UseBinaryStandardStreams() {}  // POSIX streams have no text mode

TerminalOutput::TerminalOutput() {
  is_terminal = isatty(STDOUT_FILENO) == 1;
  // TERM=dumb: a terminal that prints escapes as they are.
  const char* term = std::getenv("TERM");
  shows_colour = is_terminal && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

TerminalOutput::~TerminalOutput() = default;

}  // namespace viewer
