/*
 * Installs the signal handlers, then returns RunProgram's result as exit code.
 */
#include "driver/run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  return driver::RunProgram({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)});
}
