/*
 * Turns a run's operand words into its node and lists. ParseRunOptions checks the number of words,
 * then sends each COUNT through ParseCount and TableSizeOf and each MODE through the host's
 * parsers. An unreadable COUNT or period is recorded in its list; only a wrong number of operands
 * gives nothing.
 */
#include "driver/cli/run_options.h"

#include <utility>

#include "host/dos_text.h"
#include "platform/decimal.h"

namespace driver {

std::optional<std::int64_t> ParseCount(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  // A decimal value must fit a signed 32-bit integer, a hexadecimal one 32 bits.
  const std::uint64_t most = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
  std::optional<std::uint64_t> value = platform::ParseDigits(text.substr(at), base, most);
  if (!value) return std::nullopt;
  const auto magnitude = static_cast<std::int64_t>(*value);
  // The magnitude is at most 0xFFFFFFFF, so negating it in 64 bits cannot overflow.
  return negative ? -magnitude : magnitude;
}

std::uint16_t ParseTableSize(std::string_view text) { return TableSizeOf(ParseCount(text)); }

std::uint16_t TableSizeOf(std::optional<std::int64_t> count) {
  if (!count) return 0;
  // The unsigned conversion wraps modulo 2^64, so -1 gives 65535 and 70000 gives 4464.
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(*count) & 0xFFFFu);
}

bool HasPeriodList(std::span<const ListOptions> lists) {
  for (const ListOptions& list : lists) {
    if (list.period) return true;
  }
  return false;
}

std::optional<RunOptions> ParseRunOptions(std::span<const std::string> operands) {
  // The size test comes first: with no operands, size() - 1 would wrap, and a lone node would pass
  // the remainder test with no list.
  if (operands.size() < 4 || (operands.size() - 1) % 3 != 0) return std::nullopt;
  RunOptions run{operands[0], {}};
  for (std::size_t at = 1; at < operands.size(); at += 3) {
    // The count and the mode hold at most 255 characters, as the host's
    // texts do; the bulletin's name is used whole.
    const std::string count = host::CutText(operands[at]);
    const std::string mode = host::CutText(operands[at + 1]);
    ListOptions list;
    list.count_value = ParseCount(count);
    list.table_size = TableSizeOf(list.count_value);
    // Stands only when ParseListMode gives nothing; otherwise its rank replaces this one.
    list.mode = host::ParseMode(mode);
    list.output_name = operands[at + 2];
    list.count_given = operands[at];
    list.mode_given = operands[at + 1];
    // Without a colon, find gives npos and substr keeps the whole text: "u:week" is tested as "u",
    // "Up" as "Up".
    list.mode_letter = host::IsModeLetter(mode.substr(0, mode.find(':')));
    std::optional<host::ListMode> read = host::ParseListMode(mode);
    if (read) {
      list.mode = read->rank;
      list.period = read->period;
    } else {
      list.period_wrong = true;
    }
    run.lists.push_back(std::move(list));
  }
  return run;
}

}  // namespace driver
