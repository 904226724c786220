// users.dat that another node changes during a run, on real files: while
// the read pass runs (the file changes at the pass's first read, after its
// size was asked: a preload does it), on one thread and on several, with
// blocks of every size; and between the read pass and the rows' read-back.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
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

TEST_F(UserFileChangeTest, UserFileThatShrinksBeforeTheRowsAreReadStopsWith100) {
  // By uploads the rows are records 3, 0, 5, 1, 4, 2 (1000 bytes each).
  const struct {
    long size;
    const char* where;
  } cuts[] = {
      {1500, "the first row's record is wholly past the end"},
      {3500, "the first row's record is cut in its middle"},
      {5500, "the third row's record is cut in its middle"},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.where);
    WriteBoard(SmallBoard());
    std::string fifo = dir / "bulletin.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::string received = "not read";
    std::thread reader;
    Invocation invocation = Run({"1", "10", "U", fifo});
    // The read pass is over once the program waits for the bulletin's reader.
    invocation.while_running = [&](pid_t pid) {
      WaitUntilOpeningAFifo(pid);
      ASSERT_EQ(::truncate((dir / "users.dat").c_str(), cut.size), 0);
      reader = std::thread([&] { received = ReadFile(fifo); });
    };
    Outcome outcome = RunProcess(invocation);
    reader.join();
    EXPECT_EQ(outcome.exit_code, 100);
    EXPECT_EQ(outcome.output, "Runtime error 100 at 0003:0002.\n");
    EXPECT_EQ(outcome.console, BannerText());
    // Nothing of the unfinished bulletin reached the reader.
    EXPECT_EQ(received, "");
    ASSERT_EQ(::unlink(fifo.c_str()), 0);
  }
}

TEST_F(UserFileChangeTest, ARankedRecordRewrittenBeforeTheRowsAreReadShowsWhatItNowHolds) {
  // By uploads the rows are records 3, 0, 5, 1, 4, 2. Grace Hopper's record
  // (3, the first row) is given to another user with other numbers once the
  // pass is over: the row shows the new record where the old key put it, and
  // the totals are the pass's.
  WriteBoard(SmallBoard());
  std::string fifo = dir / "bulletin.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::vector<unsigned char> record =
      board::EncodeUserRecord({"Newcomer", "Elsewhere", 1, 2, 5.0, 6.0});
  std::string received;
  std::thread reader;
  Invocation invocation = Run({"1", "10", "U", fifo});
  invocation.while_running = [&](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    std::fstream users(dir / "users.dat", std::ios::binary | std::ios::in | std::ios::out);
    users.seekp(3 * 1000);
    users.write(reinterpret_cast<const char*>(record.data()),
                static_cast<std::streamsize>(record.size()));
    users.flush();
    ASSERT_TRUE(users.good());
    reader = std::thread([&] { received = ReadFile(fifo); });
  };
  Outcome outcome = RunProcess(invocation);
  reader.join();
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.console, CreatedText(fifo));
  EXPECT_TRUE(MatchesGolden(received, "rows/rewritten_record.txt"));
}

}  // namespace
