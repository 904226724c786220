#include "driver/words/shell_quoted.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace driver
