/*
 * Turns the text of a MODE into a ranking and an optional period, and turns both back into
 * letters, words and the user numbers they stand for. ParseListMode splits at the colon and hands
 * the left part to ParseMode, which falls back to downloads, and the right part to PeriodOfWord,
 * which can refuse. In the switches the last enumerator breaks out to the return below, so that a
 * value outside the enumeration still gets an answer.
 */
#include "host/rank_mode.h"

#include <cstddef>

namespace host {

RankMode ParseMode(std::string_view text) {
  // The length is checked first, so "Up" is not read as 'U' but falls through to downloads, as the
  // empty text does.
  if (text.size() == 1) {
    std::optional<RankMode> mode = ModeOfLetter(text[0]);
    if (mode) return *mode;
  }
  return RankMode::kDownloads;
}

bool IsModeLetter(std::string_view text) { return text.size() == 1 && ModeOfLetter(text[0]); }

char ModeLetter(RankMode mode) {
  switch (mode) {
    case RankMode::kUploads:
      return 'U';
    case RankMode::kCalls:
      return 'C';
    case RankMode::kMessages:
      return 'M';
    case RankMode::kDownloads:
      break;
  }
  return 'D';
}

std::optional<RankMode> ModeOfLetter(char letter) {
  switch (letter) {
    case 'U':
    case 'u':
      return RankMode::kUploads;
    case 'D':
    case 'd':
      return RankMode::kDownloads;
    case 'C':
    case 'c':
      return RankMode::kCalls;
    case 'M':
    case 'm':
      return RankMode::kMessages;
  }
  return std::nullopt;
}

std::string_view RankedByWords(RankMode mode) {
  switch (mode) {
    case RankMode::kUploads:
      return "uploaded bytes";
    case RankMode::kCalls:
      return "calls";
    case RankMode::kMessages:
      return "messages";
    case RankMode::kDownloads:
      break;
  }
  return "downloaded bytes";
}

UserNumber KeyOf(RankMode mode) {
  switch (mode) {
    case RankMode::kUploads:
      return UserNumber::kUploadBytes;
    case RankMode::kCalls:
      return UserNumber::kCalls;
    case RankMode::kMessages:
      return UserNumber::kMessages;
    case RankMode::kDownloads:
      break;
  }
  return UserNumber::kDownloadBytes;
}

UserNumber CompanionOf(RankMode mode) {
  switch (mode) {
    case RankMode::kUploads:
      return UserNumber::kDownloadBytes;
    case RankMode::kCalls:
      return UserNumber::kMessages;
    case RankMode::kMessages:
      return UserNumber::kCalls;
    case RankMode::kDownloads:
      break;
  }
  return UserNumber::kUploadBytes;
}

namespace {

// Folds A..Z alone, whatever the locale.
char LowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `lower` must be in lower case already, as only `text` is folded.
bool SameWord(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (LowerCase(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<ListMode> ParseListMode(std::string_view text) {
  // The first colon splits, so "U:week:x" asks for the period "week:x" and gives nothing. ":week"
  // is accepted: the empty text before the colon ranks by downloads.
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return ListMode{ParseMode(text), std::nullopt};
  std::optional<ListPeriod> period = PeriodOfWord(text.substr(colon + 1));
  if (!period) return std::nullopt;
  return ListMode{ParseMode(text.substr(0, colon)), period};
}

std::optional<ListPeriod> PeriodOfWord(std::string_view word) {
  // "LastWeek" loses its first four characters and "Week" is then looked up with `last` set. The
  // prefix is cut once, so "lastlastweek" leaves "lastweek", which is no kind's word; "last" alone
  // matches none either.
  bool last = word.size() > 4 && SameWord(word.substr(0, 4), "last");
  if (last) word.remove_prefix(4);
  for (PeriodKind kind : kEveryPeriodKind) {
    if (SameWord(word, PeriodKindWord(kind))) return ListPeriod{kind, last};
  }
  return std::nullopt;
}

std::string_view PeriodKindWord(PeriodKind kind) {
  switch (kind) {
    case PeriodKind::kDay:
      return "day";
    case PeriodKind::kWeek:
      return "week";
    case PeriodKind::kMonth:
      return "month";
    case PeriodKind::kYear:
      break;
  }
  return "year";
}

// Whole literals rather than "last" joined to the kind's word, because the returned view needs
// text that outlives the call. They must stay words that PeriodOfWord reads.
std::string_view PeriodWord(ListPeriod period) {
  switch (period.kind) {
    case PeriodKind::kDay:
      return period.last ? "lastday" : "day";
    case PeriodKind::kWeek:
      return period.last ? "lastweek" : "week";
    case PeriodKind::kMonth:
      return period.last ? "lastmonth" : "month";
    case PeriodKind::kYear:
      break;
  }
  return period.last ? "lastyear" : "year";
}

std::string_view PeriodPhrase(ListPeriod period) {
  switch (period.kind) {
    case PeriodKind::kDay:
      return period.last ? "yesterday" : "today";
    case PeriodKind::kWeek:
      return period.last ? "last week" : "this week";
    case PeriodKind::kMonth:
      return period.last ? "last month" : "this month";
    case PeriodKind::kYear:
      break;
  }
  return period.last ? "last year" : "this year";
}

}  // namespace host
