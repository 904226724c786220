#include "host/host_config.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board_writer.h"
#include "support/expect_stop.h"
#include "support/temp_dir.h"

namespace host {
namespace {

using platform::Operation;
using platform::Subsystem;

TEST(ConfigFileName, JoinsSystemAndNodeWithBackslashesAndCutsAt255) {
  EXPECT_EQ(ConfigFileName("C:\\BBS", "1"), "C:\\BBS\\config.1");
  EXPECT_EQ(ConfigFileName("", "12"), "\\config.12");
  EXPECT_EQ(ConfigFileName("C:\\BBS", " 07"), "C:\\BBS\\config. 07");
  std::string name = ConfigFileName(std::string(250, 's'), "123");
  EXPECT_EQ(name, std::string(250, 's') + "\\conf");
  EXPECT_EQ(ConfigFileName(std::string(300, 's'), "1"), std::string(255, 's'));
}

TEST(UserFileNameFromConfig, TakesTheDirectoryAtOffset174) {
  EXPECT_EQ(UserFileNameFromConfig(board::EncodeConfig("C:\\BBS\\DATA").data()),
            "C:\\BBS\\DATA\\users.dat");
  EXPECT_EQ(UserFileNameFromConfig(board::EncodeConfig("").data()), "\\users.dat");
  std::string long_directory(250, 'd');
  EXPECT_EQ(UserFileNameFromConfig(board::EncodeConfig(long_directory).data()),
            long_directory + "\\user");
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

TEST_F(LocateUserFileTest, ReadsTheNodesConfiguration) {
  board::WriteFileBytes(dir / "config.12", board::EncodeConfig("C:\\srv\\data"));
  EXPECT_EQ(LocateUserFile("12"),
            std::string("C:") + kSeparator + "srv" + kSeparator + "data" + kSeparator + "users.dat");
}

#ifndef _WIN32
TEST_F(LocateUserFileTest, FindsUpperCaseNamesOfADosDisk) {
  std::filesystem::create_directory(dir / "DATA");
  WriteFile(dir / "DATA/USERS.DAT", "");
  board::WriteFileBytes(dir / "CONFIG.1", board::EncodeConfig(dir.path + "\\data"));
  EXPECT_EQ(LocateUserFile("1"), dir.path + "/DATA/USERS.DAT");
}
#endif

TEST_F(LocateUserFileTest, ReadsOnlyTheFirstBlockOfALongerFile) {
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig("D:", 20000));
  EXPECT_EQ(LocateUserFile("1"), std::string("D:") + kSeparator + "users.dat");
}

TEST_F(LocateUserFileTest, StopsOnAMissingOrShortConfiguration) {
  ExpectStop([] { LocateUserFile("1"); }, 2, Subsystem::kHostConfig, Operation::kOpen);
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig("/x", 9999));
  ExpectStop([] { LocateUserFile("1"); }, 100, Subsystem::kHostConfig, Operation::kRead);
  board::WriteFileBytes(dir / "config.1", {});
  ExpectStop([] { LocateUserFile("1"); }, 100, Subsystem::kHostConfig, Operation::kRead);
  std::filesystem::create_directory(dir / "config.2");
  ExpectStop([] { LocateUserFile("2"); }, 5, Subsystem::kHostConfig, Operation::kOpen);
  SetEnvironment("SYSTEM", dir / "missing");
  ExpectStop([] { LocateUserFile("1"); }, 3, Subsystem::kHostConfig, Operation::kOpen);
}

}  // namespace
}  // namespace host
