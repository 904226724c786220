// Address-space limits from too small for the program to start to enough
// for a whole run: every run ends with a documented code, never by a signal;
// the ranking's memory grows with the rows, not with the users.
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"

namespace {

using MemoryLimitTest = BoardTest;

constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";

TEST_F(MemoryLimitTest, EveryLimitEndsInADocumentedCode) {
#ifdef MOLTNRAY_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limits";
#endif
  // 66000 users and 65535 of them listed: the ranked list and the bulletin
  // (6.6 MB) both take memory, whatever the ranking keeps.
  WriteBoard({});
  ASSERT_EQ(::truncate((dir / "users.dat").c_str(), 66000LL * 1000), 0);
  Invocation invocation = Run({"1", "-1", "U", Bulletin()});
  ASSERT_EQ(RunProcess(invocation).exit_code, 0);
  const std::string complete = ReadFile(Bulletin());

  // Finely around the few megabytes the program needs to start, then on to
  // more than a whole run needs.
  std::vector<long> limits;
  for (long kb = 4096; kb < 8192; kb += 24) limits.push_back(kb << 10);
  for (long kb = 8192; kb <= 24576; kb += 1024) limits.push_back(kb << 10);
  bool wrote = false, stopped = false;
  for (long limit : limits) {
    SCOPED_TRACE("limit " + std::to_string(limit >> 10) + " KB");
    WriteFile(Bulletin(), kEarlier);
    invocation.address_space_limit = limit;
    Outcome outcome = RunProcess(invocation);
    if (outcome.exit_code == 127 && outcome.console.find(BannerText()) == std::string::npos) {
      continue;  // the loader could not map the program: it never started
    }
    ASSERT_TRUE(outcome.exit_code == 0 || outcome.exit_code == 203)
        << "exit " << outcome.exit_code << ", signal " << outcome.signal << "\n"
        << outcome.console << outcome.output;
    if (outcome.exit_code == 0) {
      wrote = true;
      EXPECT_TRUE(ReadFile(Bulletin()) == complete) << "an incomplete bulletin";
      EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
    } else {
      stopped = true;
      EXPECT_TRUE(outcome.output == "Runtime error 203 at 0001:000B.\n" ||
                  outcome.output == "Runtime error 203 at 0005:000B.\n")
          << outcome.output;
      EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
    }
    EXPECT_EQ(ListDirectory(dir.path),
              (std::vector<std::string>{"BULL.TXT", "config.1", "users.dat"}));
  }
  // The limits reach from runs that stop to runs that finish.
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(stopped);
}

// A list of every user holds as many rows as the board has users, not the
// 65535 it might: many such lists on a small board fit a limit that their
// most rows would not (300 lists of 65535 rows take 1.2 GB).
TEST_F(MemoryLimitTest, ListsOfEveryUserOnASmallBoardTakeTheBoardsMemory) {
#ifdef MOLTNRAY_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limits";
#endif
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 50; ++i) {
    users.push_back({"User " + std::to_string(i), "Town", i, 2 * i, 1000.0 * i, 7.0 * i});
  }
  WriteBoard(users);
  ASSERT_EQ(RunProcess(Run({"1", "-1", "U", Bulletin()})).exit_code, 0);
  const std::string alone = ReadFile(Bulletin());
  std::vector<std::string> arguments = {"--quiet", "1"};
  for (int i = 0; i < 300; ++i) {
    arguments.insert(arguments.end(), {"-1", "U", "B" + std::to_string(i) + ".TXT"});
  }
  Invocation invocation = Run(arguments);
  invocation.working_directory = dir.path;
  invocation.address_space_limit = 128L << 20;
  Outcome outcome = RunProcess(invocation);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  for (int i = 0; i < 300; i += 37) {
    EXPECT_TRUE(ReadFile(dir / ("B" + std::to_string(i) + ".TXT")) == alone) << i;
  }
}

TEST_F(MemoryLimitTest, RankingMemoryDoesNotGrowWithTheUsers) {
#ifdef MOLTNRAY_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
  // Two million empty records, as a sparse file: 32 MB if every user's
  // entry were kept, more than the limit allows; only the table's are.
  WriteBoard({});
  ASSERT_EQ(::truncate((dir / "users.dat").c_str(), 2000000000LL), 0);
  for (const char* count : {"10", "-1"}) {
    Invocation invocation = Run({"1", count, "U", Bulletin()});
    invocation.address_space_limit = 24L << 20;
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 0) << count << outcome.output;
    EXPECT_EQ(outcome.console, CreatedText(Bulletin())) << count;
  }
  EXPECT_NE(ReadFile(Bulletin()).find("@X03  |@X07 65535@X05. "), std::string::npos);
}

// The rows of a list of every user are read back on more threads than
// the scan could afford: their stacks stay mapped once they end, and must
// leave room for the rows under a limit that the list fits on fewer.
TEST_F(MemoryLimitTest, ReadingBackOnManyThreadsLeavesRoomForTheRows) {
#ifdef MOLTNRAY_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
  WriteBoard({});
  ASSERT_EQ(::truncate((dir / "users.dat").c_str(), 2000000000LL), 0);
  Invocation invocation = Run({"1", "-1", "U", Bulletin()});
  invocation.environment["MOLTNRAY_THREADS"] = "15";
  invocation.address_space_limit = 20L << 20;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_NE(ReadFile(Bulletin()).find("@X03  |@X07 65535@X05. "), std::string::npos);
}

TEST_F(MemoryLimitTest, MemoryExhaustedOutsideTheRankingStopsWith203) {
#ifdef MOLTNRAY_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
  // No user, so the ranking allocates nothing: whatever runs out of memory
  // is the rest of the run (its buffers, texts and names).
  WriteUsersBytes({});
  Invocation invocation = Run({"1", "-1", "U", Bulletin()});
  // The smallest limit, to the page, that the whole run needs: it depends on
  // the system's libraries. Below it only the run's own allocations fail;
  // they take more than the 32 KiB taken off.
  constexpr long kPage = 4096;
  long enough = 256L << 20, too_small = 0;
  invocation.address_space_limit = enough;
  ASSERT_EQ(RunProcess(invocation).exit_code, 0) << "the run needs more than 256 MiB";
  while (enough - too_small > kPage) {
    long middle = (too_small + enough) / 2 / kPage * kPage;
    invocation.address_space_limit = middle;
    (RunProcess(invocation).exit_code == 0 ? enough : too_small) = middle;
  }
  WriteFile(Bulletin(), "earlier");
  invocation.address_space_limit = enough - 32 * 1024;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 203) << "limit " << invocation.address_space_limit;
  EXPECT_EQ(outcome.output, "Runtime error 203 at 0001:000B.\n");
  EXPECT_EQ(ReadFile(Bulletin()), "earlier");
  EXPECT_EQ(ListDirectory(dir.path),
            (std::vector<std::string>{"BULL.TXT", "config.1", "users.dat"}));
}

}  // namespace
