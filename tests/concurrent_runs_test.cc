// Several runs on one bulletin at once, as on a multi-node board whose
// nodes' events start together: every run ends 0 and the bulletin is always
// one whole bulletin, never a failure because another run replaced it, nor
// a mix of two runs' lines.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"

namespace {

constexpr int kRounds = 40;
constexpr int kRunsAtOnce = 8;

class ConcurrentRunsTest : public BoardTest {
 protected:
  // Starts every run at once, `kRounds` times; after each round, every run
  // ended 0 and each of `names` holds one of `wholes`.
  void RunRounds(const std::vector<Invocation>& runs, const std::vector<std::string>& wholes,
                 const std::vector<std::string>& names) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<Outcome> outcomes(runs.size());
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        threads.emplace_back([&, i] { outcomes[i] = RunProcess(runs[i]); });
      }
      for (std::thread& thread : threads) thread.join();
      for (const Outcome& outcome : outcomes) {
        ASSERT_EQ(outcome.exit_code, 0) << outcome.output << outcome.console;
        EXPECT_EQ(outcome.output, "");
      }
      for (const std::string& name : names) {
        std::string bulletin = ReadFile(name);
        bool whole = false;
        for (const std::string& candidate : wholes) whole = whole || bulletin == candidate;
        ASSERT_TRUE(whole) << name << " is no whole bulletin (" << bulletin.size() << " bytes)";
      }
    }
  }
};

TEST_F(ConcurrentRunsTest, RunsThatReplaceOneBulletinAllSucceed) {
  WriteBoard(SmallBoard());
  std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
  std::string bulletin = out + "/BULL.TXT";
  WriteFile(bulletin, "old");
  ASSERT_EQ(::chmod(bulletin.c_str(), 0666), 0);
  // As root, and (where the tests run as root) as an ordinary user too.
  std::vector<Invocation> runs;
  for (int i = 0; i < kRunsAtOnce; ++i) {
    Invocation run = Run({"1", "10", "U", bulletin});
    if (::geteuid() == 0 && i % 2 == 1) run = AsNobody(run);
    runs.push_back(run);
  }
  RunRounds(runs, {Golden("small_uploads.txt")}, {bulletin});
  EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
}

TEST_F(ConcurrentRunsTest, RunsThatRewriteAHardLinkedBulletinTakeTurns) {
  // Bulletins of several writes each, of two sizes: one run's lines between
  // another's, or a cut at the other's size, would show.
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 1500; ++i) {
    users.push_back(board::BoardUser{"User " + std::to_string(i), "Somewhere", 1, 1,
                                     1000.0 * (i + 1), 7.0 * i});
  }
  WriteBoard(users);
  std::vector<std::string> wholes;
  for (const char* size : {"1500", "800"}) {
    std::string name = dir / (std::string("FRESH") + size);
    Outcome outcome = RunProcess(Run({"1", size, "U", name}));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    wholes.push_back(ReadFile(name));
  }
  ASSERT_GT(wholes[1].size(), 64u * 1024);
  std::string also = dir / "ALSO.TXT";
  WriteFile(Bulletin(), "old");
  ASSERT_EQ(::link(Bulletin().c_str(), also.c_str()), 0);
  std::vector<Invocation> runs;
  for (int i = 0; i < kRunsAtOnce; ++i) {
    runs.push_back(Run({"1", i % 2 == 0 ? "1500" : "800", "U", Bulletin()}));
  }
  RunRounds(runs, wholes, {Bulletin(), also});
}

}  // namespace
