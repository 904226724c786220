// The threaded scan against the single-thread read pass, on boards whose
// ties, NaN keys, infinities and overflows fall on the edges of small
// blocks: the same exit code, stop message, console and bulletin bytes.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

// Builds boards in memory, writes each one once as users.dat, then runs the program on it 16
// times: one run with a single thread sets the reference, and 15 runs with more threads and small
// blocks must match it. Cases() supplies the boards with their arguments, and RunWith() turns a
// case into a run and collects what it left behind. The runs of a case share one bulletin path, so
// the file is reset before each.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
// A quiet NaN: adding it to a total raises nothing, so a case with one stops only where keys are
// compared.
const double kNan = std::nan("");

// Only the stop text is written down here, empty where the run goes through. Exit code, console
// and bulletin have no expected value of their own and are only compared with the single-thread
// run.
struct ScanCase {
  const char* name;
  std::vector<board::BoardUser> users;
  std::vector<std::string> arguments;  // before the bulletin's name
  std::string expected_output;         // of the single-thread pass: the stop, if any
  std::size_t partial_bytes = 0;       // a partial record after the users
};

// Names are unique while towns repeat after seven: User(8) is "User 8" of "Town 1" with the counts
// 8 and 16.
board::BoardUser User(int n, double uploaded, double downloaded = 0.0) {
  return {
      "User " + std::to_string(n), "Town " + std::to_string(n % 7), n, 2 * n, uploaded, downloaded};
}

// `count` users with keys from `key(i)`.
template <typename Key>
std::vector<board::BoardUser> Users(int count, Key key) {
  std::vector<board::BoardUser> users;
  // Downloads fall as i grows, from 29000 to 1000 for 29 users, so they are distinct and run
  // against rising upload keys.
  for (int i = 0; i < count; ++i) users.push_back(User(i, key(i), 1000.0 * (count - i)));
  return users;
}

// Sets both byte counts, so leaving out `downloaded` clears the old value: With(rising, 13, kNan)
// also turns record 13's downloads from 16000 to 0. It works on a copy, which lets calls nest and
// keeps the shared boards unchanged. `at` is not checked and must be an index within `users`.
std::vector<board::BoardUser> With(std::vector<board::BoardUser> users, int at, double uploaded,
                                   double downloaded = 0.0) {
  users[static_cast<std::size_t>(at)].upload_bytes = uploaded;
  users[static_cast<std::size_t>(at)].download_bytes = downloaded;
  return users;
}

// Calls and messages that tie often, and a negative count among them.
std::vector<board::BoardUser> TiedCounts(std::vector<board::BoardUser> users) {
  for (std::size_t i = 0; i < users.size(); ++i) {
    users[i].calls = static_cast<std::int32_t>((i * 5) % 3);
    // The cast comes before the subtraction: i = 4 gives 28 % 4 = 0, then -1. Subtracting in
    // std::size_t would wrap around first.
    users[i].messages = static_cast<std::int32_t>((i * 7) % 4) - 1;
  }
  return users;
}

// The expected stop is the one met first in record order; within one record the totals are added
// before the keys are compared. Hence record 5 with a NaN upload and a download that overflows the
// total expects the overflow.
std::vector<ScanCase> Cases() {
  // Few distinct keys, so that equal keys meet across every block edge;
  // signed zeros are equal keys as well.
  auto ties = Users(41, [](int i) { return static_cast<double>((i * 7) % 4) * 1e15; });
  auto zeros = Users(23, [](int i) { return i % 3 == 0 ? -0.0 : (i % 3 == 1 ? 0.0 : -1.0); });
  // Infinities of one sign only, so the total becomes infinite without ever meeting infinity minus
  // infinity.
  auto infinite = Users(19, [](int i) { return i % 4 == 0 ? kInf : i; });
  auto negative = Users(19, [](int i) { return i % 4 == 1 ? -kInf : -i; });
  // Byte counts past 2^53: every addition of the totals rounds.
  auto huge = Users(37, [](int i) { return 9007199254740993.0 * (i + 1) + 1.0 / (i + 1); });
  auto rising = Users(29, [](int i) { return 1000.0 * i; });
  // Needs two users that are not excluded: a NaN in record 0 passes until the next such user is
  // compared with it, and a NaN user left alone never stops the run.
  const std::string nan_stop = "Runtime error 207 at 0005:000A.\n";
  const std::string add_invalid = "Runtime error 207 at 0001:0009.\n";
  // With kMax in records 9 and 10 the total overflows at 10, ahead of the NaN in record 12. In
  // blocks of 5 counted from record 0, those two records lie on either side of an edge.
  const std::string overflow = "Runtime error 205 at 0001:0009.\n";
  return {
      {"ties", ties, {"1", "10", "U"}, ""},
      {"ties every user", ties, {"1", "-1", "U"}, ""},
      {"ties downloads", ties, {"1", "-1", "D"}, ""},
      {"ties calls", TiedCounts(ties), {"1", "-1", "C"}, ""},
      {"ties messages", TiedCounts(ties), {"1", "7", "m"}, ""},
      {"excluded callers", rising, {"--exclude", "user 28", "1", "-1", "c"}, ""},
      {"excluded posters", TiedCounts(rising), {"--exclude", "user 27", "1", "-1", "M"}, ""},
      {"signed zeros", zeros, {"1", "-1", "U"}, ""},
      {"infinities", infinite, {"1", "-1", "U"}, ""},
      {"negative infinities", negative, {"1", "-1", "U"}, ""},
      {"rounding totals", huge, {"1", "7", "D"}, ""},
      {"no rows", rising, {"1", "0", "U"}, ""},
      {"excluded", rising, {"--exclude", "user 28", "--exclude=USER 3  ", "1", "-1", "U"}, ""},
      {"NaN in a later record", With(rising, 13, kNan), {"1", "10", "U"}, nan_stop},
      {"NaN key with no table", With(rising, 13, kNan), {"1", "0", "U"}, nan_stop},
      {"NaN only in the other count", With(rising, 13, 5.0, kNan), {"1", "10", "U"}, ""},
      {"NaN first, stops at the second", With(rising, 0, kNan), {"1", "10", "U"}, nan_stop},
      {"NaN first, the second excluded",
       With(rising, 0, kNan),
       {"--exclude", "User 1", "1", "10", "U"},
       nan_stop},
      {"NaN after an overflow",
       With(With(With(rising, 9, kMax), 10, kMax), 12, kNan),
       {"1", "10", "U"},
       overflow},
      {"overflow after a NaN",
       With(With(With(rising, 9, kNan), 10, kMax), 11, kMax),
       {"1", "10", "U"},
       nan_stop},
      {"overflow in the NaN's own record",
       With(With(rising, 4, 4000, kMax), 5, kNan, kMax),
       {"1", "10", "U"},
       overflow},
      {"infinity minus infinity",
       With(With(rising, 6, 1, kInf), 17, 1, -kInf),
       {"1", "10", "U"},
       add_invalid},
      {"a single NaN user", {User(0, kNan)}, {"1", "10", "U"}, ""},
      {"a NaN user alone in the table",
       With(Users(9, [](int) { return 1.0; }), 4, kNan),
       {"--exclude", "User 0", "--exclude", "User 1", "--exclude", "User 2", "--exclude", "User 3",
        "--exclude", "User 5", "--exclude", "User 6", "--exclude", "User 7", "--exclude", "User 8",
        "1", "10", "U"},
       ""},
      {"partial last record", rising, {"1", "10", "U"}, "Runtime error 100 at 0003:0002.\n", 321},
      {"NaN before a partial record", With(rising, 27, kNan), {"1", "10", "U"}, nan_stop, 999},
  };
}

class ScanEquivalenceTest : public BoardTest {
 protected:
  struct Result {
    Outcome outcome;
    std::string bulletin;
  };

  Result RunWith(const ScanCase& scan, const std::string& threads, const std::string& block) {
    // A run that stops must leave this text, and without the reset it could leave the previous
    // run's bulletin and still compare equal.
    WriteFile(Bulletin(), "earlier bulletin\r\n");
    std::vector<std::string> arguments = scan.arguments;
    arguments.push_back(Bulletin());
    Invocation invocation = Run(arguments);
    invocation.environment["MOLTNRAY_THREADS"] = threads;
    invocation.environment["MOLTNRAY_BLOCK_RECORDS"] = block;
    // Braces evaluate their members from left to right, so the bulletin is read after the process
    // has ended.
    Result result{RunProcess(invocation), ReadFile(Bulletin())};
    return result;
  }
};

TEST_F(ScanEquivalenceTest, ThreadsAndBlocksGiveTheSingleThreadResults) {
  for (const ScanCase& scan : Cases()) {
    SCOPED_TRACE(scan.name);
    std::vector<unsigned char> bytes = board::EncodeUsers(scan.users);
    // Appends filler bytes after the last whole record; with partial_bytes at 0 the size stays as
    // it is.
    bytes.resize(bytes.size() + scan.partial_bytes, 0x5a);
    WriteUsersBytes(bytes);
    Result single = RunWith(scan, "1", "");
    EXPECT_EQ(single.outcome.output, scan.expected_output);
    for (const char* threads : {"2", "3", "8"}) {
      // A block of 1 makes every record an edge, while 16 splits 29 users into 16 and 13.
      for (const char* block : {"1", "2", "3", "5", "16"}) {
        Result threaded = RunWith(scan, threads, block);
        SCOPED_TRACE(std::string(threads) + " threads, blocks of " + block);
        EXPECT_EQ(threaded.outcome.exit_code, single.outcome.exit_code);
        EXPECT_EQ(threaded.outcome.output, single.outcome.output);
        EXPECT_EQ(threaded.outcome.console, single.outcome.console);
        EXPECT_EQ(threaded.bulletin, single.bulletin);
      }
    }
  }
}

}  // namespace
