// The read pass on files made in the test: each setting of the engine (one
// thread or several, blocks of any size) gives the same totals, tables and
// stop, and the stop is the one the records call for.
#include "scan/read_pass.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board_writer.h"
#include "host/scripted_user_file.h"
#include "host/user_name_hash.h"
#include "support/temp_dir.h"

namespace scan {
namespace {

// One such value in a sum of small ones rounds back to itself and is no overflow; a second one
// takes the sum past the largest double. The cases use this to place an overflow at the second
// record exactly.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::nan("");

// The number n sets everything but the byte counts: the name, which lets a case exclude a record
// by its number, and two whole-number counts, of which n % 5 repeats every five users and so makes
// equal keys.
board::BoardUser User(int n, double uploaded, double downloaded = 0.0) {
  return {"User " + std::to_string(n), "", n % 5, 2 * n, uploaded, downloaded};
}

// The download counts fall while the record number rises, so a table by downloads has an order of
// its own: of 29 users, record 0 has 29000 and record 28 has 1000.
template <typename Key>
std::vector<board::BoardUser> Users(int count, Key key) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < count; ++i) users.push_back(User(i, key(i), 1000.0 * (count - i)));
  return users;
}

// Takes the users by value, so the list passed in stays as it was and calls can be nested to
// change several records. The download count is replaced as well: With(rising, 13, kNan) leaves
// record 13 with 0 downloads, not 16000.
std::vector<board::BoardUser> With(std::vector<board::BoardUser> users, int at, double uploaded,
                                   double downloaded = 0.0) {
  users[static_cast<std::size_t>(at)].upload_bytes = uploaded;
  users[static_cast<std::size_t>(at)].download_bytes = downloaded;
  return users;
}

struct Board {
  TempDir dir;
  host::UserFile file;
  host::ExcludedUsers excluded;

  void Write(const std::vector<unsigned char>& bytes) {
    board::WriteFileBytes(dir / "users.dat", bytes);
    ASSERT_TRUE(host::OpenUserFile(platform::SystemFileSystem(), dir / "users.dat", file).ok());
  }
  ScanResult Read(std::span<const TableRequest> tables, int threads, std::size_t block) {
    return ReadPass(file, excluded, tables, ScanPlan{threads, block});
  }
};

// Bit for bit: a NaN row's key and the totals' rounding count.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares two passes over the same records. The stop must agree in all four fields, so a setting
// that finds the right error at the wrong record fails.
void ExpectSameResult(const ScanResult& got, const ScanResult& want) {
  EXPECT_EQ(got.stop.number, want.stop.number);
  EXPECT_EQ(got.stop.cause, want.stop.cause);
  EXPECT_EQ(got.stop.operation, want.stop.operation);
  EXPECT_EQ(got.stop.record, want.stop.record);
  if (want.stop.number != 0) return;  // the totals of a stopped run are never shown
  // Compared by bits because the totals depend on the order of the additions: blocks summed out of
  // turn, or summed apart and then joined, can differ in the last bit alone.
  EXPECT_TRUE(SameBits(got.totals.UploadBytes, want.totals.UploadBytes));
  EXPECT_TRUE(SameBits(got.totals.DownloadBytes, want.totals.DownloadBytes));
  EXPECT_EQ(got.totals.Calls, want.totals.Calls);
  EXPECT_EQ(got.totals.Messages, want.totals.Messages);
  // The size checks are ASSERTs because the loops below index `got` by the sizes of `want`.
  ASSERT_EQ(got.rows.size(), want.rows.size());
  for (std::size_t t = 0; t < want.rows.size(); ++t) {
    ASSERT_EQ(got.rows[t].size(), want.rows[t].size()) << "table " << t;
    for (std::size_t r = 0; r < want.rows[t].size(); ++r) {
      EXPECT_EQ(got.rows[t][r].RecordNumber, want.rows[t][r].RecordNumber) << t << " " << r;
      // A plain comparison would fail on a NaN key that is right and would let -0.0 pass for 0.0.
      EXPECT_TRUE(SameBits(got.rows[t][r].Key, want.rows[t][r].Key)) << t << " " << r;
    }
  }
}

// One file and what every setting must make of it. The cases are filled by position; those that
// end at the cause keep the defaults: no partial record, and a stop at no record (-1).
struct StopCase {
  const char* name;
  std::vector<board::BoardUser> users;
  std::vector<TableRequest> tables;
  std::vector<std::string> excluded;
  int number;  // the stop, 0 for none
  StopCause cause;
  std::size_t partial_bytes = 0;  // a partial record after the users
  std::int64_t record = -1;       // the record that stops the pass
};

// Each user list below is a base that the cases use as it is or change through With. A table of
// 65535 rows is larger than any of these files, so it holds every record that is not excluded, and
// a wrong order anywhere in it shows.
std::vector<StopCase> StopCases() {
  const TableRequest top10{host::RankMode::kUploads, 10};
  const TableRequest every{host::RankMode::kUploads, 65535};
  const TableRequest downloads{host::RankMode::kDownloads, 65535};
  // Few distinct keys, so that equal keys meet across every block edge;
  // signed zeros are equal keys as well.
  auto ties = Users(41, [](int i) { return static_cast<double>((i * 7) % 4) * 1e15; });
  // Records 0, 3, 6 and so on have -0.0 and records 1, 4, 7 have 0.0; they tie, so the record
  // number has to settle their order. The rest have -1.0 and come below both.
  auto zeros = Users(23, [](int i) { return i % 3 == 0 ? -0.0 : (i % 3 == 1 ? 0.0 : -1.0); });
  // Records 0, 4, 8, 12 and 16 tie at infinity. The upload total becomes infinite too, which the
  // case expects to be no stop, unlike a finite sum that overflows.
  auto infinite = Users(19, [](int i) { return i % 4 == 0 ? kInf : i; });
  // Byte counts past 2^53: every addition of the totals rounds.
  auto huge = Users(37, [](int i) { return 9007199254740993.0 * (i + 1) + 1.0 / (i + 1); });
  auto rising = Users(29, [](int i) { return 1000.0 * i; });
  const StopCause none = StopCause::kNone;
  // A NaN stops the pass when it is compared, so one in record 0 stops at record 1, or at record 2
  // when User 1 is excluded, and a NaN alone in its table never stops. It stops even a table of no
  // rows. Within a record the totals come before the keys: with kMax downloads in records 4 and 5
  // and a NaN key in 5, the stop is 205, not 207. Across records the earlier one wins: kMax in 9
  // and 10 stops at 10, before the NaN in 12.
  return {
      {"ties", ties, {top10, every, downloads}, {}, 0, none},
      {"signed zeros", zeros, {every}, {}, 0, none},
      {"infinities", infinite, {every}, {}, 0, none},
      {"rounding totals", huge, {{host::RankMode::kDownloads, 7}}, {}, 0, none},
      {"no rows", rising, {{host::RankMode::kUploads, 0}}, {}, 0, none},
      {"no tables", rising, {}, {}, 0, none},
      {"excluded", rising, {every, downloads}, {"user 28", "USER 3  "}, 0, none},
      {"NaN in a later record",
       With(rising, 13, kNan),
       {top10},
       {},
       207,
       StopCause::kKeyCompare,
       0,
       13},
      {"NaN key with no rows",
       With(rising, 13, kNan),
       {{host::RankMode::kUploads, 0}},
       {},
       207,
       StopCause::kKeyCompare,
       0,
       13},
      {"NaN only in a count no table ranks", With(rising, 13, 5.0, kNan), {top10}, {}, 0, none},
      {"NaN in the second table's count",
       With(rising, 13, 5.0, kNan),
       {top10, downloads},
       {},
       207,
       StopCause::kKeyCompare,
       0,
       13},
      {"NaN first, stops at the second",
       With(rising, 0, kNan),
       {top10},
       {},
       207,
       StopCause::kKeyCompare,
       0,
       1},
      {"NaN first, the second excluded",
       With(rising, 0, kNan),
       {top10},
       {"User 1"},
       207,
       StopCause::kKeyCompare,
       0,
       2},
      {"an excluded NaN", With(rising, 13, kNan), {top10}, {"User 13"}, 0, none},
      {"NaN after an overflow",
       With(With(With(rising, 9, kMax), 10, kMax), 12, kNan),
       {top10},
       {},
       205,
       StopCause::kTotals,
       0,
       10},
      {"overflow after a NaN",
       With(With(With(rising, 9, kNan), 10, kMax), 11, kMax),
       {top10},
       {},
       207,
       StopCause::kKeyCompare,
       0,
       9},
      {"the second table's NaN first, then an overflow, then the first's",
       With(With(With(With(rising, 5, 5000, kNan), 8, kMax), 9, kMax), 12, kNan),
       {top10, downloads},
       {},
       207,
       StopCause::kKeyCompare,
       0,
       5},
      {"overflow in the NaN's own record",
       With(With(rising, 4, 4000, kMax), 5, kNan, kMax),
       {top10},
       {},
       205,
       StopCause::kTotals,
       0,
       5},
      {"infinity minus infinity",
       With(With(rising, 6, 1, kInf), 17, 1, -kInf),
       {top10},
       {},
       207,
       StopCause::kTotals,
       0,
       17},
      {"a single NaN user", {User(0, kNan)}, {top10}, {}, 0, none},
      {"a NaN user alone in the table",
       With(Users(9, [](int) { return 1.0; }), 4, kNan),
       {top10},
       {"User 0", "User 1", "User 2", "User 3", "User 5", "User 6", "User 7", "User 8"},
       0,
       none},
      {"partial last record", rising, {top10}, {}, 100, StopCause::kUserFile, 321, 29},
      {"partial last record of a byte", rising, {top10}, {}, 100, StopCause::kUserFile, 1, 29},
      {"NaN before a partial record",
       With(rising, 27, kNan),
       {top10},
       {},
       207,
       StopCause::kKeyCompare,
       999,
       27},
  };
}

// The pass with one thread is checked against the case first and then serves as the measure for
// all other settings, so they cannot all agree on a wrong answer.
TEST(ReadPass, EverySettingGivesTheStopTheRecordsCallFor) {
  for (const StopCase& c : StopCases()) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<unsigned char> bytes = board::EncodeUsers(c.users);
    // Fewer bytes than a record, so the file ends inside record 29 after the 29 whole ones of
    // `rising`. With partial_bytes 0 the size stays as it is.
    bytes.resize(bytes.size() + c.partial_bytes, 0x5a);
    board.Write(bytes);
    for (const std::string& name : c.excluded) host::AddExcludedName(board.excluded, name);
    ScanResult one = board.Read(c.tables, 1, kDefaultBlockRecords);
    EXPECT_EQ(one.stop.number, c.number);
    EXPECT_EQ(one.stop.cause, c.cause);
    EXPECT_EQ(one.stop.record, c.record);
    // Holds after a stop as well: the pass makes one list of rows per table before it reads
    // anything.
    ASSERT_EQ(one.rows.size(), c.tables.size());
    // The pass uses no more threads than there are blocks: 29 records in blocks of 16 are 2
    // blocks, so 3 and 8 threads come down to 2, and a file of one block is read by the caller
    // alone.
    for (int threads : {1, 2, 3, 8}) {
      // Blocks of 1 put an edge between every two records, so each comparison of neighbours has to
      // carry over from one block to the next. The odd sizes leave a short last block.
      for (std::size_t block : {1u, 2u, 3u, 5u, 16u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, blocks of " + std::to_string(block));
        ExpectSameResult(board.Read(c.tables, threads, block), one);
      }
    }
  }
}

// A file many rings of slots long: the blocks that the summing thread reads
// itself while it waits and those of the other threads are summed in record
// order, round after round of the ring, up to the stop of the record that
// calls for it.
TEST(ReadPass, AFileManyRingsLongIsSummedInRecordOrder) {
  const TableRequest top10[] = {{host::RankMode::kUploads, 10}};
  // Byte counts that round differently in any other order.
  std::vector<board::BoardUser> users =
      Users(3000, [](int i) { return i % 7 == 0 ? 9007199254740993.0 : 1.0 + i % 3; });
  struct Case {
    const char* name;
    std::vector<board::BoardUser> users;
    int number;
    std::int64_t record;
  };
  // In record order the upload total starts as 2^53, then + 2, + 3 and + 1, and each odd sum
  // rounds, which ends at 2^53 + 4; the three small counts added together first would give 2^53 +
  // 6. In the last case the total is kMax from record 2001 on, since the smaller counts are lost
  // in it, and record 2900 overflows it.
  const Case cases[] = {
      {"no stop", users, 0, -1},
      {"a NaN late in the file", With(users, 2500, kNan), 207, 2500},
      {"totals past the largest late in the file", With(With(users, 2001, kMax), 2900, kMax), 205,
       2900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Write(board::EncodeUsers(c.users));
    ScanResult one = board.Read(top10, 1, kDefaultBlockRecords);
    EXPECT_EQ(one.stop.number, c.number);
    EXPECT_EQ(one.stop.record, c.record);
    // One thread is left out: the caller then uses a single slot over and over, and there is no
    // ring to go round.
    for (int threads : {2, 3, 8}) {
      for (std::size_t block : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, blocks of " + std::to_string(block));
        ExpectSameResult(board.Read(top10, threads, block), one);
      }
    }
  }
}

// The threads handing blocks of one record to one another, run after run:
// every run's totals, rows and stop as one thread's, bit for bit. A thread
// left asleep for ever fails here as soon as no run has ended for a few
// seconds, long before the suite's time limit; the hand-over itself is
// tested step by step in hand_over_test.cc.
TEST(ReadPass, ManyThreadsOnBlocksOfOneAgreeRunAfterRun) {
  struct Runs {
    Board board;
    std::vector<TableRequest> tables{{host::RankMode::kUploads, 10},
                                     {host::RankMode::kCalls, 65535}};
    std::vector<ScanResult> results;
    std::mutex mutex;
    std::condition_variable ended;
  };
  auto runs = std::make_shared<Runs>();
  runs->board.Write(board::EncodeUsers(
      Users(3000, [](int i) { return i % 7 == 0 ? 9007199254740993.0 : 1.0 + i % 3; })));
  const ScanResult one = runs->board.Read(runs->tables, 1, kDefaultBlockRecords);
  ASSERT_EQ(one.stop.number, 0);
  constexpr int kRuns = 60;
  // The runs' own: the test may leave it behind.
  std::thread running([runs] {
    for (int run = 0; run < kRuns; ++run) {
      ScanResult result =
          runs->board.Read(runs->tables, run % 3 == 0 ? 3 : 8, run % 2 == 0 ? 1 : 2);
      std::lock_guard<std::mutex> lock(runs->mutex);
      runs->results.push_back(std::move(result));
      runs->ended.notify_all();
    }
  });
  std::unique_lock<std::mutex> lock(runs->mutex);
  for (std::size_t seen = 0; seen < kRuns; ++seen) {
    if (!runs->ended.wait_for(lock, std::chrono::seconds(5),
                              [&] { return runs->results.size() > seen; })) {
      // Left to itself: a thread asleep for ever never ends.
      running.detach();
      FAIL() << "no read pass ended for 5 seconds after " << seen << " runs";
    }
    SCOPED_TRACE("run " + std::to_string(seen));
    ExpectSameResult(runs->results[seen], one);
  }
  lock.unlock();
  running.join();
}

// The records, first first, of a table made by sorting every record.
std::vector<std::int32_t> Sorted(const std::vector<double>& keys, std::size_t rows,
                                 const std::vector<bool>& skipped) {
  std::vector<std::int32_t> order;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!skipped[i]) order.push_back(static_cast<std::int32_t>(i));
  }
  // Equal keys go by record number, the later record first: with the same key in records 2 and 9,
  // 9 comes first. The comparison needs keys without NaN, which would give the sort no consistent
  // order.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    if (keys[a] != keys[b]) return keys[a] > keys[b];
    return a > b;
  });
  // Only ever cuts: growing the list to 65535 would fill it with record 0.
  if (order.size() > rows) order.resize(rows);
  return order;
}

// The expected rows come from a plain sort of all records, not from another pass, so a mistake
// shared by every setting would show here.
TEST(ReadPass, SeveralTablesEachByItsOwnNumberInOnePass) {
  std::vector<board::BoardUser> users;
  // The multipliers scatter the keys over few values: uploads run from 0 to 100 over 300 users, so
  // each value comes up about three times, and one of the two counts runs from -3 to 7 and so has
  // negative keys.
  for (int i = 0; i < 300; ++i) {
    users.push_back({"User " + std::to_string(i), "", (i * 37) % 11 - 3, (i * 13) % 7,
                     static_cast<double>((i * 7919) % 101), static_cast<double>(i % 3)});
  }
  Board board;
  board.Write(board::EncodeUsers(users));
  host::AddExcludedName(board.excluded, "user 7");
  host::AddExcludedName(board.excluded, "User 299");
  // Two tables rank uploads with different sizes, which shows that each keeps its own rows, and
  // the table of 0 rows must come out empty without disturbing its neighbours.
  const std::vector<TableRequest> tables = {
      {host::RankMode::kMessages, 5},  {host::RankMode::kUploads, 20},
      {host::RankMode::kCalls, 65535}, {host::RankMode::kDownloads, 0},
      {host::RankMode::kUploads, 3},
  };
  // Indexed by the value of the mode. Excluded users have their keys here too, so that a record
  // number is also the index of its key; `skipped` keeps them out of the expected rows.
  std::vector<double> keys[4];  // by mode
  std::vector<bool> skipped(users.size(), false);
  skipped[7] = skipped[299] = true;
  // Sums of small whole numbers are exact in a double, so they can be compared with == whatever
  // the order of adding.
  double calls = 0, messages = 0;
  for (const board::BoardUser& user : users) {
    keys[static_cast<int>(host::RankMode::kUploads)].push_back(user.upload_bytes);
    keys[static_cast<int>(host::RankMode::kDownloads)].push_back(user.download_bytes);
    keys[static_cast<int>(host::RankMode::kCalls)].push_back(user.calls);
    keys[static_cast<int>(host::RankMode::kMessages)].push_back(user.messages);
    calls += user.calls;
    messages += user.messages;
  }
  for (int threads : {1, 4}) {
    // 300 records make 43 blocks of 7, but only 3 of 128, where the fourth thread is not started.
    for (std::size_t block : {7u, 128u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, blocks of " + std::to_string(block));
      ScanResult result = board.Read(tables, threads, block);
      ASSERT_EQ(result.stop.number, 0);
      // The totals count the excluded users too.
      EXPECT_EQ(result.totals.Calls, calls);
      EXPECT_EQ(result.totals.Messages, messages);
      ASSERT_EQ(result.rows.size(), tables.size());
      for (std::size_t t = 0; t < tables.size(); ++t) {
        std::vector<std::int32_t> records;
        for (const ranking::RankEntry& row : result.rows[t]) {
          records.push_back(row.RecordNumber);
          EXPECT_EQ(row.Key, keys[static_cast<int>(tables[t].mode)][row.RecordNumber]);
        }
        EXPECT_EQ(records, Sorted(keys[static_cast<int>(tables[t].mode)], tables[t].rows, skipped))
            << "table " << t;
      }
    }
  }
}

// A record takes 1000 bytes. Only 129 records need a second block of 128, so only that case can
// start a second thread; the shorter files take the caller's path at both settings.
TEST(ReadPass, TheFileEndsWhereItsSizeSays) {
  const TableRequest every[] = {{host::RankMode::kUploads, 65535}};
  const struct {
    const char* name;
    std::size_t bytes;
    std::size_t rows;
    int stop;
  } cases[] = {
      {"empty", 0, 0, 0},
      {"one record", 1000, 1, 0},
      {"a partial record alone", 999, 0, 100},
      {"two and a half records", 2500, 2, 100},
      {"a block and one record", 129 * 1000, 129, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    std::vector<unsigned char> bytes = board::EncodeUsers(Users(130, [](int i) { return i; }));
    // Every case cuts the 130 encoded users down, so the bytes left are real records and, at 2500,
    // the first half of one.
    bytes.resize(c.bytes);
    board.Write(bytes);
    for (int threads : {1, 2}) {
      ScanResult result = board.Read(every, threads, 128);
      EXPECT_EQ(result.stop.number, c.stop);
      if (c.stop != 0) {
        EXPECT_EQ(result.stop.cause, StopCause::kUserFile);
        EXPECT_EQ(result.stop.operation, platform::Operation::kRead);
      } else {
        // After a stop the rows are not filled in, so their number is checked only for a pass that
        // went through.
        EXPECT_EQ(result.rows[0].size(), c.rows);
      }
    }
  }
}

// users.dat made in memory that another node changes while the pass reads
// it. With one thread and blocks of 3, read k (from 1) is of records
// 3(k-1) to 3k-1.
struct ChangeCase {
  const char* name;
  host::UserFileChange change;
  // A change tied to a later read is tried with one thread only: with several, which records the
  // third read is of depends on which thread comes first.
  std::vector<int> threads;
  int number;            // the stop, 0 for none
  std::int64_t record;   // where it stops
  std::int64_t records;  // read through, when it does not
};

// `at_read` counts reads from 1, and the change is in force for that read. The record count is
// taken before read 1, so a change there makes the count out of date.
host::UserFileChange ShrinkTo(int at_read, std::int64_t bytes) {
  return {host::UserFileChange::Kind::kShrinkTo, at_read, bytes, {}, 0};
}
host::UserFileChange Grow(int at_read, const std::vector<board::BoardUser>& users) {
  return {host::UserFileChange::Kind::kGrow, at_read, 0, board::EncodeUsers(users), 0};
}
host::UserFileChange FailFrom(int at_read, int error_number) {
  return {host::UserFileChange::Kind::kFailFrom, at_read, 0, {}, error_number};
}

TEST(ReadPass, AFileThatChangesWhileItIsReadIsReadAsItStandsAtEachRead) {
  // The 40 keys are all different, since 17 and 43 share no factor, and none is above 42000.
  const std::vector<board::BoardUser> users =
      Users(40, [](int i) { return 1000.0 * ((i * 17) % 43); });
  // These outrank every user already there, so the added records must come first in the table, not
  // merely be counted.
  std::vector<board::BoardUser> added;
  for (int i = 40; i < 45; ++i) added.push_back(User(i, 1e9 + i));
  const std::vector<int> any = {1, 4};
  const std::vector<int> one = {1};
  // Read 3 is of records 6 to 8. Cut to 4500 bytes, it finds nothing and stops at 6; cut to 7999,
  // it has record 6 whole and stops at 7; cut to 20500, the pass goes on through record 19 and
  // stops at 20. The 40 records take 14 reads, so growth set for read 15 never happens and 40 are
  // read.
  const ChangeCase cases[] = {
      // Cut before the first read: the records counted at the start are not
      // all there, whichever thread reads first.
      {"cut by a byte at the first read", ShrinkTo(1, 39999), any, 100, 39, 0},
      {"cut by a record at the first read", ShrinkTo(1, 39000), any, 100, 39, 0},
      {"cut to nothing at the first read", ShrinkTo(1, 0), any, 100, 0, 0},
      // Cut later: what was read before stays read.
      {"cut behind the reads", ShrinkTo(3, 4500), one, 100, 6, 0},
      {"cut ahead of the reads", ShrinkTo(3, 20500), one, 100, 20, 0},
      {"cut inside the read", ShrinkTo(3, 7999), one, 100, 7, 0},
      // Records added are read on, once the count is reached.
      {"grown at the first read", Grow(1, added), any, 0, -1, 45},
      {"grown at a later read", Grow(9, added), one, 0, -1, 45},
      {"grown after the last read", Grow(15, added), one, 0, -1, 40},
      // A read that fails stops the pass at its first record.
      {"failing from the first read", FailFrom(1, 162), any, 162, 0, 0},
      {"failing from a later read", FailFrom(4, 154), one, 154, 9, 0},
  };
  const TableRequest tables[] = {{host::RankMode::kUploads, 65535}, {host::RankMode::kCalls, 10}};
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // What the pass must rank when it goes through: the file as it ends.
    std::vector<board::BoardUser> ending = users;
    // Only the cases that read the added users through have more than 40 records.
    if (c.records > 40) ending.insert(ending.end(), added.begin(), added.end());
    Board whole;
    whole.Write(board::EncodeUsers(ending));
    // The measure is a file on disk that already has its final content and does not change during
    // the pass.
    const ScanResult want = whole.Read(tables, 1, 3);
    ASSERT_EQ(want.stop.number, 0);
    for (int threads : c.threads) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      // Made anew for each number of threads, so that every pass starts from the 40 users with the
      // change still ahead. It is declared before `file`, which points to it, and so outlives it.
      host::ScriptedUserFile scripted;
      scripted.bytes = board::EncodeUsers(users);
      scripted.changes = {c.change};
      host::UserFile file;
      file.scripted = &scripted;
      host::ExcludedUsers excluded;
      ScanResult got = ReadPass(file, excluded, tables, ScanPlan{threads, 3});
      EXPECT_EQ(got.stop.number, c.number);
      if (c.number != 0) {
        EXPECT_EQ(got.stop.cause, StopCause::kUserFile);
        EXPECT_EQ(got.stop.operation, platform::Operation::kRead);
        EXPECT_EQ(got.stop.record, c.record);
      } else {
        EXPECT_EQ(got.records, c.records);
        ExpectSameResult(got, want);
      }
    }
  }
}

// The period lists take every user as the pass found them, record by
// record: the same at every setting, records added meanwhile included,
// excluded users marked.
TEST(ReadPass, CapturesEveryUserInRecordOrderAtEverySetting) {
  std::vector<board::BoardUser> users = Users(40, [](int i) { return 1000.0 * ((i * 7) % 11); });
  users[3].name = "  Sam ";
  users[5].name = "SAM";
  std::vector<board::BoardUser> added;
  for (int i = 40; i < 47; ++i) added.push_back(User(i, 1e6 + i));
  std::vector<board::BoardUser> ending = users;
  ending.insert(ending.end(), added.begin(), added.end());
  const TableRequest tables[] = {{host::RankMode::kUploads, 5}};
  struct Setting {
    int threads;
    std::size_t block;
  };
  for (Setting setting :
       {Setting{1, 1}, Setting{1, 128}, Setting{4, 1}, Setting{4, 3}, Setting{15, 7}}) {
    for (bool grows : {false, true}) {
      SCOPED_TRACE(std::to_string(setting.threads) + " threads, blocks of " +
                   std::to_string(setting.block) + (grows ? ", grown" : ""));
      host::ScriptedUserFile scripted;
      scripted.bytes = board::EncodeUsers(users);
      if (grows) scripted.changes = {Grow(1, added)};
      host::UserFile file;
      file.scripted = &scripted;
      host::ExcludedUsers excluded;
      host::AddExcludedName(excluded, "user 7");
      host::AddExcludedName(excluded, "User 44");
      ScanResult got = ReadPass(file, excluded, tables, ScanPlan{setting.threads, setting.block},
                                PassExtras{false, true});
      ASSERT_EQ(got.stop.number, 0);
      const std::vector<board::BoardUser>& want = grows ? ending : users;
      const CapturedUsers& captured = got.captured;
      ASSERT_EQ(captured.name_hash.size(), want.size());
      ASSERT_EQ(captured.excluded.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(captured.name_hash[i], host::NameHash(want[i].name));
        EXPECT_TRUE(SameBits(captured.upload_bytes[i], want[i].upload_bytes));
        EXPECT_TRUE(SameBits(captured.download_bytes[i], want[i].download_bytes));
        EXPECT_EQ(captured.calls[i], want[i].calls);
        EXPECT_EQ(captured.messages[i], want[i].messages);
        EXPECT_EQ(captured.excluded[i], i == 7 || i == 44 ? 1 : 0);
      }
      EXPECT_EQ(captured.name_hash[3], captured.name_hash[5]);
    }
  }
}

#ifndef _WIN32
TEST(ReadPass, ADeviceThatNeverEndsHoldsNoRecord) {
  // Its size is 0: nothing is read, so nothing is read until memory runs out.
  host::UserFile file;
  ASSERT_TRUE(host::OpenUserFile(platform::SystemFileSystem(), "/dev/zero", file).ok());
  host::ExcludedUsers excluded;
  const TableRequest top10[] = {{host::RankMode::kUploads, 10}};
  for (int threads : {1, 4}) {
    ScanResult result = ReadPass(file, excluded, top10, ScanPlan{threads, 128});
    EXPECT_EQ(result.stop.number, 0);
    EXPECT_TRUE(result.rows[0].empty());
    EXPECT_EQ(result.totals.Calls, 0.0);
  }
  host::CloseUserFile(file);
}
#endif

}  // namespace
}  // namespace scan
