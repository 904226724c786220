#include "driver/check/check_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {
namespace {

TEST(CheckCommandTest, TheRunsOwnCommandWithCheckBeforeTheOperands) {
  struct Case {
    std::vector<std::string> words;
    std::size_t operands;
    std::string system;
    std::string command;
  };
  const Case cases[] = {
      {{"--quiet", "--drive", "C=/srv/dosdisk", "9", "10", "U", "C:\\BBS\\GEN\\TOPUL.TXT"},
       4,
       "C:\\BBS",
       "SYSTEM='C:\\BBS' moltnray --drive C=/srv/dosdisk --check 9 10 U 'C:\\BBS\\GEN\\TOPUL.TXT'"},
      // -q goes, an option's argument that reads "-q" stays.
      {{"-q", "--exclude", "-q", "--log=/var/log/top.log", "1", "5", "D", "B.TXT"},
       4,
       "/bbs",
       "SYSTEM=/bbs moltnray --exclude -q --log=/var/log/top.log --check 1 5 D B.TXT"},
      // "--" still ends the options before an operand that looks like one.
      {{"--quiet", "--", "--1", "5", "D", "B.TXT"}, 4, "", "moltnray --check -- --1 5 D B.TXT"},
      {{"-q", "1", "5", "D"}, 3, "", "moltnray --check 1 5 D"},
      // Every option with a value keeps it, whatever it reads.
      {{"-q", "--history", "-q", "--week-start", "-q", "--log", "-q", "9", "5", "U:week", "w.txt"},
       4,
       "",
       "moltnray --history -q --week-start -q --log -q --check 9 5 U:week w.txt"},
      {{"--drive", "-q", "--exclude", "--", "--exclude-file", "-q", "--template", "--check", "--",
        "1", "5", "D", "B.TXT"},
       4,
       "",
       "moltnray --drive -q --exclude -- --exclude-file -q --template --check --check -- 1 5 D "
       "B.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckCommand(c.words, c.operands, c.system, platform::ShellKind::kPosix), c.command)
        << c.command;
  }
}

// cmd sets SYSTEM with set, whose value is what stands between the first
// double quote and the last, and runs the program only once that worked.
TEST(CheckCommandTest, CmdSetsSystemThenRunsTheCommand) {
  struct Case {
    std::vector<std::string> words;
    std::size_t operands;
    std::string system;
    std::string command;
  };
  const Case cases[] = {
      {{"--quiet", "--drive", "C=D:\\dosdisk", "9", "10", "U", "C:\\BBS\\GEN\\TOPUL.TXT"},
       4,
       "C:\\BBS",
       "set \"SYSTEM=C:\\BBS\" && moltnray --drive C=D:\\dosdisk --check 9 10 U "
       "C:\\BBS\\GEN\\TOPUL.TXT"},
      {{"-q", "--exclude", "Sysop Test", "--log=C:\\R&D (old)\\top.log", "1", "10", "U",
        "C:\\R&D (old)\\BBS\\B.TXT"},
       4,
       "C:\\R&D (old)\\BBS 50%",
       "set \"SYSTEM=C:\\R&D (old)\\BBS 50%\" && moltnray --exclude \"Sysop Test\" "
       "\"--log=C:\\R&D (old)\\top.log\" --check 1 10 U \"C:\\R&D (old)\\BBS\\B.TXT\""},
      // A double quote in SYSTEM stays in its value, and cmd still finds &&.
      {{"-q", "1"}, 1, "a\"b&c", "set \"SYSTEM=a\"b^&c^\" && moltnray --check 1"},
      {{"-q", "--", "--1", "5", "D", "B.TXT"}, 4, "", "moltnray --check -- --1 5 D B.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckCommand(c.words, c.operands, c.system, platform::ShellKind::kCmd), c.command)
        << c.command;
  }
}

}  // namespace
}  // namespace driver
