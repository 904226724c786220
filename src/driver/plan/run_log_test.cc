#include "driver/plan/run_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/console.h"

namespace driver {
namespace {

TEST(RunLogLineTest, TimeNodeWordsAndExitCode) {
  std::tm time{};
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

}  // namespace
}  // namespace driver
