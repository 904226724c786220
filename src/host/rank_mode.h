#ifndef MOLTNRAY_HOST_RANK_MODE_H_
#define MOLTNRAY_HOST_RANK_MODE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "host/user_record.h"

// What a list is ranked by, in one place: how a MODE is read, its letter in
// templates and messages, its words, and which of a user's numbers are its
// key and the key's companion in the table, and the period a list may
// cover.
namespace host {

// Which number of a user's record ranks a table: uploaded bytes,
// downloaded bytes, calls or messages.
enum class RankMode { kUploads, kDownloads, kCalls, kMessages };

inline constexpr std::array<RankMode, 4> kEveryRankMode = {RankMode::kUploads, RankMode::kDownloads,
                                                           RankMode::kCalls, RankMode::kMessages};

// A MODE as the run reads it: "U" or "u" ranks by uploads, "C" or "c" by
// calls, "M" or "m" by messages; any other text by downloads.
RankMode ParseMode(std::string_view text);

// Whether `text` is one of the letters a MODE is written with (U u D d C c
// M m); any other text is read all the same, as downloads.
bool IsModeLetter(std::string_view text);

// The mode's letter in templates' sections and in messages: U, D, C or M.
char ModeLetter(RankMode mode);

// A section's mode letter, in either case; none for any other character.
std::optional<RankMode> ModeOfLetter(char letter);

// What the mode ranks by, in words: "uploaded bytes", "calls" ...
std::string_view RankedByWords(RankMode mode);

// The ranked number and its companion, the table's first two number
// columns: uploads and downloads (U), downloads and uploads (D), calls and
// messages (C), messages and calls (M).
UserNumber KeyOf(RankMode mode);
UserNumber CompanionOf(RankMode mode);

// The kinds of period a list may cover besides all time.
enum class PeriodKind : std::uint8_t { kDay = 1, kWeek = 2, kMonth = 3, kYear = 4 };

inline constexpr std::array<PeriodKind, 4> kEveryPeriodKind = {
    PeriodKind::kDay, PeriodKind::kWeek, PeriodKind::kMonth, PeriodKind::kYear};

// A list's period: the one under way (`U:week`) or the last complete one
// (`U:lastweek`).
struct ListPeriod {
  PeriodKind kind = PeriodKind::kWeek;
  bool last = false;
  bool operator==(const ListPeriod&) const = default;
};

// A MODE whole: what it ranks by and, after a colon, its period; none for
// all time.
struct ListMode {
  ListMode() = default;
  // An all-time list's mode is its rank mode alone.
  ListMode(RankMode rank_mode, std::optional<ListPeriod> list_period = std::nullopt)  // NOLINT
      : rank(rank_mode), period(list_period) {}

  RankMode rank = RankMode::kUploads;
  std::optional<ListPeriod> period;
};

// A MODE as the run reads it: without a colon as ParseMode reads it; with
// one, the text before it as ParseMode reads it and after it a period word
// in any case (PeriodOfWord). Nothing when a colon is followed by anything
// else ("U:fortnight", "U:").
std::optional<ListMode> ParseListMode(std::string_view text);

// A period word in any case: day week month year, lastday lastweek
// lastmonth lastyear.
std::optional<ListPeriod> PeriodOfWord(std::string_view word);

// The period's word as a MODE and a template's section write it, in lower
// case: "week", "lastweek".
std::string_view PeriodWord(ListPeriod period);

// The period kind's word: "day", "week", "month", "year".
std::string_view PeriodKindWord(PeriodKind kind);

// The period in words, as a template's {period} writes it: "today", "this
// week", "this month", "this year", "yesterday", "last week", "last
// month", "last year".
std::string_view PeriodPhrase(ListPeriod period);

}  // namespace host

#endif  // MOLTNRAY_HOST_RANK_MODE_H_
