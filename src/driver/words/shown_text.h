#ifndef MOLTNRAY_DRIVER_WORDS_SHOWN_TEXT_H_
#define MOLTNRAY_DRIVER_WORDS_SHOWN_TEXT_H_

#include <string>
#include <string_view>

namespace driver {

// A name or a text from a file or the command line as a console message or
// --check's report shows it: whole, with each control byte written as \xNN,
// so that nothing reaches the terminal as a control and a NUL cuts nothing
// short. A text shown once is shown again unchanged.
std::string Shown(std::string_view text);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_SHOWN_TEXT_H_
