// The rows read back from a users.dat made in memory that changes after the
// read pass: each row shows its record as the file stands when it is read
// back, or fails where the record is no longer whole.
#include "bulletin/row_readback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_writer.h"

namespace bulletin {
namespace {

std::vector<board::BoardUser> Users(int first, int count, const std::string& town) {
  std::vector<board::BoardUser> users;
  for (int i = first; i < first + count; ++i) {
    users.push_back({"User " + std::to_string(i), town, i, 2 * i, 100.0 * i, 7.0 * i});
  }
  return users;
}

std::vector<ranking::RankEntry> Rows(const std::vector<std::int32_t>& records) {
  std::vector<ranking::RankEntry> rows;
  for (std::int32_t record : records) rows.push_back({record, 0.0});
  return rows;
}

host::UserFileChange ShrinkTo(std::int64_t bytes) {
  return {host::UserFileChange::Kind::kShrinkTo, 1, bytes, {}, 0};
}
host::UserFileChange Grow(const std::vector<board::BoardUser>& users) {
  return {host::UserFileChange::Kind::kGrow, 1, 0, board::EncodeUsers(users), 0};
}
host::UserFileChange FailFrom(int at_read, int error_number) {
  return {host::UserFileChange::Kind::kFailFrom, at_read, 0, {}, error_number};
}

struct ReadBackCase {
  const char* name;
  int records;                                // in the file when the pass read it
  std::vector<std::int32_t> rows;             // the records, in table order
  std::vector<host::UserFileChange> changes;  // at the read-back's reads
  int threads;
  std::size_t first_failed;  // rows.size() when none
  int error_number;
};

TEST(RowReadBack, EachRowShowsItsRecordAsTheFileStandsOrFailsWhereItIsNotWhole) {
  // Neighbouring records are read in one read; a read that fails is done
  // again record by record, so that only the rows past the end fail.
  const std::vector<std::int32_t> scattered = {4, 0, 7, 2, 3, 9};
  std::vector<std::int32_t> every(5000);
  for (std::int32_t i = 0; i < 5000; ++i) every[static_cast<std::size_t>(i)] = i;
  const ReadBackCase cases[] = {
      {"unchanged", 10, scattered, {}, 1, 6, 0},
      {"grown", 10, scattered, {Grow(Users(10, 3, "New"))}, 1, 6, 0},
      {"cut inside the third row's record", 10, scattered, {ShrinkTo(7500)}, 1, 2, 100},
      {"cut behind the last row's record", 10, scattered, {ShrinkTo(9999)}, 1, 5, 100},
      {"cut to nothing", 10, scattered, {ShrinkTo(0)}, 1, 0, 100},
      // The first row's record rewritten, and those after it: the rows
      // show what the records now hold.
      {"rewritten from record 3",
       10,
       scattered,
       {ShrinkTo(3000), Grow(Users(3, 7, "Rewritten"))},
       1,
       6,
       0},
      {"failing from the first read", 10, scattered, {FailFrom(1, 162)}, 1, 0, 162},
      // Read 1 is the group's, short; then records 0, 2, 3, 4, 7 and 9 alone.
      {"failing from record 7's own read",
       10,
       scattered,
       {ShrinkTo(7500), FailFrom(6, 154)},
       1,
       2,
       154},
      {"a large table on threads, cut", 5000, every, {ShrinkTo(2500500)}, 4, 2500, 100},
      {"a large table on threads, failing", 5000, every, {FailFrom(1, 162)}, 4, 0, 162},
  };
  const TemplateSection& row =
      *SectionFor(BuiltInTemplate(), SectionKind::kRow, {host::RankMode::kUploads, std::nullopt});
  BulletinFacts facts;
  facts.table_size = 65535;
  facts.users = 10;
  for (const ReadBackCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::ScriptedUserFile scripted;
    scripted.bytes = board::EncodeUsers(Users(0, c.records, "Town"));
    scripted.changes = c.changes;
    host::UserFile users;
    users.scripted = &scripted;
    const std::vector<ranking::RankEntry> rows = Rows(c.rows);
    RowLines lines = ReadBackRows(users, RowLayout{&row, &facts}, {rows, {}}, c.threads);
    EXPECT_EQ(lines.first_failed, c.first_failed);
    EXPECT_EQ(lines.status.error_number, c.error_number);
    if (c.error_number != 0) {
      EXPECT_EQ(lines.status.operation, platform::Operation::kRead);
      continue;
    }
    // Every row is its record's bytes as the file ends, at its own place.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(rows[i].RecordNumber) * host::kUserRecordSize;
      ASSERT_LE(at + host::kUserRecordSize, scripted.bytes.size());
      std::string want;
      host::UserRecordBytes record(scripted.bytes.data() + at, host::kUserRecordSize);
      AppendRowLines(want, row, facts, static_cast<std::uint16_t>(i + 1), record,
                     host::RecordNumbers(record));
      ASSERT_EQ(RowText(lines, i), want) << "row " << i;
    }
  }
}

// A period list's rows show the numbers given for them, each its own row's
// (in table order, whatever order the records are read in), on threads too.
TEST(RowReadBack, EachRowShowsTheNumbersGivenForIt) {
  const TemplateSection& row =
      *SectionFor(BuiltInTemplate(), SectionKind::kRow, {host::RankMode::kCalls, std::nullopt});
  BulletinFacts facts;
  facts.mode = host::RankMode::kCalls;
  facts.period = host::ListPeriod{host::PeriodKind::kWeek, false};
  const int records = 6000;
  host::ScriptedUserFile scripted;
  scripted.bytes = board::EncodeUsers(Users(0, records, "Town"));
  host::UserFile users;
  users.scripted = &scripted;
  // The table runs from the last record to the first.
  std::vector<std::int32_t> table;
  std::vector<scan::PeriodRow> rows;
  for (std::int32_t i = records - 1; i >= 0; --i) {
    table.push_back(i);
    rows.push_back({{i, 0.0}, {0.0, 0.0, 1000000.0 + i, 2000000.0 + i}});
  }
  for (int threads : {1, 3}) {
    RowLines lines = ReadBackRows(users, RowLayout{&row, &facts}, {{}, rows}, threads);
    ASSERT_EQ(lines.first_failed, rows.size());
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{2999}, rows.size() - 1}) {
      const std::string calls = std::to_string(1000000 + table[i]);
      const std::string messages = std::to_string(2000000 + table[i]);
      const std::string expected = "User " + std::to_string(table[i]);
      std::string_view text = RowText(lines, i);
      EXPECT_NE(text.find(expected), std::string_view::npos) << text;
      EXPECT_NE(text.find(calls.substr(0, 1) + "," + calls.substr(1, 3) + "," + calls.substr(4)),
                std::string_view::npos)
          << text;
      EXPECT_NE(
          text.find(messages.substr(0, 1) + "," + messages.substr(1, 3) + "," + messages.substr(4)),
          std::string_view::npos)
          << text;
    }
  }
}

}  // namespace
}  // namespace bulletin
