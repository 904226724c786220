#include "host/rank_mode.h"

namespace host {

RankMode ParseMode(std::string_view text) {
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

}  // namespace host
