/*
 * Pins the exact wording of the log's own line and of the message for a log that cannot be opened.
 * RunLogLine gets a fixed time, so its output doesn't depend on the clock. LogNotOpenedText gets
 * RunLog values filled in by hand as a look at the name would leave them, so no log is opened or
 * written here. Both compare whole strings, so a change of punctuation or order fails too.
 */
#include "driver/plan/run_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/status.h"
#include "platform/write_target.h"

namespace driver {
namespace {

TEST(RunLogLineTest, TimeNodeWordsAndExitCode) {
  std::tm time{};
  // std::tm counts years from 1900 and months from 0, so month 11 is printed as 12.
  time.tm_year = 2026 - 1900;
  time.tm_mon = 11;
  time.tm_mday = 25;
  time.tm_hour = 4;
  time.tm_min = 30;
  time.tm_sec = 7;
  const std::string end(platform::kLineEnd);
  const std::string node = "1";
  EXPECT_EQ(RunLogLine(time, &node, "wrote C:\\BBS\\GEN\\TOPUL.TXT (10 rows)", {}, 0),
            "2026-12-25 04:30:07 node 1: wrote C:\\BBS\\GEN\\TOPUL.TXT (10 rows); exit 0" + end);
  // A node is shown as every other name: a control byte cannot forge a line.
  const std::string forged = "9\n2026-12-25 04:30:08 node 1";
  // The newline byte comes out as the four characters \x0A, so the entry stays one line and its
  // only break is the line end.
  EXPECT_EQ(RunLogLine(time, &forged, "x", {}, 2),
            "2026-12-25 04:30:07 node 9\\x0A2026-12-25 04:30:08 node 1: x; exit 2" + end);
  EXPECT_EQ(RunLogLine(time, nullptr, "unrecognized option '--bogus'", {}, 64),
            "2026-12-25 04:30:07 unrecognized option '--bogus'; exit 64" + end);
  // Each warning before the exit code, shown as the words are.
  const std::string warnings[] = {"a.tpl: UTF-8", "b\r"};
  EXPECT_EQ(RunLogLine(time, &node, "wrote B.TXT (1 row)", warnings, 0),
            "2026-12-25 04:30:07 node 1: wrote B.TXT (1 row); warning: a.tpl: UTF-8; warning: "
            "b\\x0D; exit 0" +
                end);
}

// What the run tells of a log its look refused is what --check shows of
// it; a log the run opens gets no such words.
TEST(LogNotOpenedTextTest, TheRunsWordsOfALogItCannotOpen) {
  using platform::TargetReason;
  // The same failure goes into `opened` and `decided`; `reason` and the owner fields then tell
  // apart cases that share an error number.
  const auto refused = [](int error, TargetReason reason) {
    RunLog log;
    log.given = true;
    log.name = "C:\\BBS\\TOP.LOG";
    log.mapped.path = "/srv/dosdisk/BBS/TOP.LOG";
    log.opened = platform::Failure(error, platform::Operation::kOpen);
    log.decided.status = log.opened;
    log.decided.reason = reason;
    return log;
  };
  // The mapped path stands in parentheses after the name as given; the unmapped drive below has no
  // path, so its text has none.
  const std::string named = "log C:\\BBS\\TOP.LOG (/srv/dosdisk/BBS/TOP.LOG): cannot be opened: ";
  const std::string goes_on = "; the run goes on without it";

  // The drive letter decides the words here: the text names drive D: instead of saying "path not
  // found".
  RunLog unmapped;
  unmapped.given = true;
  unmapped.name = "D:\\TOP.LOG";
  unmapped.mapped.status = platform::Failure(platform::kPathNotFound, platform::Operation::kOpen);
  unmapped.mapped.unmapped_drive = 'D';
  unmapped.opened = unmapped.mapped.status;

  RunLog others = refused(platform::kAccessDenied, TargetReason::kNotWritable);
  // Users the system has no names for: their numbers.
  others.decided.owner = 987655;
  // The user differs from the owner, and mode 0644 lets only the owner write, hence the longer
  // advice.
  others.decided.user = 987654;
  others.decided.mode = 0644;

  // No failure is set, and a file still to be made is no refusal, so the text is empty.
  RunLog opened;
  opened.given = true;
  opened.name = "top.log";
  opened.decided.write = platform::BulletinWrite::kCreate;
  opened.decided.reason = TargetReason::kNewFile;

  const struct {
    const char* what;
    RunLog log;
    std::string text;
  } cases[] = {
      {"a new file in a directory this user may not write",
       refused(platform::kAccessDenied, TargetReason::kNewFileRefused),
       named + "access denied" + goes_on},
      {"a directory on the way missing", refused(platform::kPathNotFound, TargetReason::kNotFound),
       named + "path not found" + goes_on},
      {"another user's file, whose it is said", std::move(others),
       named +
           "access denied, owned by uid 987655, mode 0644, which this user, uid 987654, may not "
           "write; give it to the board's user and run as that user" +
           goes_on},
      {"a drive no --drive maps", std::move(unmapped),
       "log D:\\TOP.LOG: cannot be opened: no --drive maps drive D:" + goes_on},
      {"opened at the run's end", std::move(opened), ""},
      {"no --log", RunLog{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogNotOpenedText(c.log), c.text) << c.what;
  }
}

}  // namespace
}  // namespace driver
