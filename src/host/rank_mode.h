#ifndef MOLTNRAY_HOST_RANK_MODE_H_
#define MOLTNRAY_HOST_RANK_MODE_H_

#include <array>
#include <optional>
#include <string_view>

#include "host/user_record.h"

// What a list is ranked by, in one place: how a MODE is read, its letter in
// templates and messages, its words, and which of a user's numbers are its
// key and the key's companion in the table.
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

}  // namespace host

#endif  // MOLTNRAY_HOST_RANK_MODE_H_
