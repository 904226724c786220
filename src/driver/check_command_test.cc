#include "driver/check_command.h"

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
    EXPECT_EQ(CheckCommand(c.words, c.operands, c.system), c.command) << c.command;
  }
}

}  // namespace
}  // namespace driver
