#include "driver/check/check_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {
namespace {

TEST(ShellQuotedTest, QuotesOnlyWhatAShellWouldRead) {
  struct Case {
    std::string word;
    std::string quoted;
  };
  const Case cases[] = {
      {"C=/srv/dosdisk", "C=/srv/dosdisk"},
      {"--exclude=Sysop", "--exclude=Sysop"},
      {"C:\\BBS\\GEN\\TOPUL.TXT", "'C:\\BBS\\GEN\\TOPUL.TXT'"},
      {"Sysop Test", "'Sysop Test'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"", "''"},
      // A control byte never reaches the terminal, and the word still pastes.
      {std::string("a\x1b[2Jb"), "$'a\\x1B[2Jb'"},
      {std::string("it's\\\n"), "$'it\\'s\\\\\\x0A'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuoted(c.word), c.quoted) << c.word;
}

// What cmd hands the program is what the C runtime splits back into this
// word; cmd itself never ends the command inside it.
TEST(CmdQuotedTest, QuotesWhatCmdOrTheRuntimeWouldRead) {
  struct Case {
    std::string word;
    std::string quoted;
  };
  const Case cases[] = {
      {"C:\\BBS\\GEN\\TOPUL.TXT", "C:\\BBS\\GEN\\TOPUL.TXT"},
      {"--drive=C=D:\\dosdisk", "--drive=C=D:\\dosdisk"},
      {"$HOME", "$HOME"},
      {"it's", "it's"},
      // A prompt keeps % as it is, %% too.
      {"50%", "50%"},
      {"100%%", "100%%"},
      {"Sysop Test", "\"Sysop Test\""},
      {"", "\"\""},
      {"R&D", "\"R&D\""},
      {"a|b<c>d", "\"a|b<c>d\""},
      {"a^b", "\"a^b\""},
      {"(old)", "\"(old)\""},
      // Backslashes are doubled only before a double quote, the closing one
      // too.
      {"C:\\Program Files\\BBS\\", "\"C:\\Program Files\\BBS\\\\\""},
      {"x\\\"y", "\"x\\\\\\\"y^\""},
      // An even number of double quotes inside leaves cmd's quotes as they
      // were; an odd one turns them off: its characters and the closing
      // quote get a ^.
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"5\" & up", "\"5\\\" ^& up^\""},
      {"Dr \"Q & co\\", "\"Dr \\\"Q ^& co\\\\^\""},
      // A control byte never reaches the terminal.
      {std::string("a\x1b[2Jb"), "a\\x1B[2Jb"},
      {std::string("a\tb c"), "\"a\\x09b c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(CmdQuoted(c.word), c.quoted) << c.word;
}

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
