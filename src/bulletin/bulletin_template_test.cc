/*
 * Checks the bulletin template code end to end: most tests read a small template text, render it
 * for made-up facts and one user record, and compare the whole output, CR LF included. The parser
 * is called directly where an error is expected, and then its line, column and message are
 * compared. Other tests ask which section serves a list, or compare the built-in template read
 * whole with the same template read for some lists. The helpers build facts, times and layouts
 * from scratch, so the tests share no state that changes and can run in any order.
 */
#include "bulletin/bulletin_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_writer.h"
#include "bulletin/bulletin_layout.h"

namespace bulletin {
namespace {

using host::RankMode;

// One entry for each of the letters U, D, C and M. A mode missing here would go untested in the
// loops over the built-in template without any test failing.
const RankMode kEveryMode[] = {RankMode::kUploads, RankMode::kDownloads, RankMode::kCalls,
                               RankMode::kMessages};

// Without a period, SectionFor skips its period test and looks at slot 0 and the unlettered
// section alone.
host::ListMode AllTime(RankMode mode) { return {mode, std::nullopt}; }

// What isn't set here keeps its default, so a test sets the totals, times or period itself before
// it renders.
BulletinFacts Facts(RankMode mode, std::uint16_t table_size) {
  BulletinFacts facts;
  facts.mode = mode;
  facts.table_size = table_size;
  return facts;
}

// Friday, 2026-12-25 06:05:09.
std::tm Christmas() {
  // std::tm counts years from 1900 and months and days of the year from 0: 126 is 2026, 11 is
  // December, and 358 is 334 days before December plus 25 less 1, which %j writes as 359. The
  // weekday is set by hand because formatting takes %A from tm_wday and doesn't work it out from
  // the date.
  std::tm time{};
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = 25;
  time.tm_hour = 6;
  time.tm_min = 5;
  time.tm_sec = 9;
  time.tm_wday = 5;
  time.tm_yday = 358;
  return time;
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// A wrong template is reported here with its place and text, but the test goes on: ASSERT can't be
// used in a function that returns a value. The layout is then empty, so expect a failed comparison
// after this one and look at the first message.
BulletinTemplate Parsed(const std::string& text) {
  ParsedTemplate parsed = ParseTemplate(text);
  EXPECT_TRUE(parsed.error.ok()) << parsed.error.line << ":" << parsed.error.column << ": "
                                 << parsed.error.what << "\n"
                                 << text;
  return parsed.layout;
}

// The row section's lines for one user, or the header and footer.
std::string Rendered(const BulletinTemplate& layout, const BulletinFacts& facts,
                     std::uint16_t row_number, host::UserRecordBytes record) {
  // Header, row and footer are joined in the order of a bulletin with a single row. A template
  // that has just one of the three gives just that section's lines.
  std::string text = HeaderLines(layout, facts);
  const TemplateSection* row = SectionFor(layout, SectionKind::kRow, ListModeOf(facts));
  // A template may have no row section for this list, and AppendRowLines needs a real section to
  // refer to.
  if (row != nullptr) {
    AppendRowLines(text, *row, facts, row_number, record, host::RecordNumbers(record));
  }
  return text + FooterLines(layout, facts);
}

TEST(BulletinTemplate, BuiltInOneReadsWithoutFaultAndServesEveryMode) {
  // Parsed afresh from its text because the parse error is needed, which a finished layout doesn't
  // carry.
  ParsedTemplate parsed = ParseTemplate(BuiltInTemplateText());
  // Stops the test on an error: the layout would be empty and the checks below would fail twelve
  // times for one cause.
  ASSERT_TRUE(parsed.error.ok()) << parsed.error.line << ": " << parsed.error.what;
  for (RankMode mode : kEveryMode) {
    // CheckModeServed looks at row sections alone, so the header and footer are asked for
    // separately.
    EXPECT_TRUE(CheckModeServed(parsed.layout, AllTime(mode)).ok());
    EXPECT_NE(SectionFor(parsed.layout, SectionKind::kHeader, AllTime(mode)), nullptr);
    EXPECT_NE(SectionFor(parsed.layout, SectionKind::kFooter, AllTime(mode)), nullptr);
  }
}

// A section's lines as one text: each piece's text, field, width.
std::string SectionText(const TemplateSection* section) {
  // A missing section gets a text of its own, so two missing ones compare equal and a missing one
  // differs from one without lines.
  if (section == nullptr) return "none";
  std::string text = std::to_string(section->line_number) + ":";
  for (const TemplateLine& line : section->lines) {
    for (const TemplatePiece& piece : line.pieces) {
      text += piece.is_field ? "{" + std::to_string(static_cast<int>(piece.field)) + ":" +
                                   std::to_string(piece.width) + ":" + piece.text + "}"
                             : piece.text;
    }
    // Marks the line's end, so the same pieces split over other lines give another text.
    text += "|";
  }
  return text;
}

// A section passed over by ParseTemplateFor stays in the layout with no lines, so the count of
// lines, not of sections, shows how much was read.
std::size_t LinesRead(const BulletinTemplate& layout) {
  std::size_t lines = 0;
  for (const TemplateSection& section : layout.sections) lines += section.lines.size();
  return lines;
}

// Read for some lists' modes, the built-in template gives each of those
// lists the very sections it gives them read whole, and reads less.
TEST(BulletinTemplate, BuiltInOneReadForSomeModesServesThemAsWhole) {
  const BulletinTemplate& whole = BuiltInTemplate();
  // Gathers each mode with no period and with each period, this one and the last: 4 modes times 9
  // period slots make 36 lists.
  std::vector<host::ListMode> every;
  for (RankMode mode : kEveryMode) {
    every.push_back(AllTime(mode));
    for (host::PeriodKind kind : host::kEveryPeriodKind) {
      for (bool last : {false, true}) every.push_back({mode, host::ListPeriod{kind, last}});
    }
  }
  // Each list alone, then an all-time list together with one of a period, then all lists at once.
  // The mixed pair matters because one period list among the modes is enough to need the part with
  // the period sections.
  std::vector<std::vector<host::ListMode>> mode_sets;
  for (const host::ListMode& mode : every) mode_sets.push_back({mode});
  mode_sets.push_back({AllTime(RankMode::kUploads),
                       {RankMode::kCalls, host::ListPeriod{host::PeriodKind::kWeek, true}}});
  mode_sets.push_back(every);
  for (const std::vector<host::ListMode>& modes : mode_sets) {
    BulletinTemplate some = BuiltInTemplateFor(modes);
    // Lists of all time alone are served by the part before the period
    // lists' sections.
    const bool periods = std::any_of(modes.begin(), modes.end(),
                                     [](const host::ListMode& mode) { return mode.period; });
    if (periods) {
      // Sections that serve none of the modes keep their words, so the count stays that of the
      // whole template. Dropping them instead would fail here.
      EXPECT_EQ(some.sections.size(), whole.sections.size());
      // CheckModeServed places its error one line past line_count, so that must not depend on
      // which lines were read.
      EXPECT_EQ(some.line_count, whole.line_count);
    } else {
      // Integer division rounds the quarter down, and the comparison is strict. Adding all-time
      // sections to the built-in template, or removing period ones, can break this bound without
      // anything being wrong in the parser.
      EXPECT_LT(some.sections.size(), whole.sections.size() / 4);
    }
    for (const host::ListMode& mode : modes) {
      for (SectionKind kind : {SectionKind::kHeader, SectionKind::kRow, SectionKind::kFooter}) {
        // The texts hold line numbers, so the section must also start at the same line in both.
        // That works for the shortened text because the period sections stand after all the
        // others.
        EXPECT_EQ(SectionText(SectionFor(some, kind, mode)),
                  SectionText(SectionFor(whole, kind, mode)))
            << host::ModeLetter(mode.rank) << " " << modes.size() << " modes, kind "
            << static_cast<int>(kind);
      }
    }
    // Half is asked for a single list alone: the set of all lists has to read nearly everything.
    if (modes.size() == 1) {
      EXPECT_LT(LinesRead(some), LinesRead(whole) / 2);
    }
  }
}

TEST(BulletinTemplate, FieldsAndWidths) {
  // The amounts are 3 times 2^32 and 2^31, both too large for a signed 32-bit integer, so a
  // conversion to one on the way to the text would show. The negative message count checks that
  // the sign survives and takes up width.
  host::UserRecord record =
      board::UserRecordOf({"Ada Lovelace", "London", 880, -41, 12884901888.0, 2147483648.0});
  // 1e15 takes 21 characters with its commas: at width 15 it is expected in M, at width 10 in T,
  // and without a width in full. The negative zero must come out as "0", without a sign.
  scan::RunTotals totals{25769805475.0, 1e15, 5240.0, -0.0};
  // Each line becomes the sole line of a row section. In "{{{rank}}}" the first two braces give
  // one '{', the third opens the field, the next '}' closes it and the last two give one '}', so
  // rank 42 reads "{42}".
  const struct {
    RankMode mode;
    const char* line;
    const char* expected;
  } cases[] = {
      {RankMode::kUploads, "[{name}]", "[Ada Lovelace]"},
      {RankMode::kUploads, "[{name:5}]", "[Ada L]"},
      {RankMode::kUploads, "[{name:15}]", "[Ada Lovelace   ]"},
      {RankMode::kUploads, "[{location:0}]", "[]"},
      {RankMode::kUploads, "[{location:8}]", "[London  ]"},
      {RankMode::kUploads, "[{count}] [{count:3}]", "[7] [  7]"},
      {RankMode::kUploads, "[{rank}] [{rank:1}] [{rank:4}]", "[42] [42] [  42]"},
      // Counts are decimal, not grouped.
      {RankMode::kUploads, "[{users}] [{users:9}]", "[1234567] [  1234567]"},
      {RankMode::kUploads, "[{first}] [{second}]", "[12,884,901,888] [2,147,483,648]"},
      {RankMode::kUploads, "[{first:16}]", "[  12,884,901,888]"},
      // At most 12 characters: never scaled, a narrow width overflows.
      {RankMode::kUploads, "[{second:6}]", "[2,147,483,648]"},
      {RankMode::kDownloads, "[{first:14}] [{second:15}]", "[ 2,147,483,648] [ 12,884,901,888]"},
      {RankMode::kCalls, "[{first:5}] [{second:5}]", "[  880] [  -41]"},
      {RankMode::kMessages, "[{first}] [{second:2}]", "[-41] [880]"},
      {RankMode::kUploads, "[{uploaded:12}]", "[12,884,901,888]"},
      {RankMode::kUploads, "[{downloaded:3}] [{calls:4}] [{messages:4}]",
       "[2,147,483,648] [ 880] [ -41]"},
      {RankMode::kUploads, "[{total_uploaded:15}]", "[ 25,769,805,475]"},
      // Longer: scaled for the width; without one, written whole.
      {RankMode::kUploads, "[{total_downloaded:15}]", "[ 1,000,000,000M]"},
      {RankMode::kUploads, "[{total_downloaded:10}]", "[    1,000T]"},
      {RankMode::kUploads, "[{total_downloaded}]", "[1,000,000,000,000,000]"},
      {RankMode::kUploads, "[{total_calls:1}] [{total_messages:3}]", "[5,240] [  0]"},
      {RankMode::kUploads, "{date} {time}", "2026-12-25 06:05"},
      {RankMode::kUploads, "{date:%d.%m.%Y} {time:%H.%M.%S}", "25.12.2026 06.05.09"},
      {RankMode::kUploads, "{date:%A %e %B %y, %j %D}", "Friday 25 December 26, 359 12/25/26"},
      {RankMode::kUploads, "{time:%I%p %%}", "06AM %"},
      {RankMode::kUploads, "{{rank}} {{{rank}}} }}", "{rank} {42} }"},
      {RankMode::kUploads, "@X0F\xB7 no fields \x01", "@X0F\xB7 no fields \x01"},
      {RankMode::kUploads, "", ""},
  };
  for (const auto& c : cases) {
    // The table size 7, the row number 42 and the 1,234,567 users all differ, so a field that took
    // another's number would show.
    BulletinFacts facts = Facts(c.mode, 7);
    facts.totals = totals;
    facts.users = 1234567;
    facts.time = Christmas();
    BulletinTemplate layout = Parsed(std::string("%%row\n") + c.line + "\n");
    // CR LF follows even the empty case: a blank line under the section line is a line without
    // pieces, not a missing one.
    EXPECT_EQ(Rendered(layout, facts, 42, record.bytes), std::string(c.expected) + "\r\n")
        << c.line;
  }
}

TEST(BulletinTemplate, SectionsServeTheirModesAndTheRestTakeTheUnlettered) {
  // The first line has an unclosed brace, which is no error since text before the first section
  // isn't read for fields. The lines end in LF, CR LF and CR by turns, and the last has no end at
  // all. "%%rows" stays art because the character after "%%row" is not a space, and the lower-case
  // m counts as M.
  BulletinTemplate layout = Parsed(
      "a comment, {not a field\n"
      "%%header U\n"
      "uploaders\n"
      "%%header\n"
      "everyone else {count}\n"
      "\n"
      "%%row C m\n"
      "talker {rank}\r\n"
      "second line\r"
      "%%rows is art\n"
      "%%row\n"
      "row {rank}\n"
      "%%footer D\n"
      "end of downloads");
  host::UserRecord record = board::UserRecordOf({"Ann", "", 1, 2, 3, 4});
  const struct {
    RankMode mode;
    const char* expected;
  } cases[] = {
      {RankMode::kUploads, "uploaders\r\nrow 9\r\n"},
      {RankMode::kDownloads, "everyone else 5\r\n\r\nrow 9\r\nend of downloads\r\n"},
      {RankMode::kCalls, "everyone else 5\r\n\r\ntalker 9\r\nsecond line\r\n%%rows is art\r\n"},
      {RankMode::kMessages, "everyone else 5\r\n\r\ntalker 9\r\nsecond line\r\n%%rows is art\r\n"},
  };
  for (const auto& c : cases) {
    BulletinFacts facts = Facts(c.mode, 5);
    EXPECT_EQ(Rendered(layout, facts, 9, record.bytes), c.expected);
  }
  // A mode's own section wins wherever the unlettered one stands.
  BulletinTemplate generic_first = Parsed("%%row\ngeneric\n%%row U\nuploader\n");
  // SectionFor remembers the unlettered section and looks on to the end, so a choice made at the
  // first fit would return "generic" here.
  EXPECT_EQ(Rendered(generic_first, Facts(RankMode::kUploads, 5), 9, record.bytes), "uploader\r\n");
  EXPECT_EQ(Rendered(generic_first, Facts(RankMode::kDownloads, 5), 9, record.bytes),
            "generic\r\n");
}

// A list takes the section of its mode and period, else of its mode, else
// the unlettered one; an all-time list never takes one of periods alone.
TEST(BulletinTemplate, ListsTakeTheSectionOfTheirPeriodElseOfTheirModeElseTheUnlettered) {
  // Letters share a section in several ways: "MD:day" claims that day for both M and D, while
  // "u:WEEK C:lastMonth" gives each letter its own period, in any case. C has no section without a
  // period, so its other lists must fall through to the unlettered one.
  BulletinTemplate layout = Parsed(
      "%%row\n"
      "every\n"
      "%%row u:WEEK C:lastMonth\n"
      "uploads this week or callers last month\n"
      "%%row U\n"
      "uploads\n"
      "%%row MD:day D:lastyear\n"
      "posters or downloads today, downloads last year\n"
      "%%row M:year\n"
      "posters this year\n");
  host::UserRecord record = board::UserRecordOf({"Ann", "", 1, 2, 3, 4});
  using host::PeriodKind;
  // U for last week takes the plain U section, since "U:week" covers this week alone. C for this
  // month has neither its period nor a plain C and ends at "every".
  const struct {
    RankMode mode;
    std::optional<host::ListPeriod> period;
    const char* expected;
  } cases[] = {
      {RankMode::kUploads, std::nullopt, "uploads"},
      {RankMode::kUploads, host::ListPeriod{PeriodKind::kWeek, false},
       "uploads this week or callers last month"},
      {RankMode::kUploads, host::ListPeriod{PeriodKind::kWeek, true}, "uploads"},
      {RankMode::kUploads, host::ListPeriod{PeriodKind::kDay, false}, "uploads"},
      {RankMode::kCalls, host::ListPeriod{PeriodKind::kMonth, true},
       "uploads this week or callers last month"},
      {RankMode::kCalls, host::ListPeriod{PeriodKind::kMonth, false}, "every"},
      {RankMode::kCalls, std::nullopt, "every"},
      {RankMode::kMessages, host::ListPeriod{PeriodKind::kDay, false},
       "posters or downloads today, downloads last year"},
      {RankMode::kMessages, host::ListPeriod{PeriodKind::kYear, false}, "posters this year"},
      {RankMode::kMessages, host::ListPeriod{PeriodKind::kYear, true}, "every"},
      {RankMode::kMessages, std::nullopt, "every"},
      {RankMode::kDownloads, host::ListPeriod{PeriodKind::kYear, true},
       "posters or downloads today, downloads last year"},
      {RankMode::kDownloads, host::ListPeriod{PeriodKind::kDay, true}, "every"},
      {RankMode::kDownloads, std::nullopt, "every"},
  };
  for (const auto& c : cases) {
    BulletinFacts facts = Facts(c.mode, 5);
    // The period travels in the facts: Rendered makes the list's mode from them, and SectionFor
    // chooses by it.
    facts.period = c.period;
    EXPECT_EQ(Rendered(layout, facts, 1, record.bytes), std::string(c.expected) + "\r\n")
        << host::ModeLetter(c.mode) << ":" << (c.period ? host::PeriodWord(*c.period) : "");
  }

  // Sections of periods alone serve no all-time list, nor another period.
  BulletinTemplate periods_only = Parsed("%%header\ntitle\n%%row U:week C:day\nrow\n");
  const host::ListMode uploads{RankMode::kUploads, std::nullopt};
  // The row section has bits in period slots, so it isn't unlettered either and can't serve as the
  // last resort.
  EXPECT_EQ(SectionFor(periods_only, SectionKind::kRow, uploads), nullptr);
  EXPECT_NE(SectionFor(periods_only, SectionKind::kHeader, uploads), nullptr);
  TemplateError all_time = CheckModeServed(periods_only, uploads);
  // The template has four lines and the error stands on the one after them.
  EXPECT_EQ(all_time.line, 5);
  EXPECT_EQ(all_time.what, "no %%row section for mode U");
  // U has a row for this week and no other, so this passes only while a default ListPeriod means
  // this week.
  EXPECT_EQ(CheckModeServed(periods_only, {RankMode::kUploads, host::ListPeriod{}}).what, "");
  // This day and the last day are separate slots, so "C:day" doesn't serve a list of yesterday.
  // The message writes the period as a section line would.
  EXPECT_EQ(CheckModeServed(periods_only,
                            {RankMode::kCalls, host::ListPeriod{host::PeriodKind::kDay, true}})
                .what,
            "no %%row section for mode C:lastday");
}

// A local time in December 2026.
std::tm LocalTime(int day, int hour, int minute, int weekday) {
  // The weekday must be given to match the day, because %a prints it unchecked. The day of the
  // year is 333 + day: 1 December is 334, counted from 0, in a year of 365 days.
  std::tm time{};
  time.tm_year = 126;
  time.tm_mon = 11;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_wday = weekday;
  time.tm_yday = 333 + day;
  return time;
}

TEST(BulletinTemplate, PeriodFieldsSayWhatTheListCovers) {
  using host::PeriodKind;
  using period::Coverage;
  // The brackets make an empty field, and the spaces that pad one, visible in the expected text.
  const std::string line = "[{period}][{since}][{until}][{covers}]";
  // {until} has a text only where the coverage is complete, and an empty date stays empty whatever
  // its format. "since Mon 14 Dec 2026 04:30" has 27 characters, so width 10 cuts it to "since Mon
  // " and width 30 adds three spaces.
  const struct {
    std::optional<host::ListPeriod> period;
    Coverage coverage;
    std::string line;
    const char* expected;
  } cases[] = {
      // All time: every period field is empty, padded where it has a width.
      {std::nullopt, Coverage::kUnderWay, line, "[][][][]"},
      {std::nullopt, Coverage::kComplete, "[{period:4}][{covers:3}][{since:%d}]", "[    ][   ][]"},
      {host::ListPeriod{PeriodKind::kWeek, false}, Coverage::kUnderWay, line,
       "[this week][Mon 14 Dec 2026 04:30][][since Mon 14 Dec 2026 04:30]"},
      {host::ListPeriod{PeriodKind::kWeek, true}, Coverage::kComplete, line,
       "[last week][Mon 14 Dec 2026 04:30][Mon 21 Dec 2026 04:30]"
       "[14 Dec 04:30 to 21 Dec 04:30]"},
      {host::ListPeriod{PeriodKind::kWeek, true}, Coverage::kNotCompleteYet, line,
       "[last week][Mon 14 Dec 2026 04:30][][last week is not complete yet]"},
      {host::ListPeriod{PeriodKind::kMonth, true}, Coverage::kNoRunAtStart, "[{period}][{covers}]",
       "[last month][last month had no run at its start]"},
      {host::ListPeriod{PeriodKind::kDay, false}, Coverage::kUnderWay, "[{period}]", "[today]"},
      {host::ListPeriod{PeriodKind::kDay, true}, Coverage::kComplete, "[{period}]", "[yesterday]"},
      {host::ListPeriod{PeriodKind::kMonth, false}, Coverage::kUnderWay, "[{period}]",
       "[this month]"},
      {host::ListPeriod{PeriodKind::kYear, false}, Coverage::kUnderWay, "[{period}]",
       "[this year]"},
      {host::ListPeriod{PeriodKind::kYear, true}, Coverage::kComplete, "[{period}]", "[last year]"},
      // Widths cut and pad; dates take a format.
      {host::ListPeriod{PeriodKind::kDay, false}, Coverage::kUnderWay,
       "[{period:6}][{period:3}][{covers:10}][{covers:30}]",
       "[today ][tod][since Mon ][since Mon 14 Dec 2026 04:30   ]"},
      {host::ListPeriod{PeriodKind::kWeek, true}, Coverage::kComplete,
       "[{since:%d %b %H:%M}][{until:%F %A}][{covers:0}]", "[14 Dec 04:30][2026-12-21 Monday][]"},
      {host::ListPeriod{PeriodKind::kWeek, true}, Coverage::kNotCompleteYet,
       "[{since:%d %b}][{until:%d %b}]", "[14 Dec][]"},
  };
  host::UserRecord record = board::UserRecordOf({"Ann", "", 1, 2, 3, 4});
  // The span from Monday 14 December 04:30 (to Monday 21 December 04:30
  // where the period is complete); the run is on Wednesday the 23rd.
  for (const auto& c : cases) {
    BulletinFacts facts = Facts(RankMode::kUploads, 10);
    facts.time = LocalTime(23, 12, 0, 3);
    facts.period = c.period;
    facts.span.coverage = c.coverage;
    // Both times are set even in the cases that expect them empty, so the emptiness has to come
    // from the period and its coverage, not from a time left unset.
    facts.since = LocalTime(14, 4, 30, 1);
    facts.until = LocalTime(21, 4, 30, 1);
    // In the header, the row and the footer alike.
    for (const char* section : {"%%header\n", "%%row\n", "%%footer\n"}) {
      // None of these fields is a user's, so the parser takes them outside a row too. The layout
      // has this one section, and the expected line therefore appears once.
      BulletinTemplate layout = Parsed(section + c.line + "\n");
      EXPECT_EQ(Rendered(layout, facts, 1, record.bytes), std::string(c.expected) + "\r\n")
          << section << c.line;
    }
  }
}

// A row section may take its bound, 4,096 bytes, and not one more.
TEST(BulletinTemplate, ARowSectionMayTakeExactlyItsBound) {
  // Sixteen locations of 255 bytes, fourteen more and the line's CR LF.
  const std::string row = "%%row\n" + Repeated("{location}", 16) + std::string(14, 'x');
  // The parser counts 255 bytes for a location without a width. A location that long makes the
  // rendered row reach the bound the parser worked out: 16 × 255 + 14 + 2 = 4,096.
  host::UserRecord record = board::UserRecordOf({"Ann", std::string(255, 'L'), 1, 2, 3, 4});
  BulletinTemplate layout = Parsed(row);
  EXPECT_EQ(Rendered(layout, {}, 1, record.bytes).size(), 4096u);
  // ParseTemplate is called directly because Parsed would report the expected error as a failure.
  ParsedTemplate over = ParseTemplate(row + "x");
  EXPECT_EQ(over.error.what, "this section can take 4097 bytes, more than the 4096 it may");
}

TEST(BulletinTemplate, WrongTemplatesNameTheirLineAndColumn) {
  // A text that starts with these three bytes is read as UTF-8, and its columns count characters.
  // Two characters of two bytes each before a bad byte put the error at column 3, not 5.
  const std::string bom = "\xEF\xBB\xBF";
  // A wrong option is placed at its own first character, a wrong field name at its brace: in
  // "{first:-3}" the option starts at offset 7, hence column 8. Size errors name the section's
  // line: 17 locations of 255 bytes and a CR LF make 4,337, and 1,700 dates of ten conversions at
  // 20 bytes each make 340,002 with theirs.
  const struct {
    std::string text;
    int line;
    int column;
    const char* what;
  } cases[] = {
      {"%%row\nab{nme}\n", 2, 3, "no field is called {nme}"},
      {"%%row\nab{Name}\n", 2, 3, "no field is called {Name}"},
      {"%%row\n{name:x}", 2, 7, "a width is a number from 0 to 255, not 'x'"},
      {"%%row\n{name:}", 2, 7, "not ''"},
      {"%%row\n{rank:256}", 2, 7, "not '256'"},
      {"%%row\n{first:-3}", 2, 8, "not '-3'"},
      {"%%row\n{first:99999999999999999999}", 2, 8, "not '99999999999999999999'"},
      {"%%row\n{date:%d %Q}", 2, 10, "a date or time format knows no '%Q'"},
      {"%%row\n{date:Y}", 2, 7, "a date or time format begins with %"},
      {"%%row\n{time:16}", 2, 7, "a date or time format begins with %"},
      {"%%row\n{time:%H%}", 2, 9, "knows no '%'"},
      {"%%row\n{date:%n}", 2, 7, "knows no '%n'"},
      {"%%row\nok\nab{name", 3, 3, "a '{' without its '}'"},
      {"%%row\nab{name:14", 2, 3, "a '{' without its '}'"},
      {"%%row\na}b", 2, 2, "a '}' that closes no '{'"},
      {"%%header\n  {name:14}", 2, 3, "{name} is a user's: only a %%row line shows it"},
      {"%%footer C\n{first}", 2, 1, "{first} is a user's"},
      {"%%row X", 1, 7, "mode letters U, D, C, M, not 'X'"},
      {"%%row U Cx", 1, 10, "not 'x'"},
      {"%%row U  C", 1, 9, "not ' '"},
      {"%%row  U", 1, 7, "not ' '"},
      {"%%row ", 1, 7, "a space after the section's name needs mode letters"},
      {"%%row U:fortnight", 1, 9,
       "a section's period is day, week, month, year, lastday, lastweek, lastmonth or "
       "lastyear, not 'fortnight'"},
      {"%%row U:", 1, 9, "not ''"},
      {"%%row U C:", 1, 11, "not ''"},
      {"%%row U:week:x", 1, 9, "not 'week:x'"},
      {"%%row U:weekly C", 1, 9, "not 'weekly'"},
      {"%%footer UC:last D", 1, 13, "not 'last'"},
      {"%%row :week", 1, 7, "a period follows mode letters, as in U:week"},
      {"%%row U :week", 1, 9, "a period follows mode letters"},
      {"%%row U:week  C", 1, 14, "not ' '"},
      {"%%row X:week", 1, 7, "not 'X'"},
      {"%%row U:week\nx\n%%row C u:WEEK\ny", 3, 1, "a second %%row section for mode U:week"},
      {"%%header UM:lastyear\nx\n%%header M:LastYear\ny", 3, 1,
       "a second %%header section for mode M:lastyear"},
      {"%%row\nx\n%%row\ny", 3, 1, "a second %%row section for every mode"},
      {"%%row U\nx\n%%row C u\ny", 3, 1, "a second %%row section for mode U"},
      {"%%row\nab{give_way}", 2, 3, "{give_way:TEXT} needs the text that gives way"},
      {"%%header\n{give_way:}", 2, 1, "{give_way:TEXT} needs the text"},
      {"%%row\n" + std::string(16, ' ') +
           "\n%%header\n{name}{name}{name}{name}{name}{name}"
           "{name}{name}{name}{name}{name}{name}{name}{name}{name}{name}{name}{name}",
       4, 1, "{name} is a user's"},
      {"x\n%%row\n{location}{location}{location}{location}{location}{location}{location}"
       "{location}{location}{location}{location}{location}{location}{location}{location}"
       "{location}{location}",
       2, 1, "this section can take 4337 bytes, more than the 4096"},
      {"%%header\n" + Repeated("{date:%F%F%F%F%F%F%F%F%F%F}", 1700), 1, 1,
       "this section can take 340002 bytes, more than the 262144"},
      {bom + "%%row\n\xC3\xA9\xE2\x82\xAC", 2, 2,
       "'\xE2\x82\xAC' is no character of code page 437"},
      {bom + "%%row\nab\xC3", 2, 3, "the file began as UTF-8, but this is not UTF-8"},
      // Columns count characters: two of two bytes each come first.
      {bom + "%%row\n\xC3\xA9\xC3\xA9\xFF", 2, 3, "not UTF-8"},
      {bom + "%%row\n\xC3\xA9\xC3\xA9\xE2\x82\xAC", 2, 3, "no character of code page 437"},
      {bom + "%%row\n\xC0\x80", 2, 1, "not UTF-8"},
      {bom + "%%row\nA\xE2\x95PB", 2, 2, "not UTF-8"},
      {bom + "%%row\n\xED\xA0\x80", 2, 1, "not UTF-8"},
  };
  for (const auto& c : cases) {
    ParsedTemplate parsed = ParseTemplate(c.text);
    EXPECT_EQ(parsed.error.line, c.line) << c.text;
    EXPECT_EQ(parsed.error.column, c.column) << c.text;
    // Looks for a part of the message, so a case can give just what sets it apart, such as "not
    // ''".
    EXPECT_NE(parsed.error.what.find(c.what), std::string::npos) << c.text << "\n"
                                                                 << parsed.error.what;
  }
}

TEST(BulletinTemplate, UnservedModeIsNamedAtTheEndOfTheFile) {
  BulletinTemplate layout = Parsed("one\n%%row U C\nrow\n%%footer\nend\n");
  EXPECT_TRUE(CheckModeServed(layout, AllTime(RankMode::kUploads)).ok());
  EXPECT_TRUE(CheckModeServed(layout, AllTime(RankMode::kCalls)).ok());
  TemplateError error = CheckModeServed(layout, AllTime(RankMode::kMessages));
  EXPECT_EQ(error.line, 6);
  EXPECT_EQ(error.column, 1);
  EXPECT_EQ(error.what, "no %%row section for mode M");
  EXPECT_EQ(CheckModeServed(layout, AllTime(RankMode::kDownloads)).what,
            "no %%row section for mode D");
}

TEST(BulletinTemplate, ATemplateWithoutAnyRowSectionServesNoMode) {
  // The empty text and the one with art alone are read without error, so this check is what
  // catches them. A "%%row" with no lines under it counts as a row section, and one for M alone is
  // enough.
  const struct {
    const char* text;
    bool served;
  } cases[] = {
      {"", false},
      {"before any section\n", false},
      {"%%header\ntitle\n%%footer\nend\n", false},
      {"%%header\ntitle\n%%row M\n{rank}\n", true},
      {"%%row\n", true},
  };
  for (const auto& c : cases) {
    std::string wrong = CheckSomeModeServed(Parsed(c.text));
    EXPECT_EQ(wrong, c.served ? "" : "no %%row section: a run in any mode stops here") << c.text;
  }
}

TEST(BulletinTemplate, Utf8AfterAByteOrderMarkBecomesCodePage437) {
  // The mark has to go before the first line is looked at, or "%%row" would not stand at its
  // start. Fields are read after the conversion, so {rank} works among converted characters.
  // U+2302 and the byte 0x7F both become 0x7F.
  BulletinTemplate layout =
      Parsed("\xEF\xBB\xBF%%row\n\xE2\x95\x96 Caf\xC3\xA9 \xE2\x8C\x90 \xE2\x8C\x82\x7F {rank}");
  host::UserRecord record = board::UserRecordOf({"", "", 0, 0, 0, 0});
  EXPECT_EQ(Rendered(layout, {}, 3, record.bytes), "\xB7 Caf\x82 \xA9 \x7F\x7F 3\r\n");
  // Without the mark the same bytes are code page 437 as they stand.
  BulletinTemplate bytes = Parsed("%%row\n\xC3\xA9");
  // The same two bytes that gave one character after a mark stay two here, unchanged.
  EXPECT_EQ(Rendered(bytes, {}, 3, record.bytes), "\xC3\xA9\r\n");
}

}  // namespace
}  // namespace bulletin
