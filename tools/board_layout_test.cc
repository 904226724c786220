/*
 * Checks the command line parser alone, then MakeBoard together with BoardWrittenText on real
 * files in a temporary directory. The parser's cases run through one table that compares the
 * fields of each result. The board tests build one layout with plain paths and two with DOS names,
 * read the configurations back and compare them byte for byte with blocks built here.
 * ProgramBeside is not called: the program's path is given as a fixed string.
 */
#include "board_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/layout_bytes.h"
#include "support/temp_dir.h"

namespace board {
namespace {

TEST(ParseToolCommandLine, NodesDosDirAndHelp) {
  // Rows with an error or help expect no operands, since the parser returns before it collects
  // them. They expect one node too, because a refused number leaves the default in place.
  const struct {
    std::vector<std::string> words;
    bool help;
    int nodes;
    std::string dos_dir;
    std::vector<std::string> operands;
    std::string error;
  } cases[] = {
      {{"DIR"}, false, 1, "", {"DIR"}, ""},
      {{"--nodes", "4", "DIR", "10", "random"}, false, 4, "", {"DIR", "10", "random"}, ""},
      {{"--nodes=999", "--dos-dir", "C:\\BBS\\DATA", "DIR"},
       false,
       999,
       "C:\\BBS\\DATA",
       {"DIR"},
       ""},
      {{"--dos-dir=d:\\DATA", "DIR"}, false, 1, "d:\\DATA", {"DIR"}, ""},
      // Not a directory called --help, as it once was.
      {{"--help"}, true, 1, "", {}, ""},
      {{"-h", "DIR"}, true, 1, "", {}, ""},
      {{"--", "--help"}, false, 1, "", {"--help"}, ""},
      {{"--nodes", "0", "DIR"},
       false,
       1,
       "",
       {},
       "--nodes takes a number of nodes from 1 to 999, not '0'"},
      {{"--nodes=1000", "DIR"},
       false,
       1,
       "",
       {},
       "--nodes takes a number of nodes from 1 to 999, not '1000'"},
      {{"--nodes", "4x"},
       false,
       1,
       "",
       {},
       "--nodes takes a number of nodes from 1 to 999, not '4x'"},
      {{"--nodes"}, false, 1, "", {}, "option '--nodes' requires an argument"},
      {{"--dos-dir"}, false, 1, "", {}, "option '--dos-dir' requires an argument"},
      {{"--frobnicate", "DIR"}, false, 1, "", {}, "unrecognized option '--frobnicate'"},
  };
  for (const auto& c : cases) {
    ToolCommandLine line = ParseToolCommandLine(c.words);
    // The words label each check, so a failure tells which row it came from.
    std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(line.help, c.help) << words;
    EXPECT_EQ(line.nodes, c.nodes) << words;
    EXPECT_EQ(line.dos_dir, c.dos_dir) << words;
    EXPECT_EQ(line.operands, c.operands) << words;
    EXPECT_EQ(line.error, c.error) << words;
  }
  // A DOS name is a drive, a colon, a backslash and a directory.
  for (const char* wrong : {"BBS\\DATA", "C:\\", "C:BBS", "C:/BBS/DATA", "1:\\BBS", "C:\\BBS\\",
                            "C:\\BBS\\\\DATA", "/srv/bbs/data"}) {
    // "C:\" is too short, "1:\BBS" has no letter for its drive, and "C:BBS" and "C:/BBS/DATA" lack
    // the backslash after the colon. A trailing or doubled backslash would leave an empty name in
    // the path.
    EXPECT_EQ(ParseToolCommandLine({"--dos-dir", wrong, "DIR"}).error,
              std::string("--dos-dir takes a DOS name of a directory, such as 'C:\\BBS\\DATA', "
                          "not '") +
                  wrong + "'")
        << wrong;
  }
}

// The directory stored at byte 174 of each configuration, as the host
// stores it: a length byte, then the characters.
std::vector<unsigned char> ConfigNaming(const std::string& directory) {
  // The size is a number here, not the writer's constant, so a change to that constant shows up as
  // a failure. Comparing whole blocks also checks that the remaining bytes are zero.
  std::vector<unsigned char> bytes(10000, 0);
  PutLengthPrefixed(bytes, 174, directory);
  return bytes;
}

std::vector<unsigned char> Bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(MakeBoard, EveryNodeNamesOneUsersDat) {
#ifdef _WIN32
  GTEST_SKIP() << "the paths compared are POSIX paths: the tools make boards for a Linux try-out";
#endif
  TempDir dir;
  BoardFiles files = MakeBoard(dir / "plain", 3, "");
  EXPECT_EQ(files.directory, dir / "plain");
  EXPECT_EQ(files.user_file, dir / "plain/users.dat");
  EXPECT_EQ(files.system, dir / "plain");
  EXPECT_EQ(files.drive, "");
  for (const char* config : {"plain/config.1", "plain/config.2", "plain/config.3"}) {
    EXPECT_EQ(Bytes(ReadFile(dir / config)), ConfigNaming(dir / "plain")) << config;
  }
  // The loop over the nodes includes the last one, so three nodes must end at config.3.
  EXPECT_FALSE(FileExists(dir / "plain/config.4"));
  // The space in the program's path forces quotes around it. The temporary paths are expected
  // bare, which holds only while they consist of characters that ShellWord leaves unquoted.
  EXPECT_EQ(BoardWrittenText(files, "/opt/my build/moltnray"),
            "Board written to " + (dir / "plain") + ": config.1 to config.3 and " +
                (dir / "plain") + "/users.dat\nTry: SYSTEM=" + (dir / "plain") +
                " '/opt/my build/moltnray' 1 10 U " + (dir / "plain") + "/BULL.TXT\n");
}

TEST(MakeBoard, ADosNameMakesTheDirectoryItsDrive) {
#ifdef _WIN32
  GTEST_SKIP() << "the paths compared are POSIX paths: the tools make boards for a Linux try-out";
#endif
  TempDir dir;
  BoardFiles files = MakeBoard(dir / "disk", 2, "C:\\BBS\\DATA");
  EXPECT_EQ(files.user_file, dir / "disk/BBS/DATA/USERS.DAT");
  EXPECT_EQ(files.system, "C:\\BBS");
  EXPECT_EQ(files.drive, "C=" + (dir / "disk"));
  // MakeBoard has to create this directory although it writes nothing into it, because the caller
  // writes the user file there afterwards.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "disk/BBS/DATA"));
  for (const char* config : {"disk/BBS/config.1", "disk/BBS/config.2"}) {
    EXPECT_EQ(Bytes(ReadFile(dir / config)), ConfigNaming("C:\\BBS\\DATA")) << config;
  }
  // The DOS names in the command are quoted for their backslashes, while the --drive word stays
  // bare since '=' and '/' need no quotes. The line about the configurations is for people to read
  // and shows the name unquoted.
  EXPECT_EQ(BoardWrittenText(files, "/opt/my build/moltnray"),
            "Board written to " + (dir / "disk") + ": config.1 to config.2 and " + (dir / "disk") +
                "/BBS/DATA/USERS.DAT\n" +
                "The configurations name C:\\BBS\\DATA: give moltnray --drive C=" + (dir / "disk") +
                "\nTry: SYSTEM='C:\\BBS' '/opt/my build/moltnray' --drive C=" + (dir / "disk") +
                " 1 10 U 'C:\\BBS\\BULL.TXT'\n");

  // Right below the drive, the configurations are at its root.
  BoardFiles top = MakeBoard(dir / "d", 1, "d:\\DATA");
  // With no parent directory the system is just the first three characters of the name, so it
  // keeps the root's backslash and the letter's lower case.
  EXPECT_EQ(top.system, "d:\\");
  EXPECT_EQ(Bytes(ReadFile(dir / "d/config.1")), ConfigNaming("d:\\DATA"));
  EXPECT_EQ(top.user_file, dir / "d/DATA/USERS.DAT");
}

}  // namespace
}  // namespace board
