/*
 * Checks the text that the bulletin renderer produces, byte for byte or by visible width, for the
 * built-in template and for small templates parsed on the spot. Small helpers build the facts,
 * render a header, row or footer, and strip the result to plain lines, so that a test can compare
 * columns without colour codes. The fixtures tie together by position: the mode and period arrays
 * are indexed in step with tables of expected words. All-time output serves as the yardstick for
 * period output, which must keep its line widths. The last test compares whole bulletins with
 * golden files.
 */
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
#include "support/golden.h"

namespace bulletin {
namespace {

using host::RankMode;

// The built-in bulletin's pieces.
BulletinFacts Facts(RankMode mode, std::uint16_t table_size, scan::RunTotals totals = {}) {
  // What is not set here keeps its default: no users, zeroed times and no period, which makes the
  // facts those of an all-time list. Tests of period lists add the rest afterwards.
  BulletinFacts facts;
  facts.mode = mode;
  facts.table_size = table_size;
  facts.totals = totals;
  return facts;
}

// Inside this unnamed namespace the short name hides the renderer's own from ordinary lookup, so
// the tests call the renderer as bulletin::HeaderLines wherever they pass a template and facts
// themselves.
std::string HeaderLines(RankMode mode, std::uint16_t table_size) {
  return bulletin::HeaderLines(BuiltInTemplate(), Facts(mode, table_size));
}

// Renders as an all-time list does: the section is looked up without a period and the numbers come
// from the record itself. The table size stays 10 whatever the row number, so a row number of 100
// tests the row alone. The lookup's result is dereferenced unchecked, so the built-in template
// must have a row section for the mode.
std::string RowLine(RankMode mode, std::uint16_t row_number, host::UserRecordBytes record) {
  std::string text;
  AppendRowLines(text, *SectionFor(BuiltInTemplate(), SectionKind::kRow, {mode, std::nullopt}),
                 Facts(mode, 10), row_number, record, host::RecordNumbers(record));
  return text;
}

// The mode is fixed at uploads. The period footer test compares these lines with footers of all
// four modes, so it also pins that the built-in footer does not depend on the mode.
std::string FooterLines(const scan::RunTotals& totals) {
  return bulletin::FooterLines(BuiltInTemplate(), Facts(RankMode::kUploads, 10, totals));
}

// The order matters: the period header test pairs these with its nouns by index.
const RankMode kEveryMode[] = {RankMode::kUploads, RankMode::kDownloads, RankMode::kCalls,
                               RankMode::kMessages};

// The lines without their CR LF and without colour codes.
std::vector<std::string> PlainLines(const std::string& text) {
  // Removing the colour codes leaves what a caller sees: "@X03  |@X07  1@X05." becomes "  |  1.",
  // seven columns. The pattern takes upper-case hex digits, so a code written in lower case would
  // stay and show up as extra width.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // The check is a non-fatal one, since gtest's fatal ones need a function that returns void.
    // The break after it is therefore needed: without it, end + 2 would wrap round to 1 and the
    // loop would go on from there.
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(
        std::regex_replace(text.substr(start, end - start), std::regex("@X[0-9A-F]{2}"), ""));
    // Steps over the CR LF. After the last line this equals the text's size, so a text that ends
    // properly gives no empty line at the end.
    start = end + 2;
  }
  return lines;
}

// Counts bytes, which are columns here because the art's characters above ASCII, such as \xA9, are
// single bytes.
std::vector<std::size_t> Widths(const std::vector<std::string>& lines) {
  std::vector<std::size_t> widths;
  for (const std::string& line : lines) widths.push_back(line.size());
  return widths;
}

// The counts need two, three and five digits, so the title line has to absorb up to three extra
// columns and still be 77 wide. The first line is empty.
TEST(BulletinLayout, HeaderReadsTheSameWidthInEveryMode) {
  for (RankMode mode : kEveryMode) {
    for (std::uint16_t count : {10, 100, 65535}) {
      std::vector<std::string> lines = PlainLines(HeaderLines(mode, count));
      EXPECT_EQ(Widths(lines), (std::vector<std::size_t>{0, 77, 78, 77, 78})) << count;
    }
  }
  // A single digit is padded to two columns, hence the two spaces in "TOP  5": one from the
  // title's text and one from the padding.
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
  // The fields are name, location, calls, messages, bytes uploaded and bytes downloaded. Here 5 is
  // uploaded and 700 downloaded, so the two rows below must show the same numbers in swapped
  // columns.
  host::UserRecord record = board::UserRecordOf({"Mallory", "Reno", 0, 0, 5, 700});
  std::string uploads = RowLine(RankMode::kUploads, 1, record.bytes);
  EXPECT_EQ(uploads,
            "@X03  |@X07  1@X05. @X07Mallory         Reno               "
            "               5             700 @X01|\r\n");
  std::string downloads = RowLine(RankMode::kDownloads, 12, record.bytes);
  EXPECT_EQ(downloads,
            "@X03  |@X07 12@X05. @X07Mallory         Reno               "
            "             700               5 @X01|\r\n");
  // Rank 1 comes after three spaces' worth of room as "  1" and rank 12 as " 12", but rank 100
  // keeps its leading space and takes one column more. Just the start of the row is compared, so
  // this says nothing of the whole row's width.
  EXPECT_EQ(PlainLines(RowLine(RankMode::kUploads, 100, record.bytes))[0].substr(0, 8), "  | 100.");
  // Calls and messages differ from the byte counts 5 and 700, so a row that took its numbers from
  // the wrong pair would fail. The -4 shows that a negative count keeps its sign.
  host::UserRecord counts = board::UserRecordOf({"Chatty", "Hull", 31, -4, 5, 700});
  EXPECT_EQ(RowLine(RankMode::kCalls, 2, counts.bytes),
            "@X03  |@X07  2@X05. @X07Chatty          Hull               "
            "              31              -4 @X01|\r\n");
  EXPECT_EQ(RowLine(RankMode::kMessages, 3, counts.bytes),
            "@X03  |@X07  3@X05. @X07Chatty          Hull               "
            "              -4              31 @X01|\r\n");
}

TEST(BulletinLayout, RowCutsAndPadsTheTextColumns) {
  // The name is cut to 14 characters and followed by two spaces, and the 25 characters of the
  // location are cut to 19. The amount 999,999,999,999 fills its 15 columns exactly, the largest
  // whole number that fits with its separators.
  std::string thirty(30, 'N');
  std::vector<std::string> lines = PlainLines(RowLine(
      RankMode::kUploads, 3,
      board::UserRecordOf({thirty, "A very long location name", 1, 2, 999999999999.0, 0}).bytes));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "  |  3. NNNNNNNNNNNNNN  A very long locatio 999,999,999,999               0 |");
  // Empty texts are padded like short ones, so the frame's right edge stays at column 77.
  EXPECT_EQ(
      PlainLines(RowLine(RankMode::kUploads, 3, board::UserRecordOf({"", "", 0, 0, 0, 0}).bytes))[0]
          .size(),
      77u);
}

TEST(BulletinLayout, FooterCarriesTheTotalsAndEndsWithTheControlByte) {
  // The order is uploaded, downloaded, calls, messages, as the expected lines below show.
  scan::RunTotals totals{1234567.0, 0.0, 42.0, -7.0};
  std::string footer = FooterLines(totals);
  std::vector<std::string> lines = PlainLines(footer);
  EXPECT_EQ(Widths(lines), (std::vector<std::size_t>{78, 77, 77, 78, 77, 1}));
  EXPECT_EQ(lines[1],
            "  |   Total Ul.Bytes: [      1,234,567]   Total Dl.Bytes: [              0].|");
  EXPECT_EQ(lines[2],
            " _|____  Total Calls: [             42]   Total Messages: [             -7]!|");
  EXPECT_EQ(lines[4], "  `-\\__/" + std::string(54, '-') + " MoltnRay \xA9 --'");
  // Looks at the raw footer, since PlainLines has dropped the line ends: the last line is the
  // single byte 1 and must still end with CR LF.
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
  // The user count is above what 32 bits hold, so a narrowing on the way would change its digits.
  // These fields are written without thousands separators, unlike the amounts.
  const Case cases[] = {{"rank", "12"}, {"count", "65535"}, {"users", "9876543210"}};
  host::UserRecord record = board::UserRecordOf({"Ann", "Oslo", 1, 2, 3, 4});
  for (const Case& c : cases) {
    // Widths 0 and 1 are shorter than each of the numbers and so must give the bare digits. The
    // larger ones pad: "12" at width 31 is 29 spaces and the two digits.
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
      // Taking the larger of the two keeps the subtraction below from going under zero, which
      // would wrap in an unsigned type and ask for a huge string.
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
  // 10 to the 12th is the first power of ten too wide for the 15 columns: 1,000,000,000,000 needs
  // 17 characters.
  for (int power = 12; power <= 300; ++power) amounts.push_back(std::pow(10.0, power));
  // The minus sign takes a column, so negative amounts outgrow the field one power earlier:
  // -99,999,999,999 fills 15 columns and -100,000,000,000 needs 16.
  for (int power = 11; power <= 300; ++power) amounts.push_back(-std::pow(10.0, power));
  // The first two lie half a unit past the widest numbers that fit, where rounding can add a
  // digit. The rest cover the ends of the double range, the infinities and NaN, which have no
  // ordinary digits to show.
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
      // Pairs each amount with its mirror from the other end of the list, so one row mixes unlike
      // values, for example 10 to the 12th with NaN.
      double other = amounts[amounts.size() - 1 - i];
      std::int32_t count = counts[i % 2];
      host::UserRecord record = board::UserRecordOf({"Big", "Mover", count, count, amount, other});
      EXPECT_EQ(PlainLines(RowLine(mode, 1, record.bytes))[0].size(), 77u)
          << RowLine(mode, 1, record.bytes);
      EXPECT_EQ(PlainLines(RowLine(mode, 99, record.bytes))[0].size(), 77u);
      // The totals are doubles in all four places, so calls and messages can be as large here as
      // the byte counts, which the 32-bit counts of a user record cannot.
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
  // Traced: 65535 in a field of width 2 is three too wide, so five dashes become two. With "ab"
  // and "cd" and 1234 in width 1, the excess of three takes all of "cd" and then the "b". A single
  // dash cannot cover an excess of four, so that line simply grows. Two fields of 100 in width 1
  // add up to an excess of four.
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

// A period list's row shows what the user did in the period: every number
// field comes from the numbers it is given, the name and location from the
// record.
TEST(BulletinLayout, RowNumbersComeFromTheGivenNumbersNotTheRecord) {
  // The record's 1 to 4 appear nowhere in the expected rows, so a number taken from the record
  // would be noticed.
  host::UserRecord record = board::UserRecordOf({"Mallory", "Reno", 1, 2, 3, 4});
  const host::UserNumbers numbers{5000.0, 600.0, 70.0, 8.0};
  ParsedTemplate parsed = ParseTemplate(
      "%%row\n{name} {location} {first} {second} {uploaded} {downloaded} {calls} {messages}\n");
  ASSERT_TRUE(parsed.error.ok()) << parsed.error.what;
  const struct {
    RankMode mode;
    const char* expected;
  } cases[] = {
      {RankMode::kUploads, "Mallory Reno 5,000 600 5,000 600 70 8\r\n"},
      {RankMode::kDownloads, "Mallory Reno 600 5,000 5,000 600 70 8\r\n"},
      {RankMode::kCalls, "Mallory Reno 70 8 5,000 600 70 8\r\n"},
      {RankMode::kMessages, "Mallory Reno 8 70 5,000 600 70 8\r\n"},
  };
  // The first and second fields follow the mode, while the four named ones read 5,000 600 70 8 in
  // each case.
  for (const auto& c : cases) {
    BulletinFacts facts = Facts(c.mode, 10);
    facts.period = host::ListPeriod{host::PeriodKind::kWeek, false};
    std::string line;
    AppendRowLines(line, *SectionFor(parsed.layout, SectionKind::kRow, ListModeOf(facts)), facts, 1,
                   record.bytes, numbers);
    EXPECT_EQ(line, c.expected);
  }
}

// Only a bulletin that shows the date or the time needs the run's local
// time: in any section of its own mode, and not in another mode's.
TEST(BulletinLayout, ShowsRunTimeWhereAnyOfItsSectionsHasTheDateOrTime) {
  // A section with a mode letter takes the place of the plain one for that mode. So "%%footer D"
  // gives the time to downloads alone, and the dated "%%row U" leaves downloads with the undated
  // row.
  const struct {
    const char* text;
    bool uploads;
    bool downloads;
  } cases[] = {
      {"%%header\n{total_calls}\n%%row\n{name}\n%%footer\n{users}\n", false, false},
      {"%%header\nOn {date}\n%%row\n{name}\n", true, true},
      {"%%row\n{name} {time:%H}\n", true, true},
      {"%%row\n{name}\n%%footer\n{date:%d.%m.%Y}\n", true, true},
      {"%%row\n{name}\n%%footer D\nat {time}\n%%footer\nno time\n", false, true},
      {"%%row U\n{name} {date}\n%%row\n{name}\n", true, false},
  };
  for (const auto& c : cases) {
    ParsedTemplate parsed = ParseTemplate(c.text);
    ASSERT_TRUE(parsed.error.ok()) << c.text << parsed.error.what;
    EXPECT_EQ(ShowsRunTime(parsed.layout, {RankMode::kUploads}), c.uploads) << c.text;
    EXPECT_EQ(ShowsRunTime(parsed.layout, {RankMode::kDownloads}), c.downloads) << c.text;
  }
}

// The four current periods come first and the four previous ones after them, in the order of the
// titles in the header test. Index 5 is last week.
const host::ListPeriod kEveryPeriod[] = {
    {host::PeriodKind::kDay, false},   {host::PeriodKind::kWeek, false},
    {host::PeriodKind::kMonth, false}, {host::PeriodKind::kYear, false},
    {host::PeriodKind::kDay, true},    {host::PeriodKind::kWeek, true},
    {host::PeriodKind::kMonth, true},  {host::PeriodKind::kYear, true},
};

// The span gets nothing but its coverage, and the same two dates serve for every period, because
// the layout shows the times it is given. They need not match the period's real length.
BulletinFacts PeriodFacts(RankMode mode, std::uint16_t table_size, host::ListPeriod period,
                          period::Coverage coverage) {
  BulletinFacts facts = Facts(mode, table_size);
  facts.period = period;
  facts.span.coverage = coverage;
  // Monday 21 December 2026 04:30 to Monday 28 December 04:30.
  facts.since.tm_year = facts.until.tm_year = 126;
  // A tm counts months from 0 and years from 1900, so 11 is December and the 126 above is 2026.
  facts.since.tm_mon = facts.until.tm_mon = 11;
  facts.since.tm_mday = 21;
  facts.until.tm_mday = 28;
  facts.since.tm_hour = facts.until.tm_hour = 4;
  facts.since.tm_min = facts.until.tm_min = 30;
  // Set by hand because nothing here works the weekday out from the date, and the footer prints it
  // as "Mon".
  facts.since.tm_wday = facts.until.tm_wday = 1;
  return facts;
}

// The built-in title of every mode's period lists drops "Best" and names the
// period; every header line keeps the all-time one's width, the title
// giving way to a wide COUNT as the all-time one does, and the lines under
// the title are the all-time ones.
TEST(BulletinLayout, PeriodHeadersNameTheirPeriodInTheAllTimeWidths) {
  const char* nouns[] = {"Uploaders", "Downloaders", "Callers", "Posters"};
  const char* titles[] = {"Today",     "This Week", "This Month", "This Year",
                          "Yesterday", "Last Week", "Last Month", "Last Year"};
  for (std::size_t m = 0; m < 4; ++m) {
    RankMode mode = kEveryMode[m];
    for (std::uint16_t count : {10, 100, 65535}) {
      std::string all_time = HeaderLines(mode, count);
      std::vector<std::string> all_time_lines = PlainLines(all_time);
      for (std::size_t p = 0; p < 8; ++p) {
        std::string header = bulletin::HeaderLines(
            BuiltInTemplate(),
            PeriodFacts(mode, count, kEveryPeriod[p], period::Coverage::kUnderWay));
        std::vector<std::string> lines = PlainLines(header);
        std::string title = "The TOP " + std::string(count < 10 ? " " : "") +
                            std::to_string(count) + " " + nouns[m] + " " + titles[p] + "!";
        ASSERT_EQ(lines.size(), 5u) << header;
        EXPECT_NE(lines[1].find(title), std::string::npos) << lines[1];
        EXPECT_EQ(Widths(lines), Widths(all_time_lines)) << title;
        // The title's underscores give way as the all-time one's do.
        EXPECT_EQ(lines[1].substr(0, 18), all_time_lines[1].substr(0, 18)) << title;
        for (std::size_t line : {0, 2, 3, 4}) {
          EXPECT_EQ(lines[line], all_time_lines[line]) << title << " line " << line;
        }
      }
    }
  }
  // At 100 the title's run of underscores is one shorter, as the all-time
  // title's is.
  std::string shorter = PlainLines(bulletin::HeaderLines(
      BuiltInTemplate(),
      PeriodFacts(RankMode::kCalls, 100, kEveryPeriod[5], period::Coverage::kComplete)))[1];
  // The literal can run on after \xB7 because T is not a hex digit; a letter from A to F there
  // would become part of the escape.
  const std::string given_way = "  .  " + std::string(15, '_') + " __ _\xB7The TOP 100 Callers";
  EXPECT_EQ(shorter.substr(0, given_way.size()), given_way) << shorter;
}

// The period footer is the all-time one with what the list covers in its
// last art line, of the same width, whatever it covers.
TEST(BulletinLayout, PeriodFooterSaysWhatTheListCoversInTheAllTimeWidths) {
  scan::RunTotals totals{1234567.0, 0.0, 42.0, -7.0};
  std::vector<std::string> all_time = PlainLines(FooterLines(totals));
  // Each text is padded to 34 columns, the length of the longest, "last month had no run at its
  // start".
  const struct {
    host::ListPeriod period;
    period::Coverage coverage;
    const char* covers;
  } cases[] = {
      {{host::PeriodKind::kWeek, false},
       period::Coverage::kUnderWay,
       "since Mon 21 Dec 2026 04:30       "},
      {{host::PeriodKind::kWeek, true},
       period::Coverage::kComplete,
       "21 Dec 04:30 to 28 Dec 04:30      "},
      {{host::PeriodKind::kWeek, true},
       period::Coverage::kNotCompleteYet,
       "last week is not complete yet     "},
      {{host::PeriodKind::kMonth, true},
       period::Coverage::kNoRunAtStart,
       "last month had no run at its start"},
      {{host::PeriodKind::kDay, true},
       period::Coverage::kNoRunAtStart,
       "yesterday had no run at its start "},
      {{host::PeriodKind::kWeek, false},
       period::Coverage::kAheadOfClock,
       "the history is ahead of the clock "},
      {{host::PeriodKind::kYear, true},
       period::Coverage::kAheadOfClock,
       "the history is ahead of the clock "},
  };
  for (RankMode mode : kEveryMode) {
    for (const auto& c : cases) {
      BulletinFacts facts = PeriodFacts(mode, 10, c.period, c.coverage);
      facts.totals = totals;
      std::vector<std::string> lines = PlainLines(bulletin::FooterLines(BuiltInTemplate(), facts));
      ASSERT_EQ(lines.size(), all_time.size());
      for (std::size_t line : {0, 1, 2, 3, 5}) EXPECT_EQ(lines[line], all_time[line]);
      // The all-time line has 54 dashes here. The two dashes and a space, the 34 columns of text,
      // another space and 16 dashes add up to the same 54, which keeps the line at 77.
      EXPECT_EQ(lines[4], "  `-\\__/-- " + std::string(c.covers) + " " + std::string(16, '-') +
                              " MoltnRay \xA9 --'");
      EXPECT_EQ(Widths(lines), Widths(all_time)) << c.covers;
    }
  }
  // Every period of every mode has it.
  for (RankMode mode : kEveryMode) {
    // Searches the footer with its colour codes still in, so the text must also be free of a code
    // in its middle.
    for (host::ListPeriod period : kEveryPeriod) {
      std::string footer = bulletin::FooterLines(
          BuiltInTemplate(), PeriodFacts(mode, 10, period, period::Coverage::kUnderWay));
      EXPECT_NE(footer.find("since Mon 21 Dec 2026 04:30"), std::string::npos)
          << host::PeriodWord(period);
    }
  }
}

// Two period bulletins of the built-in art, whole: this week's uploaders
// with three rows, and last month's callers before the month had a
// complete one.
TEST(BulletinLayout, PeriodBulletinsOfTheBuiltInArt) {
  // The record holds the user's all-time figures and the numbers those of the week. The rows are
  // listed by bytes uploaded in the week, highest first, since the rendering below follows the
  // order given and numbers the rows from the index.
  const struct {
    board::BoardUser user;
    host::UserNumbers numbers;
  } rows[] = {
      {{"Ada Lovelace", "London", 880, 41, 12884901888.0, 2147483648.0},
       {734003200.0, 1048576.0, 12.0, 3.0}},
      {{"Grace Hopper", "Arlington, VA", 905, 377, 5e9, 1000.0}, {52428800.0, 0.0, 30.0, 9.0}},
      {{"Alan Turing", "Wilmslow", 12, 7, 4096.0, 65536.0}, {4096.0, 65536.0, 2.0, 0.0}},
  };
  BulletinFacts week = PeriodFacts(RankMode::kUploads, 10, {host::PeriodKind::kWeek, false},
                                   period::Coverage::kUnderWay);
  // The sums of the three rows: 734003200 + 52428800 + 4096 is 786436096, and likewise for the
  // downloads, calls and messages. Change a row's numbers and these must follow, as must the
  // golden file.
  week.totals = {786436096.0, 1114112.0, 44.0, 12.0};
  week.users = 3;
  // The variable shares the namespace's name, yet bulletin:: still works, because a name before ::
  // is looked up among namespaces and types, not variables.
  std::string bulletin = bulletin::HeaderLines(BuiltInTemplate(), week);
  const TemplateSection& row = *SectionFor(BuiltInTemplate(), SectionKind::kRow, ListModeOf(week));
  for (std::size_t i = 0; i < 3; ++i) {
    host::UserRecord record = board::UserRecordOf(rows[i].user);
    AppendRowLines(bulletin, row, week, static_cast<std::uint16_t>(i + 1), record.bytes,
                   rows[i].numbers);
  }
  bulletin += bulletin::FooterLines(BuiltInTemplate(), week);
  EXPECT_TRUE(MatchesGolden(bulletin, "period/uploads_this_week.txt"));

  // No rows are added and the totals stay zero, so the footer follows directly on the header.
  BulletinFacts last_month = PeriodFacts(RankMode::kCalls, 10, {host::PeriodKind::kMonth, true},
                                         period::Coverage::kNotCompleteYet);
  last_month.users = 3;
  EXPECT_TRUE(MatchesGolden(bulletin::HeaderLines(BuiltInTemplate(), last_month) +
                                bulletin::FooterLines(BuiltInTemplate(), last_month),
                            "period/callers_last_month.txt"));
}

}  // namespace
}  // namespace bulletin
