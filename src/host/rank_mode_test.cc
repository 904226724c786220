/*
 * Checks the rank modes by tables of cases: how a text becomes a mode, and what letter, words and
 * number columns a mode has. The periods and ParseListMode are not exercised here. A new mode
 * needs a row in the second table, as the loop covers just the rows listed.
 */
#include "host/rank_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(ParseMode, OneLetterChoosesTheRankingElseDownloads) {
  const struct {
    const char* text;
    host::RankMode mode;
  } cases[] = {
      {"U", RankMode::kUploads},       {"u", RankMode::kUploads},    {"C", RankMode::kCalls},
      {"c", RankMode::kCalls},         {"M", RankMode::kMessages},   {"m", RankMode::kMessages},
      {"D", RankMode::kDownloads},     {"d", RankMode::kDownloads},  {"Up", RankMode::kDownloads},
      {"x", RankMode::kDownloads},     {"", RankMode::kDownloads},   {"U ", RankMode::kDownloads},
      {"Calls", RankMode::kDownloads}, {"MM", RankMode::kDownloads}, {" m", RankMode::kDownloads},
      {"P", RankMode::kDownloads},
  };
  // "U " and " m" show that spaces are not trimmed, and "MM" that a repeated letter is no mode
  // letter; each gives downloads, not an error.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseMode(c.text), c.mode) << '"' << c.text << '"';
  }
}

// A MODE's letter is the one a template's section takes, and the key and
// its companion are the table's first two number columns.
TEST(RankMode, LettersWordsAndColumns) {
  const struct {
    RankMode mode;
    char letter;
    const char* words;
    UserNumber key;
    UserNumber companion;
  } cases[] = {
      {RankMode::kUploads, 'U', "uploaded bytes", UserNumber::kUploadBytes,
       UserNumber::kDownloadBytes},
      {RankMode::kDownloads, 'D', "downloaded bytes", UserNumber::kDownloadBytes,
       UserNumber::kUploadBytes},
      {RankMode::kCalls, 'C', "calls", UserNumber::kCalls, UserNumber::kMessages},
      {RankMode::kMessages, 'M', "messages", UserNumber::kMessages, UserNumber::kCalls},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModeLetter(c.mode), c.letter);
    EXPECT_EQ(ModeOfLetter(c.letter), c.mode);
    // The lower-case letter is 32 above the capital: 'U' is 85 and 'u' 117.
    EXPECT_EQ(ModeOfLetter(static_cast<char>(c.letter + ('a' - 'A'))), c.mode);
    EXPECT_EQ(RankedByWords(c.mode), c.words);
    EXPECT_EQ(KeyOf(c.mode), c.key);
    EXPECT_EQ(CompanionOf(c.mode), c.companion);
  }
  for (const char* text : {"U", "u", "D", "d", "C", "c", "M", "m"}) EXPECT_TRUE(IsModeLetter(text));
  // ParseMode accepts these too, as downloads; only IsModeLetter tells them apart from a real 'D'.
  for (const char* text : {"", "x", "UU", " U", "P"}) EXPECT_FALSE(IsModeLetter(text));
  EXPECT_FALSE(ModeOfLetter('X'));
}

}  // namespace
}  // namespace host
