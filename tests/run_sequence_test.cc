// Whole runs of the built program on fixture boards: the console, the exit
// code and the bulletin byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>

#include "board_fixture.h"

namespace {

// The table rows of a bulletin without colour codes, "  |  1. Name ..." each.
std::vector<std::string> Rows(const std::string& bulletin) {
  std::vector<std::string> rows;
  // The number takes two characters or more, so 100 matches as well as " 1". The name is a field
  // of exactly 14 characters, followed by two spaces.
  std::regex row("@X03  \\|@X07 ([ 0-9]{2,})@X05\\. @X07(.{14})  ");
  for (auto it = std::sregex_iterator(bulletin.begin(), bulletin.end(), row);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[2];
    // Cuts the padding: "First" and nine spaces give "First". For a blank name the search finds
    // nothing, npos + 1 is 0, and the result is empty.
    rows.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return rows;
}

using RunSequenceTest = BoardTest;

// Small letters mean the same as capitals, and x, which is no letter of the other lists, gives the
// downloads. Each case writes the same file, so a later run also has to replace the earlier
// bulletin entirely.
TEST_F(RunSequenceTest, WritesTheGoldenBulletinInEachMode) {
  WriteBoard(SmallBoard());
  const struct {
    const char* mode;
    const char* golden;
  } cases[] = {{"U", "small_uploads.txt"},   {"u", "small_uploads.txt"},
               {"D", "small_downloads.txt"}, {"x", "small_downloads.txt"},
               {"C", "small_callers.txt"},   {"c", "small_callers.txt"},
               {"M", "small_posters.txt"},   {"m", "small_posters.txt"}};
  for (const auto& c : cases) {
    Outcome outcome = RunProcess(Run({"1", "10", c.mode, Bulletin()}));
    EXPECT_EQ(outcome.exit_code, 0) << c.mode;
    EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
    // The messages go to standard error, so standard output stays empty on success.
    EXPECT_EQ(outcome.output, "");
    EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), c.golden)) << c.mode;
  }
}

TEST_F(RunSequenceTest, TableSizeFormsSelectTheRows) {
  WriteBoard(SmallBoard());
  // The board has six users, so that is the most rows a size can give, while the header shows the
  // size itself. "$A" is hexadecimal 10. Sizes keep their low 16 bits: -1 becomes 65535, and 65538
  // becomes 65538 - 65536 = 2. Text that is not a number to its end counts as 0, so "12x" gives no
  // rows, not twelve.
  const struct {
    const char* size;
    std::size_t rows;
    const char* header;
  } cases[] = {
      {"+5", 5, "TOP  5 "},    {"$A", 6, "TOP 10 "},         {"$a", 6, "TOP 10 "},
      {"-1", 6, "TOP 65535 "}, {"0", 0, "TOP  0 "},          {"abc", 0, "TOP  0 "},
      {"12x", 0, "TOP  0 "},   {"4294967296", 0, "TOP  0 "}, {"65538", 2, "TOP  2 "},
      {"", 0, "TOP  0 "},
  };
  for (const auto& c : cases) {
    Outcome outcome = RunProcess(Run({"1", c.size, "U", Bulletin()}));
    ASSERT_EQ(outcome.exit_code, 0) << c.size;
    std::string bulletin = ReadFile(Bulletin());
    EXPECT_EQ(Rows(bulletin).size(), c.rows) << c.size;
    EXPECT_NE(bulletin.find(c.header), std::string::npos) << c.size;
  }
}

// The title line keeps its width at any COUNT, in every mode: the
// underscores before " __ _" give way, from their right end, to the digits
// beyond the title's two.
TEST_F(RunSequenceTest, TheTitleKeepsItsWidthAtAnyCount) {
  WriteBoard(SmallBoard());
  // Underscores and digits add up to 14 in each title: 12 + 2 for 99, 11 + 3 for 100, 10 + 4 for
  // 1000 and 9 + 5 for 65535.
  const struct {
    const char* count;
    const char* title;  // line 2 from "TOP", colour codes left out
  } cases[] = {
      {"5", "____________ __ _\xB7The TOP  5 Be"},   {"99", "____________ __ _\xB7The TOP 99 Be"},
      {"100", "___________ __ _\xB7The TOP 100 Be"}, {"1000", "__________ __ _\xB7The TOP 1000 Be"},
      {"-1", "_________ __ _\xB7The TOP 65535 Be"},
  };
  auto plain = [](std::string line) {
    // A colour code is "@X" and two more characters, hence four erased at a time. Codes take up
    // bytes but no width on the screen.
    for (std::size_t at; (at = line.find("@X")) != std::string::npos;) line.erase(at, 4);
    return line;
  };
  for (const char* mode : {"U", "D", "C", "M"}) {
    ASSERT_EQ(RunProcess(Run({"1", "10", mode, Bulletin()})).exit_code, 0);
    // The measure for this mode, read now because the runs below write over the same file.
    const std::string ten = ReadFile(Bulletin());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(mode) + " " + c.count);
      ASSERT_EQ(RunProcess(Run({"1", c.count, mode, Bulletin()})).exit_code, 0);
      const std::string bulletin = ReadFile(Bulletin());
      std::size_t at = 0;
      std::size_t at_ten = 0;
      // Walks the first five lines of both bulletins in step and compares their widths, so a
      // longer number must not shift the lines around the title either.
      for (int line = 1; line <= 5; ++line) {
        std::size_t end = bulletin.find("\r\n", at);
        std::size_t end_ten = ten.find("\r\n", at_ten);
        std::string shown = plain(bulletin.substr(at, end - at));
        EXPECT_EQ(shown.size(), plain(ten.substr(at_ten, end_ten - at_ten)).size()) << line;
        if (line == 2) {
          EXPECT_NE(shown.find(c.title), std::string::npos) << shown;
        }
        // Past the two bytes of the line end.
        at = end + 2;
        at_ten = end_ten + 2;
      }
    }
  }
}

TEST_F(RunSequenceTest, TiesPutTheLaterRecordFirst) {
  // The fifth value of each record is the one this list sorts by: two users have 20 and three have
  // 10.
  WriteBoard({{"First", "", 0, 0, 10, 0},
              {"Second", "", 0, 0, 20, 0},
              {"Third", "", 0, 0, 10, 0},
              {"Fourth", "", 0, 0, 20, 0},
              {"Fifth", "", 0, 0, 10, 0}});
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  // Among the 20s the fourth record comes before the second, and among the 10s the order is fifth,
  // third, first.
  EXPECT_EQ(Rows(ReadFile(Bulletin())),
            (std::vector<std::string>{"Fourth", "Second", "Fifth", "Third", "First"}));
}

TEST_F(RunSequenceTest, AnEmptyUserFileGivesHeaderAndZeroTotals) {
  // A user file of no bytes is a board without users, not an error.
  WriteUsersBytes({});
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  ASSERT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "empty.txt"));
}

TEST_F(RunSequenceTest, WrongArgumentCountShowsTheSyntaxAndExits64) {
  WriteBoard(SmallBoard());
  // A right command line has the node and then three words for each list, so 0, 1, 3 and 5 words
  // are all wrong. The last has a complete first list before the extra word, and even that list
  // must not be written.
  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {}, {"1"}, {"1", "10", "U"}, {"1", "10", "U", Bulletin(), "extra"}}) {
    Outcome outcome = RunProcess(Run(arguments));
    EXPECT_EQ(outcome.exit_code, 64) << arguments.size();
    EXPECT_EQ(outcome.console, BannerText() + SyntaxText());
    EXPECT_EQ(outcome.output, "");
  }
  EXPECT_FALSE(FileExists(Bulletin()));
}

TEST_F(RunSequenceTest, FindsUpperCaseDosNamesAndRelativeDrivePaths) {
  // A board copied from a DOS disk: everything in capitals, the directory
  // stored as C:\BBS\DATA, reached through a link named C: in the working
  // directory.
  ASSERT_EQ(::mkdir((dir / "disk").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir / "disk/BBS").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir / "disk/BBS/DATA").c_str(), 0777), 0);
  // The link stands in for the drive: C:\BBS becomes disk/BBS when the run's working directory is
  // the board's.
  ASSERT_EQ(::symlink((dir / "disk").c_str(), (dir / "C:").c_str()), 0);
  board::WriteFileBytes(dir / "disk/BBS/CONFIG.1", board::EncodeConfig("C:\\BBS\\DATA"));
  board::WriteFileBytes(dir / "disk/BBS/DATA/USERS.DAT", board::EncodeUsers(SmallBoard()));
  WriteFile(dir / "disk/BBS/BULL.TXT", "old");

  // Filled in by hand instead of with Run, so the SYSTEM variable alone tells the program where
  // the board is.
  Invocation invocation;
  // Small letters and forward slashes on purpose: c: has to find the link C:, bbs the directory
  // BBS, and bull.txt the old BULL.TXT.
  invocation.arguments = {"1", "10", "U", "c:/bbs/bull.txt"};
  invocation.environment["SYSTEM"] = "C:\\BBS";
  invocation.working_directory = dir.path;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  // The console repeats the name as it was typed, not the one found on the disk.
  EXPECT_EQ(outcome.console, CreatedText("c:/bbs/bull.txt"));
  // The existing bulletin whose name differs only in case is the one replaced.
  EXPECT_TRUE(MatchesGolden(ReadFile(dir / "disk/BBS/BULL.TXT"), "small_uploads.txt"));
  // The whole listing shows that no second bull.txt and no leftover file appeared beside the old
  // one.
  EXPECT_EQ(ListDirectory(dir / "disk/BBS"),
            (std::vector<std::string>{"BULL.TXT", "CONFIG.1", "DATA"}));
}

TEST_F(RunSequenceTest, ListsEveryUserOfALargerBoardInOrder) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 150; ++i) {
    // The key (i * 37) % 150 scatters the users over the file, so their order there is no help to
    // the sort: u0 has 0, u1 has 37, u5 has 35.
    users.push_back({"u" + std::to_string(i), "", i, i, static_cast<double>((i * 37) % 150), 0});
  }
  WriteBoard(users);
  ASSERT_EQ(RunProcess(Run({"1", "-1", "U", Bulletin()})).exit_code, 0);
  std::string bulletin = ReadFile(Bulletin());
  std::vector<std::string> rows = Rows(bulletin);
  ASSERT_EQ(rows.size(), 150u);
  // (i * 37) % 150 is a permutation: the row for key k is the user i with
  // i * 37 = k (mod 150); 37 * 73 = 1 (mod 150).
  for (int k = 149, row = 0; k >= 0; --k, ++row) {
    // The first row has key 149: 149 * 73 = 10877, which leaves 77, so it is u77, and 77 * 37 =
    // 2849 does leave 149. The last row, key 0, is u0.
    EXPECT_EQ(rows[static_cast<std::size_t>(row)], "u" + std::to_string((k * 73) % 150));
  }
  // Numbers are padded to two places only; from 100 on the column grows by one instead of cutting
  // a digit.
  EXPECT_NE(bulletin.find("@X03  |@X07 99@X05. "), std::string::npos);
  EXPECT_NE(bulletin.find("@X03  |@X07 100@X05. "), std::string::npos);
  // The users' calls are 0 to 149, and 149 * 150 / 2 = 11175, shown with a comma.
  EXPECT_NE(bulletin.find("Total Calls@X05: @X06[@X07         11,175@X06]"), std::string::npos);
}

TEST_F(RunSequenceTest, ABulletinOverTheWriteBufferHoldsEachLineOnce) {
  // 999 rows of about 100 bytes: the bulletin reaches the file in more than
  // one write.
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 999; ++i)
    users.push_back({"User " + std::to_string(i), "Town", 1, 1, i + 1.0, 0});
  WriteBoard(users);
  ASSERT_EQ(RunProcess(Run({"1", "-1", "U", Bulletin()})).exit_code, 0);
  std::string bulletin = ReadFile(Bulletin());
  // Keeps the test honest: were the rows ever to get shorter, a bulletin that small might fit in
  // one write, and the comparison below would no longer cover the seam between two.
  ASSERT_GT(bulletin.size(), 96u * 1024);
  EXPECT_TRUE(MatchesGolden(bulletin, "rows/over_the_write_buffer.txt"));
}

}  // namespace
