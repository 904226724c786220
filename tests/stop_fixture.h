#ifndef MOLTNRAY_TESTS_STOP_FIXTURE_H_
#define MOLTNRAY_TESTS_STOP_FIXTURE_H_

#include <unistd.h>

#include <string>
#include <vector>

#include "board_fixture.h"

// A board with an earlier bulletin in place, for runs that stop: the stop
// must leave it as it was.
class StopTest : public BoardTest {
 protected:
  static constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";

  // Runs and checks the stop: message, exit code, nothing but the banner on
  // the console, the earlier bulletin intact and no other file left.
  void ExpectStopKeepsEarlierBulletin(const Invocation& invocation, const std::string& message,
                                      int exit_code) {
    std::vector<std::string> before = ListDirectory(dir.path);
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.output, message + "\n");
    EXPECT_EQ(outcome.exit_code, exit_code);
    EXPECT_EQ(outcome.console, BannerText());
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
    EXPECT_EQ(ListDirectory(dir.path), before);
  }
  void SetUp() override { WriteFile(Bulletin(), kEarlier); }

  // The same run by a user whom file permissions bind. Root is bound by
  // none, so under root it runs as user 65534, to whom the board's files
  // are another user's. Any other user runs it as itself.
  Invocation AsOrdinaryUser(Invocation invocation) const {
    return ::geteuid() == 0 ? AsNobody(std::move(invocation)) : invocation;
  }
};

#endif  // MOLTNRAY_TESTS_STOP_FIXTURE_H_
