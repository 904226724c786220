#include <string>
#include <vector>

#include "driver/run.h"
#include "host/dos_text.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  platform::InstallSignalHandlers();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(host::CutText(argv[i]));
  return driver::RunProgram(arguments);
}
