#include "bulletin/bulletin_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <regex>
#include <sstream>
#include <string_view>
#include <vector>

#include "board_writer.h"

namespace bulletin {
namespace {

using host::RankMode;

// The built-in bulletin's pieces.
BulletinFacts Facts(RankMode mode, std::uint16_t table_size, scan::RunTotals totals = {}) {
  BulletinFacts facts;
  facts.mode = mode;
  facts.table_size = table_size;
  facts.totals = totals;
  return facts;
}

std::string HeaderLines(RankMode mode, std::uint16_t table_size) {
  return bulletin::HeaderLines(BuiltInTemplate(), Facts(mode, table_size));
}

std::string RowLine(RankMode mode, std::uint16_t row_number, host::UserRecordBytes record) {
  std::string text;
  AppendRowLines(text, *SectionFor(BuiltInTemplate(), SectionKind::kRow, {mode, std::nullopt}),
                 Facts(mode, 10), row_number, record, host::RecordNumbers(record));
  return text;
}

std::string FooterLines(const scan::RunTotals& totals) {
  return bulletin::FooterLines(BuiltInTemplate(), Facts(RankMode::kUploads, 10, totals));
}

const RankMode kEveryMode[] = {RankMode::kUploads, RankMode::kDownloads, RankMode::kCalls,
                               RankMode::kMessages};

// The lines without their CR LF and without colour codes.
std::vector<std::string> PlainLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(
        std::regex_replace(text.substr(start, end - start), std::regex("@X[0-9A-F]{2}"), ""));
    start = end + 2;
  }
  return lines;
}

std::vector<std::size_t> Widths(const std::vector<std::string>& lines) {
  std::vector<std::size_t> widths;
  for (const std::string& line : lines) widths.push_back(line.size());
  return widths;
}

TEST(BulletinLayout, HeaderReadsTheSameWidthInEveryMode) {
  for (RankMode mode : kEveryMode) {
    for (std::uint16_t count : {10, 100, 65535}) {
      std::vector<std::string> lines = PlainLines(HeaderLines(mode, count));
      EXPECT_EQ(Widths(lines), (std::vector<std::size_t>{0, 77, 78, 77, 78})) << count;
    }
  }
  std::vector<std::string> uploads = PlainLines(HeaderLines(RankMode::kUploads, 5));
  EXPECT_NE(uploads[1].find("The TOP  5 Best Uploaders!"), std::string::npos) << uploads[1];
  EXPECT_NE(uploads[3].find("UL Bytes.....   DL Bytes"), std::string::npos);
  std::vector<std::string> downloads = PlainLines(HeaderLines(RankMode::kDownloads, 65535));
  EXPECT_NE(downloads[1].find("The TOP 65535 Best Downloaders!"), std::string::npos)
      << downloads[1];
  EXPECT_NE(downloads[3].find("DL Bytes.....   UL Bytes"), std::string::npos);
  std::vector<std::string> callers = PlainLines(HeaderLines(RankMode::kCalls, 7));
  EXPECT_NE(callers[1].find("The TOP  7 Best Callers!"), std::string::npos) << callers[1];
  EXPECT_NE(callers[3].find("Calls........   Messages..... |"), std::string::npos);
  std::vector<std::string> posters = PlainLines(HeaderLines(RankMode::kMessages, 20));
  EXPECT_NE(posters[1].find("The TOP 20 Best Posters!"), std::string::npos) << posters[1];
  EXPECT_NE(posters[3].find("Messages.....   Calls........ |"), std::string::npos);
}

TEST(BulletinLayout, RowShowsTheRankedValueFirst) {
  host::UserRecord record = board::UserRecordOf({"Mallory", "Reno", 0, 0, 5, 700});
  std::string uploads = RowLine(RankMode::kUploads, 1, record.bytes);
  EXPECT_EQ(uploads,
            "@X03  |@X07  1@X05. @X07Mallory         Reno               "
            "               5             700 @X01|\r\n");
  std::string downloads = RowLine(RankMode::kDownloads, 12, record.bytes);
  EXPECT_EQ(downloads,
            "@X03  |@X07 12@X05. @X07Mallory         Reno               "
            "             700               5 @X01|\r\n");
  EXPECT_EQ(PlainLines(RowLine(RankMode::kUploads, 100, record.bytes))[0].substr(0, 8), "  | 100.");
  host::UserRecord counts = board::UserRecordOf({"Chatty", "Hull", 31, -4, 5, 700});
  EXPECT_EQ(RowLine(RankMode::kCalls, 2, counts.bytes),
            "@X03  |@X07  2@X05. @X07Chatty          Hull               "
            "              31              -4 @X01|\r\n");
  EXPECT_EQ(RowLine(RankMode::kMessages, 3, counts.bytes),
            "@X03  |@X07  3@X05. @X07Chatty          Hull               "
            "              -4              31 @X01|\r\n");
}

TEST(BulletinLayout, RowCutsAndPadsTheTextColumns) {
  std::string thirty(30, 'N');
  std::vector<std::string> lines = PlainLines(RowLine(
      RankMode::kUploads, 3,
      board::UserRecordOf({thirty, "A very long location name", 1, 2, 999999999999.0, 0}).bytes));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "  |  3. NNNNNNNNNNNNNN  A very long locatio 999,999,999,999               0 |");
  EXPECT_EQ(
      PlainLines(RowLine(RankMode::kUploads, 3, board::UserRecordOf({"", "", 0, 0, 0, 0}).bytes))[0]
          .size(),
      77u);
}

TEST(BulletinLayout, FooterCarriesTheTotalsAndEndsWithTheControlByte) {
  scan::RunTotals totals{1234567.0, 0.0, 42.0, -7.0};
  std::string footer = FooterLines(totals);
  std::vector<std::string> lines = PlainLines(footer);
  EXPECT_EQ(Widths(lines), (std::vector<std::size_t>{78, 77, 77, 78, 77, 1}));
  EXPECT_EQ(lines[1],
            "  |   Total Ul.Bytes: [      1,234,567]   Total Dl.Bytes: [              0].|");
  EXPECT_EQ(lines[2],
            " _|____  Total Calls: [             42]   Total Messages: [             -7]!|");
  EXPECT_EQ(lines[4], "  `-\\__/" + std::string(54, '-') + " MoltnRay \xA9 --'");
  EXPECT_EQ(footer.substr(footer.size() - 3), "\x01\r\n");
}

// The counts at every width a template may give, the widest included: the
// whole number, right-aligned in exactly the width, or wider when it needs
// more.
TEST(BulletinLayout, CountsKeepEveryDigitAtAnyWidth) {
  struct Case {
    std::string_view field;
    std::string digits;
  };
  const Case cases[] = {{"rank", "12"}, {"count", "65535"}, {"users", "9876543210"}};
  host::UserRecord record = board::UserRecordOf({"Ann", "Oslo", 1, 2, 3, 4});
  for (const Case& c : cases) {
    for (int width : {0, 1, 31, 32, 33, 100, 255}) {
      std::string text =
          "%%header\n%%row\n{" + std::string(c.field) + ":" + std::to_string(width) + "}\n";
      ParsedTemplate parsed = ParseTemplate(text);
      ASSERT_TRUE(parsed.error.ok()) << parsed.error.what;
      BulletinFacts facts = Facts(RankMode::kUploads, 65535);
      facts.users = 9876543210;
      std::string line;
      AppendRowLines(line, *SectionFor(parsed.layout, SectionKind::kRow, ListModeOf(facts)), facts,
                     12, record.bytes, host::RecordNumbers(record.bytes));
      std::size_t shown = std::max<std::size_t>(static_cast<std::size_t>(width), c.digits.size());
      EXPECT_EQ(line, std::string(shown - c.digits.size(), ' ') + c.digits + "\r\n")
          << c.field << " at width " << width;
    }
  }
}

// Terabytes and beyond in every number column: the rows and the footer keep
// their frame, whatever the numbers.
TEST(BulletinLayout, FrameHoldsForAnyAmount) {
  std::vector<double> amounts;
  for (int power = 12; power <= 300; ++power) amounts.push_back(std::pow(10.0, power));
  for (int power = 11; power <= 300; ++power) amounts.push_back(-std::pow(10.0, power));
  for (double more :
       {999999999999.5, -99999999999.5, 1234567890123456.0, 9.999999e35,
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    amounts.push_back(more);
  }
  const std::int32_t counts[] = {std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
  for (RankMode mode : kEveryMode) {
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      double amount = amounts[i];
      double other = amounts[amounts.size() - 1 - i];
      std::int32_t count = counts[i % 2];
      host::UserRecord record = board::UserRecordOf({"Big", "Mover", count, count, amount, other});
      EXPECT_EQ(PlainLines(RowLine(mode, 1, record.bytes))[0].size(), 77u)
          << RowLine(mode, 1, record.bytes);
      EXPECT_EQ(PlainLines(RowLine(mode, 99, record.bytes))[0].size(), 77u);
      scan::RunTotals totals{amount, other, -amount, other};
      EXPECT_EQ(Widths(PlainLines(FooterLines(totals))),
                (std::vector<std::size_t>{78, 77, 77, 78, 77, 1}))
          << FooterLines(totals);
    }
  }
}

// Text that gives way loses, from its right end, as many characters as the
// line's fields write beyond their widths, the last such text first; the
// rest of the line, and fields without a width, are left alone.
TEST(BulletinLayout, TextGivesWayToFieldsWiderThanTheirWidths) {
  const struct {
    const char* line;
    std::uint16_t count;
    const char* shown;
  } cases[] = {
      {"[{give_way:-----}]{count:2}|", 7, "[-----] 7|"},
      {"[{give_way:-----}]{count:2}|", 100, "[----]100|"},
      {"[{give_way:-----}]{count:2}|", 65535, "[--]65535|"},
      {"{count:2}[{give_way:-----}]", 1000, "1000[---]"},
      {"[{give_way:ab}{give_way:cd}]{count:1}", 1234, "[a]1234"},
      {"[{give_way:-}]{count:1}", 65535, "[]65535"},
      {"[{give_way:---}]{count}", 65535, "[---]65535"},
      {"[{give_way:---}]{count:1}{count:1}", 100, "[]100100"},
      {"[{give_way:-:-}]{count:1}", 10, "[-:]10"},
  };
  for (const auto& c : cases) {
    ParsedTemplate parsed = ParseTemplate(std::string("%%header\n") + c.line);
    ASSERT_TRUE(parsed.error.ok()) << c.line << ": " << parsed.error.what;
    EXPECT_EQ(bulletin::HeaderLines(parsed.layout, Facts(RankMode::kUploads, c.count)),
              std::string(c.shown) + "\r\n")
        << c.line << " at " << c.count;
  }
}

}  // namespace
}  // namespace bulletin
