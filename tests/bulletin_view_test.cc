// The viewer as a user runs it: files, standard input, a terminal, each
// option form, errors; and the Windows build under Wine.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "board_fixture.h"

namespace {

Invocation View(std::vector<std::string> arguments) {
  Invocation invocation;
  invocation.program = BULLETIN_VIEW_PROGRAM;
  invocation.arguments = std::move(arguments);
  return invocation;
}

std::string WithoutCr(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != '\r') kept += c;
  }
  return kept;
}

// A copy of the golden bulletin last written at noon UTC on 24 December 2026.
std::string DatedCopy(const TempDir& dir) {
  std::string copy = dir / "BULL.TXT";
  WriteFile(copy, ReadFile(GoldenPath("small_uploads.txt")));
  std::chrono::sys_seconds noon =
      std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + std::chrono::hours{12};
  std::filesystem::last_write_time(copy, std::chrono::file_clock::from_sys(noon));
  return copy;
}

// An export with another date in its SAUCE record, 46 bytes from the end.
std::string WithSauceDate(std::string export_bytes, const std::string& date) {
  if (export_bytes.size() >= 46) export_bytes.replace(export_bytes.size() - 46, 8, date);
  return export_bytes;
}

std::string TodayUtc() {
  std::time_t now = std::time(nullptr);
  char today[16] = "";
  std::strftime(today, sizeof today, "%Y%m%d", std::gmtime(&now));
  return today;
}

TEST(BulletinView, ShowsAFileOrStandardInputInEachForm) {
  const struct {
    std::vector<std::string> options;
    const char* golden;
  } cases[] = {{{}, "view/small_uploads.txt"},  // not a terminal: no colours
               {{"--color=auto"}, "view/small_uploads.txt"},
               {{"--color=always"}, "view/small_uploads.ansi"},
               {{"--color"}, "view/small_uploads.ansi"},
               {{"--plain"}, "view/small_uploads.txt"},
               {{"--html"}, "view/small_uploads.html"}};
  for (const auto& c : cases) {
    std::string shown = c.options.empty() ? "(none)" : c.options[0];
    std::vector<std::string> arguments = c.options;
    arguments.push_back(GoldenPath("small_uploads.txt"));
    Outcome outcome = RunProcess(View(arguments));
    EXPECT_EQ(outcome.exit_code, 0) << shown;
    std::string expected = ReadFile(GoldenPath(c.golden));
    if (shown == "--html") {
      // The page is titled with the file's name.
      std::string title = "<title>" + GoldenPath("small_uploads.txt") + "</title>";
      expected.replace(expected.find("<title>small_uploads.txt</title>"),
                       std::string("<title>small_uploads.txt</title>").size(), title);
    }
    EXPECT_EQ(outcome.output, expected) << shown;
    EXPECT_EQ(outcome.console, "") << shown;
  }
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--plain", "-"}, std::vector<std::string>{"--plain"}}) {
    Invocation piped = View(arguments);
    piped.input = GoldenPath("small_uploads.txt");
    Outcome outcome = RunProcess(piped);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.output, ReadFile(GoldenPath("view/small_uploads.txt")));
  }
}

// On a terminal (a pseudo-terminal from script(1)) colours are on unless
// NO_COLOR, TERM=dumb or the command line turns them off.
TEST(BulletinView, ColoursOnlyOnATerminalAndNoColorHonoured) {
  if (!FileExists("/usr/bin/script")) GTEST_SKIP() << "no script(1) for a pseudo-terminal";
  const struct {
    const char* options;
    const char* no_color;  // nullptr: not set
    const char* term;
    bool coloured;
  } cases[] = {
      {"", nullptr, "xterm", true},
      {"", "1", "xterm", false},
      {"", "", "xterm", true},  // set but empty does not count
      {"", nullptr, "dumb", false},
      {"--color=never", nullptr, "xterm", false},
      {"--plain", nullptr, "xterm", false},
      {"--color=always", "1", "xterm", true},  // the command line wins
      {"--color=always", nullptr, "dumb", true},
  };
  for (const auto& c : cases) {
    Invocation invocation;
    invocation.program = "/usr/bin/script";
    invocation.arguments = {"-qec",
                            std::string("'") + BULLETIN_VIEW_PROGRAM + "' " + c.options + " '" +
                                GoldenPath("small_uploads.txt") + "'",
                            "/dev/null"};
    invocation.environment["TERM"] = c.term;
    if (c.no_color != nullptr) invocation.environment["NO_COLOR"] = c.no_color;
    Outcome outcome = RunProcess(invocation);
    std::string shown =
        std::string(c.options) + " NO_COLOR=" + (c.no_color ? c.no_color : "-") + " TERM=" + c.term;
    EXPECT_EQ(outcome.exit_code, 0) << shown;
    EXPECT_EQ(
        WithoutCr(outcome.output),
        ReadFile(GoldenPath(c.coloured ? "view/small_uploads.ansi" : "view/small_uploads.txt")))
        << shown;
  }
}

TEST(BulletinView, ExportsAnsiArtDatedByTheFile) {
  TempDir dir;
  std::string copy = DatedCopy(dir);
  Invocation from_file = View({"--ans", copy});
  from_file.environment["TZ"] = "UTC";
  Outcome outcome = RunProcess(from_file);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.console, "");
  EXPECT_EQ(outcome.output, ReadFile(GoldenPath("view/small_uploads.ans")));

  // From standard input the date is today's.
  Invocation piped = View({"--ans", "-"});
  piped.input = copy;
  piped.environment["TZ"] = "UTC";
  Outcome from_pipe = RunProcess(piped);
  EXPECT_EQ(from_pipe.exit_code, 0);
  EXPECT_EQ(from_pipe.output, WithSauceDate(outcome.output, TodayUtc()));
}

// An .ANS it exported is shown back, in every form, as the @X bulletin it
// came from: colours, characters and lines.
TEST(BulletinView, ShowsItsOwnAnsiArtAsTheBulletinItCameFrom) {
  TempDir dir;
  for (const char* golden : {"small_uploads.txt", "small_callers.txt", "empty.txt"}) {
    SCOPED_TRACE(golden);
    std::string bulletin = dir / "BULL.TXT";
    WriteFile(bulletin, ReadFile(GoldenPath(golden)));
    Outcome exported = RunProcess(View({"--ans", bulletin}));
    ASSERT_EQ(exported.exit_code, 0);
    std::string art = dir / "BULL.ANS";
    WriteFile(art, exported.output);
    for (std::vector<std::string> form :
         {std::vector<std::string>{"--plain"}, std::vector<std::string>{"--color=always"},
          std::vector<std::string>{"--html"}}) {
      SCOPED_TRACE(form[0]);
      // From standard input both, so that the page's title is the same.
      Invocation original = View(form);
      original.input = bulletin;
      Invocation shown = View(form);
      shown.input = art;
      Outcome expected = RunProcess(original);
      Outcome outcome = RunProcess(shown);
      EXPECT_EQ(outcome.exit_code, 0);
      EXPECT_EQ(outcome.console, "");
      EXPECT_EQ(outcome.output, expected.output);
    }
    // Exported again, it is the same file (but for the date of its record).
    Outcome again = RunProcess(View({"--ans", art}));
    EXPECT_EQ(WithSauceDate(again.output, "20261224"), WithSauceDate(exported.output, "20261224"));
  }
  // Given as a file, the name titles the page as for any bulletin.
  Outcome page = RunProcess(View({"--html", dir / "BULL.ANS"}));
  EXPECT_NE(page.output.find("<title>" + (dir / "BULL.ANS") + "</title>"), std::string::npos);
}

TEST(BulletinView, AnEmptyFileShowsNothing) {
  Outcome outcome = RunProcess(View({"--plain", "/dev/null"}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.output, "");
}

// ANSI art whose cursor moves go past the edges of the screen.
TEST(BulletinView, CursorMovesStopAtTheEdgesAndACountOf0MovesByOne) {
  TempDir dir;
  const struct {
    const char* bytes;
    std::string shown;
  } cases[] = {
      {"\x1b[1;100HX\r\n", std::string(79, ' ') + "X\n"},
      {"A\x1b[0CB\r\n", "A B\n"},
      {"A\x1b[9999AB\x1b[0;0HC\r\n", "CB\n"},
  };
  for (const auto& c : cases) {
    std::string art = dir / "ART.ANS";
    WriteFile(art, c.bytes);
    Invocation piped = View({"--plain"});
    piped.input = art;
    Outcome outcome = RunProcess(piped);
    EXPECT_EQ(outcome.exit_code, 0) << c.bytes;
    EXPECT_EQ(outcome.output, c.shown) << c.bytes;
    EXPECT_EQ(outcome.console, "") << c.bytes;
  }
}

// 16 KB of moves down by 9,999 lines, each with an x: the screen ends at
// line 100,000, the lines up to it are shown, and one line tells of the rest.
TEST(BulletinView, TextPastTheScreensLastLineIsToldAndFails) {
  TempDir dir;
  std::string art = dir / "DOWN.ANS";
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "\x1b[9999Bx";
  WriteFile(art, bytes);
  // The last line: 10 x's were on lines of their own, 70 fill it from column
  // 11, the 81st is past it.
  const std::string last_line = std::string(10, ' ') + std::string(70, 'x') + "\n";
  const struct {
    bool piped;
    const char* named;
  } cases[] = {{false, nullptr}, {true, "standard input"}};
  for (const auto& c : cases) {
    Invocation invocation = View({"--plain"});
    if (c.piped) {
      invocation.input = art;
    } else {
      invocation.arguments.push_back(art);
    }
    Outcome outcome = RunProcess(invocation);
    const std::string named = c.piped ? c.named : art;
    EXPECT_EQ(outcome.exit_code, 1) << named;
    EXPECT_EQ(outcome.console,
              "bulletin-view: " + named +
                  ": text past line 100000, where the screen ends, is not shown\n");
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 100000) << named;
    ASSERT_GE(outcome.output.size(), last_line.size());
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - last_line.size()), last_line) << named;
  }
}

TEST(BulletinView, HelpVersionAndWrongCommandLines) {
  Outcome help = RunProcess(View({"--help"}));
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.output.rfind("Usage: bulletin-view", 0), 0u);
  EXPECT_NE(help.output.find("--color[=WHEN]"), std::string::npos);

  for (const char* option : {"--version", "-V"}) {
    Outcome version = RunProcess(View({option}));
    EXPECT_EQ(version.exit_code, 0) << option;
    EXPECT_EQ(version.output.rfind("bulletin-view (moltnray) ", 0), 0u) << option;
    EXPECT_NE(version.output.find("the moltnray developers"), std::string::npos) << option;
  }

  const struct {
    std::vector<std::string> arguments;
    const char* first_line;
  } wrong[] = {
      {{"--colour", "x"}, "bulletin-view: unrecognized option '--colour'\n"},
      {{"-x"}, "bulletin-view: invalid option -- 'x'\n"},
      {{"--color=rainbow"},
       "bulletin-view: invalid argument 'rainbow' for '--color' (always, never or auto)\n"},
      {{"a", "b"}, "bulletin-view: extra operand 'b'\n"},
  };
  for (const auto& c : wrong) {
    Outcome outcome = RunProcess(View(c.arguments));
    EXPECT_EQ(outcome.exit_code, 64) << c.first_line;
    EXPECT_EQ(outcome.console,
              std::string(c.first_line) + "Try 'bulletin-view --help' for more information.\n");
    EXPECT_EQ(outcome.output, "");
  }

  // After "--" a name that starts with a dash is a file.
  Outcome dashed = RunProcess(View({"--", "--html"}));
  EXPECT_EQ(dashed.exit_code, 1);
  EXPECT_EQ(dashed.console, "bulletin-view: cannot read --html: No such file or directory\n");

  Outcome missing = RunProcess(View({"/no/such/bulletin"}));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.console,
            "bulletin-view: cannot read /no/such/bulletin: No such file or directory\n");
  EXPECT_EQ(missing.output, "");

  Outcome directory = RunProcess(View({"/"}));
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.console, "bulletin-view: cannot read /: Is a directory\n");
}

// bulletin-view.exe run by Wine, the one beside the moltnray.exe that
// MOLTNRAY_WINDOWS_PROGRAM names: standard input and output carry the bytes
// unchanged, and the messages are the same as on Linux.
class BulletinViewWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* program = std::getenv("MOLTNRAY_WINDOWS_PROGRAM");
    if (program == nullptr || *program == '\0') GTEST_SKIP() << "MOLTNRAY_WINDOWS_PROGRAM not set";
    exe = (std::filesystem::path(program).parent_path() / "bulletin-view.exe").string();
  }

  Invocation Wine(std::vector<std::string> arguments) const {
    Invocation invocation = UnderWine(exe, std::move(arguments));
    invocation.environment["TZ"] = "UTC";
    return invocation;
  }

  std::string exe;
};

TEST_F(BulletinViewWindows, ReadsAndWritesBytesUnchanged) {
  Invocation piped = Wine({"--plain", "-"});
  piped.input = GoldenPath("small_uploads.txt");
  Outcome plain = RunProcess(piped);
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.output, ReadFile(GoldenPath("view/small_uploads.txt")));

  TempDir dir;
  std::string copy = DatedCopy(dir);
  Outcome exported = RunProcess(Wine({"--ans", "Z:" + copy}));
  EXPECT_EQ(exported.exit_code, 0);
  EXPECT_EQ(exported.output, ReadFile(GoldenPath("view/small_uploads.ans")));

  Invocation ans_piped = Wine({"--ans"});
  ans_piped.input = copy;
  Outcome from_pipe = RunProcess(ans_piped);
  EXPECT_EQ(from_pipe.output, WithSauceDate(exported.output, TodayUtc()));
}

TEST_F(BulletinViewWindows, WrongOptionIsOneLineAndTry) {
  Outcome outcome = RunProcess(Wine({"--colour"}));
  EXPECT_EQ(outcome.exit_code, 64);
  EXPECT_EQ(WithoutCr(outcome.console),
            "bulletin-view: unrecognized option '--colour'\n"
            "Try 'bulletin-view --help' for more information.\n");
}

}  // namespace
