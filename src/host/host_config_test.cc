/*
 * Checks how the configuration's and the user file's names are built, then runs the whole lookup
 * on real files. The lookup tests share a fixture that points SYSTEM at a temporary directory,
 * where each test writes the configuration it needs before it calls LocateUserFile. Changing
 * SYSTEM within a test moves the next lookup elsewhere.
 */
#include "host/host_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board_writer.h"
#include "support/layout_bytes.h"
#include "support/temp_dir.h"

namespace host {
namespace {

// A view, not a copy: the vector must hold at least 10000 bytes and outlive it. A temporary passed
// in lives to the end of the full expression, which is long enough for the calls below.
ConfigBlock Block(const std::vector<unsigned char>& bytes) {
  return ConfigBlock(bytes.data(), kConfigBlockSize);
}

TEST(ConfigFileName, JoinsSystemAndNodeWithBackslashesAndKeepsThemWhole) {
  EXPECT_EQ(ConfigFileName("C:\\BBS", "1"), "C:\\BBS\\config.1");
  EXPECT_EQ(ConfigFileName("", "12"), "\\config.12");
  EXPECT_EQ(ConfigFileName("C:\\BBS", " 07"), "C:\\BBS\\config. 07");
  // 250 + 8 + 3 makes 261 characters, so a cut at 255 would show.
  std::string name = ConfigFileName(std::string(250, 's'), "123");
  EXPECT_EQ(name, std::string(250, 's') + "\\config.123");
  EXPECT_EQ(ConfigFileName(std::string(300, 's'), "1"), std::string(300, 's') + "\\config.1");
}

TEST(UserFileNameFromConfig, TakesTheDirectoryAtOffset174) {
  EXPECT_EQ(UserFileNameFromConfig(Block(board::EncodeConfig("C:\\BBS\\DATA"))),
            "C:\\BBS\\DATA\\users.dat");
  EXPECT_EQ(UserFileNameFromConfig(Block(board::EncodeConfig(""))), "\\users.dat");
  std::string long_directory(250, 'd');
  EXPECT_EQ(UserFileNameFromConfig(Block(board::EncodeConfig(long_directory))),
            long_directory + "\\users.dat");
}

TEST(UserFileNameFromConfig, ReadsTheLengthByteAt174AndTheTextAfterIt) {
  // The offset is a number here: see support/layout_bytes.h. Every other
  // byte is an 'x', so a misplaced read shows.
  std::vector<unsigned char> block(10000, 'x');
  PutLengthPrefixed(block, 174, "C:\\DATA");
  EXPECT_EQ(UserFileNameFromConfig(Block(block)), "C:\\DATA\\users.dat");
}

class LocateUserFileTest : public ::testing::Test {
 protected:
  void SetUp() override { SetEnvironment("SYSTEM", dir.path); }
  void TearDown() override { UnsetEnvironment("SYSTEM"); }
  TempDir dir;
};

#ifdef _WIN32
constexpr const char* kSeparator = "\\";
#else
constexpr const char* kSeparator = "/";
#endif

// No drive is mapped, so "C:" stays as the start of the name and just the separators change. The
// user file need not exist for its name to be found.
TEST_F(LocateUserFileTest, ReadsTheNodesConfiguration) {
  board::WriteFileBytes(dir / "config.12", board::EncodeConfig("C:\\srv\\data"));
  EXPECT_EQ(
      LocateUserFile(platform::SystemFileSystem(), "12").user_file,
      std::string("C:") + kSeparator + "srv" + kSeparator + "data" + kSeparator + "users.dat");
}

#ifndef _WIN32
// Both names are matched without regard to case: "config.1" finds CONFIG.1, and the stored "data"
// finds DATA.
TEST_F(LocateUserFileTest, FindsUpperCaseNamesOfADosDisk) {
  std::filesystem::create_directory(dir / "DATA");
  WriteFile(dir / "DATA/USERS.DAT", "");
  board::WriteFileBytes(dir / "CONFIG.1", board::EncodeConfig(dir.path + "\\data"));
  EXPECT_EQ(LocateUserFile(platform::SystemFileSystem(), "1").user_file,
            dir.path + "/DATA/USERS.DAT");
}
#endif

// A file longer than 10000 bytes is no failure; what follows the block is ignored.
TEST_F(LocateUserFileTest, ReadsOnlyTheFirstBlockOfALongerFile) {
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig("D:", 20000));
  EXPECT_EQ(LocateUserFile(platform::SystemFileSystem(), "1").user_file,
            std::string("D:") + kSeparator + "users.dat");
}

// A failure of the lookup, whatever its step: its number and operation, and
// no user file.
void ExpectFailure(const std::string& node, int error_number, platform::Operation operation,
                   const DriveMap& drives = {}) {
  UserFileLocation location = LocateUserFile(platform::SystemFileSystem(), node, drives);
  EXPECT_EQ(location.status.error_number, error_number) << node;
  EXPECT_EQ(location.status.operation, operation) << node;
  EXPECT_EQ(location.user_file, "") << node;
}

// The steps build on each other: config.1 is first missing, then one byte short of a block, then
// empty. A directory in its place already fails at open, and a missing SYSTEM directory gives 3
// where a missing file gives 2.
TEST_F(LocateUserFileTest, ReportsAMissingOrShortConfiguration) {
  ExpectFailure("1", 2, platform::Operation::kOpen);
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig("/x", 9999));
  ExpectFailure("1", 100, platform::Operation::kRead);
  board::WriteFileBytes(dir / "config.1", {});
  ExpectFailure("1", 100, platform::Operation::kRead);
  std::filesystem::create_directory(dir / "config.2");
  ExpectFailure("2", 5, platform::Operation::kOpen);
  SetEnvironment("SYSTEM", dir / "missing");
  ExpectFailure("1", 3, platform::Operation::kOpen);
}

TEST_F(LocateUserFileTest, AnUnmappedDriveIsTheConfigurationsOnlyWhereItsNameHasIt) {
  DriveMap drives;
  ASSERT_TRUE(AddDriveMapping(drives, "D=" + dir.path));
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig("C:\\DATA"));
  // The configuration is now D:\config.1, which the mapping leads to the temporary directory.
  SetEnvironment("SYSTEM", "D:");
  // users.dat's drive is not mapped: the configuration itself was read.
  UserFileLocation found = LocateUserFile(platform::SystemFileSystem(), "1", drives);
  EXPECT_TRUE(found.status.ok());
  EXPECT_EQ(found.unmapped_drive, 'C');
  EXPECT_EQ(found.user_file, "");
  // Now the configuration's own name is on the unmapped C, so the lookup fails before it reads
  // anything.
  SetEnvironment("SYSTEM", "C:\\BBS");
  ExpectFailure("1", 3, platform::Operation::kOpen, drives);
}

}  // namespace
}  // namespace host
