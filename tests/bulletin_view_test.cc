// The viewer as a user runs it: files, standard input, options, errors.
#include "board_fixture.h"

namespace {

Invocation View(std::vector<std::string> arguments) {
  Invocation invocation;
  invocation.program = BULLETIN_VIEW_PROGRAM;
  invocation.arguments = std::move(arguments);
  return invocation;
}

TEST(BulletinView, ShowsAFileOrStandardInputInEachForm) {
  const struct {
    const char* option;
    const char* golden;
  } cases[] = {{nullptr, "view/small_uploads.ansi"},
               {"--plain", "view/small_uploads.txt"},
               {"--html", "view/small_uploads.html"}};
  for (const auto& c : cases) {
    std::vector<std::string> arguments;
    if (c.option != nullptr) arguments.push_back(c.option);
    arguments.push_back(GoldenPath("small_uploads.txt"));
    Outcome outcome = RunProcess(View(arguments));
    EXPECT_EQ(outcome.exit_code, 0);
    std::string expected = ReadFile(GoldenPath(c.golden));
    if (c.option != nullptr && std::string(c.option) == "--html") {
      // The page is titled with the file's name.
      std::string title = "<title>" + GoldenPath("small_uploads.txt") + "</title>";
      expected.replace(expected.find("<title>small_uploads.txt</title>"),
                       std::string("<title>small_uploads.txt</title>").size(), title);
    }
    EXPECT_EQ(outcome.output, expected) << (c.option ? c.option : "ansi");
    EXPECT_EQ(outcome.console, "");
  }
  Invocation piped = View({"--plain", "-"});
  piped.input = GoldenPath("small_uploads.txt");
  Outcome outcome = RunProcess(piped);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, ReadFile(GoldenPath("view/small_uploads.txt")));
}

TEST(BulletinView, AnEmptyFileShowsNothing) {
  Outcome outcome = RunProcess(View({"--plain", "/dev/null"}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "");
}

TEST(BulletinView, UsageAndErrors) {
  Outcome help = RunProcess(View({"--help"}));
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.output.rfind("Usage: bulletin-view", 0), 0u);

  Outcome unknown = RunProcess(View({"--colour", "x"}));
  EXPECT_EQ(unknown.exit_code, 64);
  EXPECT_EQ(unknown.console.rfind("bulletin-view: unknown option --colour\n", 0), 0u);

  EXPECT_EQ(RunProcess(View({})).exit_code, 64);
  EXPECT_EQ(RunProcess(View({"a", "b"})).exit_code, 64);

  Outcome missing = RunProcess(View({"/no/such/bulletin"}));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.console,
            "bulletin-view: cannot read /no/such/bulletin: No such file or directory\n");
  EXPECT_EQ(missing.output, "");

  Outcome directory = RunProcess(View({"/"}));
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.console, "bulletin-view: cannot read /: Is a directory\n");
}

}  // namespace
