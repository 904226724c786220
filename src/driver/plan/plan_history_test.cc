/*
 * Checks the advice that ends the text of a history stop, once as a POSIX shell takes it and once
 * as cmd does. Each case builds a bare history step from a path and a fault, asks for its text in
 * one shell's terms and compares only the end of that text, so the words before the advice can
 * change without touching the table.
 */
#include "driver/plan/plan_history.h"

#include <gtest/gtest.h>

namespace driver {
namespace {

HistoryStep History(const std::string& path, history::Fault fault) {
  HistoryStep history;
  history.name = path;
  history.mapped.path = path;
  history.fault = fault;
  // The byte count that the kLonger cases expect back in their advice; the kNotAHistory cases show
  // no number.
  history.header.end = 3520;
  return history;
}

// The repair advice is a command the system's own shell runs, quoted as
// that shell quotes.
TEST(BadHistoryText, GivesTheMendInTheWordsOfEachShell) {
  const struct {
    const char* path;
    history::Fault fault;
    platform::ShellKind shell;
    const char* advice;
  } cases[] = {
      {"/srv/bbs/MOLTNRAY.HST", history::Fault::kLonger, platform::ShellKind::kPosix,
       "(its baselines end at byte 3520: truncate -s 3520 /srv/bbs/MOLTNRAY.HST puts it back; or "
       "move it aside to start the period lists afresh: mv /srv/bbs/MOLTNRAY.HST "
       "/srv/bbs/MOLTNRAY.HST.bad)"},
      {"/srv/my bbs/H.HST", history::Fault::kNotAHistory, platform::ShellKind::kPosix,
       "(move it aside to start the period lists afresh: mv '/srv/my bbs/H.HST' "
       "'/srv/my bbs/H.HST.bad')"},
      {"C:\\BBS\\MOLTNRAY.HST", history::Fault::kLonger, platform::ShellKind::kCmd,
       "(its baselines end at byte 3520: cut back to 3520 bytes, it is the history again; or "
       "move it aside to start the period lists afresh: move C:\\BBS\\MOLTNRAY.HST "
       "C:\\BBS\\MOLTNRAY.HST.bad)"},
      {"C:\\MY BBS\\H.HST", history::Fault::kNotAHistory, platform::ShellKind::kCmd,
       "(move it aside to start the period lists afresh: move \"C:\\MY BBS\\H.HST\" "
       "\"C:\\MY BBS\\H.HST.bad\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string text = BadHistoryText(History(c.path, c.fault), c.shell);
    const std::string advice = c.advice;
    // Ends the test on a text shorter than its advice: the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(text.size(), advice.size()) << text;
    EXPECT_EQ(text.substr(text.size() - advice.size()), advice) << text;
  }
}

}  // namespace
}  // namespace driver
