#ifndef MOLTNRAY_DRIVER_RUN_OPTIONS_H_
#define MOLTNRAY_DRIVER_RUN_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/rank_mode.h"

namespace driver {

// One list of a run: which node's users, how many rows, ranked by what,
// into which bulletin. Filled from the command line.
struct RunOptions {
  std::string Node;
  std::uint16_t TableSize = 0;
  host::RankMode Mode = host::RankMode::kUploads;
  std::string OutputName;
};

// The value of a count in decimal or "$" hexadecimal, with an optional
// sign, before it is reduced; nothing when the text is not such a number.
std::optional<std::int64_t> ParseCount(std::string_view text);

// A count in decimal or "$" hexadecimal, with an optional sign, reduced to
// its low 16 bits; anything that is not such a number gives 0.
std::uint16_t ParseTableSize(std::string_view text);

// "U" or "u" ranks by uploads, "C" or "c" by calls, "M" or "m" by
// messages; any other text by downloads.
host::RankMode ParseMode(std::string_view text);

// A run's operands, NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]...: one
// list per triple, each with the node; nothing when they are not the node
// and one or more whole triples. The names are as given (DOS drives are
// mapped by the caller).
std::optional<std::vector<RunOptions>> ParseRunLists(std::span<const std::string> operands);

// True when operand `index` is a COUNT or a MODE of such operands.
inline bool IsCountOrMode(std::size_t index) { return index > 0 && (index - 1) % 3 != 2; }

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_OPTIONS_H_
