#ifndef MOLTNRAY_DRIVER_CONSOLE_H_
#define MOLTNRAY_DRIVER_CONSOLE_H_

#include <string_view>

namespace driver {

// Shows one line on the console (standard error, unbuffered). A failed
// write stops the run; a break noticed by then shows "^C" after the line
// and ends the run with 255.
void ConsoleLine(std::string_view text);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CONSOLE_H_
