// What the board holds, taken as it is: every length byte of a name, bytes
// of every kind, a key that is not a number, and host texts and arguments at
// and past their limits.
#include <cmath>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

using HostDataTest = BoardTest;

constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";

TEST_F(HostDataTest, EveryLengthByteOfNamesAndLocationsIsTakenAsItIs) {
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

TEST_F(HostDataTest, ControlAndNulBytesInNamesAreCopiedAsTheyAre) {
  std::string name("\0\x01\x07\x1b[2J\r\n@X", 11);
  std::string location("\t\x7f\xff\0", 4);
  WriteBoard({{name, location, 1, 1, 5, 6}});
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "rows/control_and_nul_bytes.txt"));
}

TEST_F(HostDataTest, ALoneNotANumberKeyIsShown) {
  WriteFile(Bulletin(), kEarlier);
  WriteBoard({{"A", "", 3, 4, std::nan(""), 6}});
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  ASSERT_EQ(outcome.exit_code, 0);
  std::string bulletin = ReadFile(Bulletin());
  EXPECT_NE(bulletin.find("             NAN               6 @X01|"), std::string::npos);
  EXPECT_NE(bulletin.find("Total Ul.Bytes@X05: @X06[@X07            NAN@X06]"), std::string::npos);
}

TEST_F(HostDataTest, EveryLengthOfTheConfigurationsDirectory) {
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

TEST_F(HostDataTest, ArgumentsAndSystemOf300CharactersAreUsedWhole) {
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

}  // namespace
