#ifndef MOLTNRAY_DRIVER_RUN_OPTIONS_H_
#define MOLTNRAY_DRIVER_RUN_OPTIONS_H_

#include <cstdint>
#include <string_view>

#include "host/run_state.h"

namespace driver {

// A count in decimal or "$" hexadecimal, with an optional sign, reduced to
// its low 16 bits; anything that is not such a number gives 0.
std::uint16_t ParseTableSize(std::string_view text);

// "U" or "u" ranks by uploads, "C" or "c" by calls, "M" or "m" by
// messages; any other text by downloads.
host::RankMode ParseMode(std::string_view text);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_OPTIONS_H_
