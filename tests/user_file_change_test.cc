// users.dat that another node changes while the read pass runs: the file
// changes at the pass's first read, after its size was asked (a preload
// does it), on one thread and on several, with blocks of every size.
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

class UserFileChangeTest : public BoardTest {
 protected:
  static std::vector<board::BoardUser> Users(int first, int count) {
    std::vector<board::BoardUser> users;
    for (int i = first; i < first + count; ++i) {
      users.push_back(
          {"User " + std::to_string(i), "Town", i, i % 3, 1000.0 * ((i * 17) % 43), 50.0 * i});
    }
    return users;
  }

  // A run whose users.dat is changed by the preload at its first read.
  Invocation Changing(std::vector<std::string> arguments, const std::string& threads,
                      const std::string& block) const {
    Invocation invocation = Run(std::move(arguments));
    invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
    invocation.environment["MOLTNRAY_CHANGE_FILE"] = dir / "users.dat";
    invocation.environment["MOLTNRAY_THREADS"] = threads;
    invocation.environment["MOLTNRAY_BLOCK_RECORDS"] = block;
    return invocation;
  }

  const std::vector<std::string> kThreads = {"1", "4"};
  const std::vector<std::string> kBlocks = {"3", "7", ""};
};

constexpr const char* kEarlier = "the earlier bulletin\r\n";

TEST_F(UserFileChangeTest, RecordsAddedDuringTheRunAreSummedRankedAndExcludedAsTheOthers) {
  // Five users register while the run reads 40; the sysop's own account,
  // excluded, has the most bytes of all.
  std::vector<board::BoardUser> added = Users(40, 5);
  added[2] = {"SYSOP", "Here", 999, 999, 9e12, 9e12};
  std::vector<board::BoardUser> all = Users(0, 40);
  all.insert(all.end(), added.begin(), added.end());
  const std::vector<std::string> arguments = {"--exclude", "Sysop", "1", "-1", "U", Bulletin()};

  // The same board whole from the start, read on one thread.
  WriteBoard(all);
  Invocation whole = Run(arguments);
  whole.environment["MOLTNRAY_THREADS"] = "1";
  ASSERT_EQ(RunProcess(whole).exit_code, 0);
  const std::string expected = ReadFile(Bulletin());
  ASSERT_NE(expected.find("User 44"), std::string::npos);
  ASSERT_EQ(expected.find("SYSOP"), std::string::npos);

  board::WriteFileBytes(dir / "added.dat", board::EncodeUsers(added));
  for (const std::string& threads : kThreads) {
    for (const std::string& block : kBlocks) {
      SCOPED_TRACE(threads + " threads, blocks of '" + block + "'");
      WriteBoard(Users(0, 40));
      WriteFile(Bulletin(), kEarlier);
      Invocation invocation = Changing(arguments, threads, block);
      invocation.environment["MOLTNRAY_CHANGE_APPEND"] = dir / "added.dat";
      Outcome outcome = RunProcess(invocation);
      EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
      EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
      EXPECT_TRUE(ReadFile(Bulletin()) == expected) << ReadFile(Bulletin());
    }
  }
}

TEST_F(UserFileChangeTest, AFileThatShrinksInsideItsLastBlockStopsWith100) {
  // 40 records; the last block ends with the file, whatever its size. Less
  // than one record missing is a short read all the same.
  for (long missing : {1L, 500L, 999L, 1000L, 1001L}) {
    for (const std::string& threads : kThreads) {
      for (const std::string& block : kBlocks) {
        SCOPED_TRACE(std::to_string(missing) + " bytes missing, " + threads +
                     " threads, blocks of '" + block + "'");
        WriteBoard(Users(0, 40));
        WriteFile(Bulletin(), kEarlier);
        Invocation invocation = Changing({"1", "10", "U", Bulletin()}, threads, block);
        invocation.environment["MOLTNRAY_CHANGE_SIZE"] = std::to_string(40 * 1000 - missing);
        // Blocks of 3 records: some twenty reads. A run that read on for ever
        // ends at the bound instead.
        invocation.environment["MOLTNRAY_MOST_READS"] = "1000";
        Outcome outcome = RunProcess(invocation);
        EXPECT_EQ(outcome.exit_code, 100);
        EXPECT_EQ(outcome.output, "Runtime error 100 at 0003:0002.\n");
        EXPECT_EQ(outcome.console, BannerText());
        EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
      }
    }
  }
}

}  // namespace
