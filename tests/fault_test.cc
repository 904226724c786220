// Faults from outside: files that change under the run, exhausted memory,
// and host texts at and past their limits.
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "board_fixture.h"

namespace {

using FaultTest = BoardTest;

TEST_F(FaultTest, UserFileThatShrinksBeforeTheRowsAreReadStopsWith100) {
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

TEST_F(FaultTest, RankingMemoryDoesNotGrowWithTheUsers) {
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

TEST_F(FaultTest, MemoryExhaustedOutsideTheRankingStopsWith203) {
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

TEST_F(FaultTest, EveryLengthByteOfNamesAndLocationsIsTakenAsItIs) {
  // Record n has length byte n in both fields; the bytes after them are
  // letters, so a long name runs on over the location's field. The rows
  // show at most 14 and 19 of them.
  std::vector<unsigned char> bytes;
  for (int n = 0; n < 256; ++n) {
    board::BoardUser user{"", "", 0, 0, 256.0 - n, 0};
    std::vector<unsigned char> record = board::EncodeUserRecord(user);
    for (std::size_t at = 1; at < 215; ++at) record[at] = static_cast<unsigned char>('A' + at % 26);
    record[0] = static_cast<unsigned char>(n);
    record[31] = static_cast<unsigned char>(n);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  WriteUsersBytes(bytes);
  ASSERT_EQ(RunProcess(Run({"1", "-1", "U", Bulletin()})).exit_code, 0);
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "rows/every_length_byte.txt"));
}

TEST_F(FaultTest, EveryLengthOfTheConfigurationsDirectory) {
  WriteBoard(SmallBoard());
  // Directory texts that name the board (padded with slashes, up to the
  // 255 characters a length byte holds) and shorter ones that name a
  // missing directory.
  for (std::size_t n = 0; n < 256; ++n) {
    std::string directory = n < dir.path.size() ? dir.path.substr(0, n)
                                                : dir.path + std::string(n - dir.path.size(), '/');
    board::WriteFileBytes(dir / "config.1", board::EncodeConfig(directory));
    Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
    bool reachable = n >= dir.path.size();
    if (reachable) {
      EXPECT_EQ(outcome.exit_code, 0) << n;
      EXPECT_EQ(outcome.console, CreatedText(Bulletin())) << n;
    } else {
      EXPECT_EQ(outcome.exit_code, 1) << n;
      EXPECT_EQ(outcome.console, NoUserFileText()) << n;
    }
  }
}

TEST_F(FaultTest, ArgumentsAndSystemOf300CharactersAreUsedWhole) {
  WriteBoard(SmallBoard());

  // SYSTEM padded with slashes to 300 characters still names the board.
  Invocation long_system = Run({"1", "10", "U", Bulletin()});
  long_system.environment["SYSTEM"] = dir.path + std::string(300 - dir.path.size(), '/');
  Outcome found = RunProcess(long_system);
  EXPECT_EQ(found.exit_code, 0) << found.output;
  EXPECT_EQ(ReadFile(Bulletin()), Golden("small_uploads.txt"));

  // Names longer than a file system allows are not cut to ones that exist.
  std::string node(300, 'n');
  std::string cut_config = (dir.path + "/config." + node).substr(0, 255);
  board::WriteFileBytes(cut_config, board::EncodeConfig(dir.path));
  Outcome long_node = RunProcess(Run({node, "10", "U", Bulletin()}));
  EXPECT_EQ(long_node.exit_code, 3);
  EXPECT_EQ(long_node.output, "Runtime error 003 at 0002:0001.\n");

  std::string long_name = dir.path + "/" + std::string(300 - dir.path.size() - 1, 'b');
  std::string cut_name = long_name.substr(0, 255);
  WriteFile(cut_name, "another file");
  Outcome long_bulletin = RunProcess(Run({"1", "10", "U", long_name}));
  EXPECT_EQ(long_bulletin.exit_code, 3);
  EXPECT_EQ(long_bulletin.output, "Runtime error 003 at 0004:0001.\n");
  EXPECT_EQ(ReadFile(cut_name), "another file");
}

TEST_F(FaultTest, ControlAndNulBytesInNamesAreCopiedAsTheyAre) {
  std::string name("\0\x01\x07\x1b[2J\r\n@X", 11);
  std::string location("\t\x7f\xff\0", 4);
  WriteBoard({{name, location, 1, 1, 5, 6}});
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "rows/control_and_nul_bytes.txt"));
}

}  // namespace
