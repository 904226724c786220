#ifndef MOLTNRAY_DRIVER_CLI_RUN_OPTIONS_H_
#define MOLTNRAY_DRIVER_CLI_RUN_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/rank_mode.h"

namespace driver {

// One list of a run: how many rows, ranked by what, into which bulletin.
struct ListOptions {
  std::uint16_t table_size = 0;
  host::RankMode mode = host::RankMode::kUploads;
  // The period after the MODE's colon; none: all time.
  std::optional<host::ListPeriod> period;
  bool period_wrong = false;  // a colon and no period word after it: a wrong command line
  std::string output_name;    // as given; DOS drives are mapped where it is used
  // COUNT and MODE as given, before they are cut to the host's 255
  // characters: what --check quotes.
  std::string count_given;
  std::string mode_given;
  // How they were read: COUNT's value within 32 bits (none: not a number,
  // no rows), and whether MODE's letter (before a period's colon) is one
  // of U u D d C c M m rather than any other text, which ranks by
  // downloads.
  std::optional<std::int64_t> count_value;
  bool mode_letter = false;
};

// Whether any list of the run covers a period.
bool HasPeriodList(std::span<const ListOptions> lists);

// A run's operands, read once: whose users (the node, one for the whole
// run) and its lists, in the order given.
struct RunOptions {
  std::string node;
  std::vector<ListOptions> lists;
};

// The value of a count in decimal or "$" hexadecimal, with an optional
// sign, before it is reduced; nothing when the text is not such a number.
std::optional<std::int64_t> ParseCount(std::string_view text);

// A count in decimal or "$" hexadecimal, with an optional sign, reduced to
// its low 16 bits; anything that is not such a number gives 0.
std::uint16_t ParseTableSize(std::string_view text);

// A COUNT's value (ParseCount's) as a table's size: its low 16 bits, or 0
// for one that is not a number.
std::uint16_t TableSizeOf(std::optional<std::int64_t> count);

// A run's operands, NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]...;
// nothing when they are not the node and one or more whole triples. COUNT
// and MODE are read as the host's texts, cut at 255 characters.
std::optional<RunOptions> ParseRunOptions(std::span<const std::string> operands);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CLI_RUN_OPTIONS_H_
