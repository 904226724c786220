// moltnray.exe, the Windows build, run by Wine on the same fixture boards as
// the Linux program, with Windows paths. Runs when MOLTNRAY_WINDOWS_PROGRAM
// names the .exe (the ctest entries labelled wine and wine32 set it); Wine's
// drive Z: is the Linux root.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "board_fixture.h"

namespace {

std::string WindowsPath(const std::string& linux_path) {
  std::string path = "Z:" + linux_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string CrLf(const std::string& text) {
  std::string converted;
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

class WindowsProgramTest : public BoardTest {
 protected:
  void SetUp() override {
    const char* program = std::getenv("MOLTNRAY_WINDOWS_PROGRAM");
    if (program == nullptr || *program == '\0') GTEST_SKIP() << "MOLTNRAY_WINDOWS_PROGRAM not set";
    exe = program;
  }

  // The board's configuration names its directory as Windows does.
  void WriteWindowsBoard(const std::vector<board::BoardUser>& users) {
    board::WriteFileBytes(dir / "config.1", board::EncodeConfig(WindowsPath(dir.path)));
    board::WriteFileBytes(dir / "users.dat", board::EncodeUsers(users));
  }

  Invocation Wine(std::vector<std::string> arguments) const {
    Invocation invocation = UnderWine(exe, std::move(arguments));
    invocation.environment["SYSTEM"] = WindowsPath(dir.path);
    return invocation;
  }

  std::string WindowsBulletin() const { return WindowsPath(Bulletin()); }

  std::string exe;
};

TEST_F(WindowsProgramTest, WritesTheGoldenBulletinInEachMode) {
  WriteWindowsBoard(SmallBoard());
  for (const auto& [mode, golden] :
       {std::pair{"U", "small_uploads.txt"}, std::pair{"D", "small_downloads.txt"}}) {
    Outcome outcome = RunProcess(Wine({"1", "10", mode, WindowsBulletin()}));
    EXPECT_EQ(outcome.exit_code, 0) << mode << outcome.output;
    EXPECT_EQ(outcome.console, CrLf(CreatedText(WindowsBulletin())));
    EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), golden)) << mode;
  }
}

TEST_F(WindowsProgramTest, StopsWithTheDosErrorNumbers) {
  WriteWindowsBoard(SmallBoard());
  const std::string earlier = "earlier\r\n";
  WriteFile(Bulletin(), earlier);
  std::vector<std::string> before = ListDirectory(dir.path);

  Invocation missing_system = Wine({"1", "10", "U", WindowsBulletin()});
  missing_system.environment["SYSTEM"] = WindowsPath(dir / "nowhere");
  const struct {
    Invocation invocation;
    const char* message;
    int exit_code;
  } cases[] = {
      {Wine({"7", "10", "U", WindowsBulletin()}), "Runtime error 002 at 0002:0001.", 2},
      {missing_system, "Runtime error 003 at 0002:0001.", 3},
      {Wine({"1", "10", "U", WindowsPath(dir / "nowhere/BULL.TXT")}),
       "Runtime error 003 at 0004:0001.", 3},
      {Wine({"1", "10", "U", WindowsPath(dir.path)}), "Runtime error 005 at 0004:0001.", 5},
  };
  for (const auto& c : cases) {
    Outcome outcome = RunProcess(c.invocation);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.message;
    EXPECT_EQ(outcome.output, std::string(c.message) + "\r\n");
    EXPECT_EQ(outcome.console, CrLf(BannerText()));
  }

  std::vector<unsigned char> partial = board::EncodeUsers(SmallBoard());
  partial.resize(2500);
  board::WriteFileBytes(dir / "users.dat", partial);
  Outcome short_users = RunProcess(Wine({"1", "10", "U", WindowsBulletin()}));
  EXPECT_EQ(short_users.exit_code, 100);
  EXPECT_EQ(short_users.output, "Runtime error 100 at 0003:0002.\r\n");

  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(WindowsPath(dir.path), 9999));
  Outcome short_config = RunProcess(Wine({"1", "10", "U", WindowsBulletin()}));
  EXPECT_EQ(short_config.exit_code, 100);
  EXPECT_EQ(short_config.output, "Runtime error 100 at 0002:0002.\r\n");

  // Nothing replaced, nothing left behind.
  EXPECT_EQ(ReadFile(Bulletin()), earlier);
  EXPECT_EQ(ListDirectory(dir.path), before);
}

// --check tells of each bulletin what the run then meets: the same exit
// code, and its stop line as the verdict. (A directory this user may not
// write cannot be made under Wine: root writes any, and for another user
// Wine grants the access that is asked while the write then fails.)
TEST_F(WindowsProgramTest, CheckPredictsTheRunForEachBulletinName) {
  WriteWindowsBoard(SmallBoard());
  ASSERT_EQ(::mkdir((dir / "GEN").c_str(), 0755), 0);
  WriteFile(dir / "GEN/RO.TXT", "earlier\r\n");
  ASSERT_EQ(::chmod((dir / "GEN/RO.TXT").c_str(), 0444), 0);
  WriteFile(dir / "GEN/OLD.TXT", "earlier\r\n");
  const struct {
    const char* what;
    std::string name;
    int exit_code;
  } cases[] = {
      {"a missing directory", dir / "NOPE/X.TXT", 3},
      {"two missing directories", dir / "NOPE/DEEPER/X.TXT", 3},
      {"a file taken for a directory", dir / "GEN/OLD.TXT/X.TXT", 3},
      {"an existing directory", dir / "GEN", 5},
      {"a read-only file", dir / "GEN/RO.TXT", 5},
      {"a new file", dir / "GEN/NEW.TXT", 0},
      {"an existing file", dir / "GEN/OLD.TXT", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = WindowsPath(c.name);
    Outcome checked = RunProcess(Wine({"--check", "1", "10", "U", name}));
    Outcome ran = RunProcess(Wine({"1", "10", "U", name}));
    EXPECT_EQ(checked.exit_code, c.exit_code) << checked.output;
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.output;
    if (c.exit_code == 0) {
      EXPECT_NE(
          checked.output.find(
              "\r\nverdict: a run would work; room on the disk is known only when written\r\n"),
          std::string::npos)
          << checked.output;
      continue;
    }
    const std::string stop = ran.output.substr(0, ran.output.find("\r\n"));
    EXPECT_EQ(stop, "Runtime error 00" + std::to_string(c.exit_code) + " at 0004:0001.");
    EXPECT_NE(checked.output.find("\r\nverdict: a run would stop: " + stop + " (exit code " +
                                  std::to_string(c.exit_code) + ")\r\n"),
              std::string::npos)
        << checked.output;
  }
  // Refused before anything was made.
  EXPECT_EQ(ReadFile(dir / "GEN/RO.TXT"), "earlier\r\n");
  EXPECT_EQ(ListDirectory(dir / "GEN"), (std::vector<std::string>{"NEW.TXT", "OLD.TXT", "RO.TXT"}));
}

// The host's event batch file after a call, run by cmd as the host runs it:
// it sets SYSTEM, names the bulletin the DOS way and branches on the exit
// code. Node 7 has no configuration.
TEST_F(WindowsProgramTest, RunsFromTheHostsEventBatchFile) {
  WriteWindowsBoard(SmallBoard());
  ASSERT_EQ(::mkdir((dir / "GEN").c_str(), 0755), 0);
  const std::string bulletin = dir / "GEN/BLT1.TXT";
  const std::string batch = dir / "EVENT.BAT";
  const std::string lines[] = {
      "@ECHO OFF",
      "REM Top uploaders, after each call",
      "SET SYSTEM=" + WindowsPath(dir.path),
      "CD /D %SYSTEM%",
      "\"" + WindowsPath(exe) + "\" %1 10 U %SYSTEM%\\GEN\\BLT1.TXT",
      "IF ERRORLEVEL 1 GOTO FAILED",
      "ECHO EVENT DONE",
      "GOTO END",
      ":FAILED",
      "ECHO EVENT FAILED %ERRORLEVEL%",
      ":END",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFile(batch, text);
  const std::string earlier = "earlier\r\n";
  const struct {
    const char* node;
    std::string output;
    bool written;
  } cases[] = {
      {"7", "Runtime error 002 at 0002:0001.\r\nEVENT FAILED 2\r\n", false},
      {"1", "EVENT DONE\r\n", true},
  };
  for (const auto& c : cases) {
    WriteFile(bulletin, earlier);
    Invocation invocation = UnderWine("cmd", {"/c", WindowsPath(batch), c.node});
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.output, c.output) << "node " << c.node << outcome.console;
    if (c.written) {
      EXPECT_TRUE(MatchesGolden(ReadFile(bulletin), "small_uploads.txt"));
      EXPECT_EQ(outcome.console, CrLf(CreatedText(WindowsPath(dir / "GEN/BLT1.TXT"))));
    } else {
      EXPECT_EQ(ReadFile(bulletin), earlier);
    }
  }
  EXPECT_EQ(ListDirectory(dir / "GEN"), std::vector<std::string>{"BLT1.TXT"});
}

TEST_F(WindowsProgramTest, MissingUserFileAndWrongArgumentCount) {
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(WindowsPath(dir / "elsewhere")));
  Outcome missing = RunProcess(Wine({"1", "10", "U", WindowsBulletin()}));
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.console, CrLf(NoUserFileText()));
  Outcome usage = RunProcess(Wine({"1", "10"}));
  EXPECT_EQ(usage.exit_code, 64);
  EXPECT_NE(usage.console.find("Syntax - MoltnRay.Exe"), std::string::npos);
  EXPECT_NE(usage.console.find("Try 'moltnray --help' for the modes"), std::string::npos);
}

// The --quiet stop's command pasted at a cmd prompt runs the --check of
// the run's own words: SYSTEM and every word exactly as the run had them,
// with blanks, cmd's & ( ) ^, double quotes and a % in them. (cmd reads
// the command from standard input, as typed: Wine's own `cmd /c` from
// Linux gets its command line quoted again.) In a batch file, each %
// written twice, it does the same.
TEST_F(WindowsProgramTest, TheQuietStopsCommandRunsInCmd) {
  const std::filesystem::path board = dir / "R&D (a^b) 50%";
  std::filesystem::create_directories(board);
  const std::string system = WindowsPath(board);
  board::WriteFileBytes(board / "config.1", board::EncodeConfig(system));
  board::WriteFileBytes(board / "users.dat", board::EncodeUsers(SmallBoard()));
  const std::string bulletin = WindowsPath(board / "no where/B.TXT");
  const std::string exe_directory = std::filesystem::path(exe).parent_path();
  auto run = [&](std::vector<std::string> arguments) {
    Invocation invocation = Wine(std::move(arguments));
    invocation.environment["SYSTEM"] = system;
    invocation.working_directory = exe_directory;
    return RunProcess(invocation);
  };
  const std::vector<std::string> options = {"--exclude",       "Grace Hopper", "--exclude",
                                            "Dr \"Q\" & co\\", "--exclude",    "5\" & up"};
  const std::vector<std::string> operands = {"1", "10", "U", bulletin};
  auto with = [&](const std::string& option) {
    std::vector<std::string> words = options;
    words.push_back(option);
    words.insert(words.end(), operands.begin(), operands.end());
    return words;
  };

  Outcome stopped = run(with("-q"));
  ASSERT_EQ(stopped.exit_code, 3) << stopped.console;
  const std::size_t see = stopped.console.find("; see: ");
  const std::size_t end = stopped.console.find("\r\n", see);
  ASSERT_NE(end, std::string::npos) << stopped.console;
  const std::string command = stopped.console.substr(see + 7, end - see - 7);
  EXPECT_EQ(
      command.rfind("set \"SYSTEM=" + system + "\" && moltnray --exclude \"Grace Hopper\" ", 0), 0u)
      << command;

  Outcome checked = run(with("--check"));
  ASSERT_EQ(checked.exit_code, 3) << checked.output;
  for (const std::string& line :
       {"SYSTEM: " + system, std::string("excluded: \"Grace Hopper\" matches 1 record"),
        std::string("excluded: \"Dr \"Q\" & co\\\" matches 0 records"),
        std::string("excluded: \"5\" & up\" matches 0 records"), "bulletin: " + bulletin}) {
    EXPECT_NE(("\r\n" + checked.output).find("\r\n" + line + "\r\n"), std::string::npos)
        << line << "\n"
        << checked.output;
  }

  std::string doubled;
  for (char c : command) doubled += c == '%' ? std::string("%%") : std::string(1, c);
  WriteFile(dir / "typed.txt", command + "\r\necho exit %ERRORLEVEL%\r\n");
  WriteFile(dir / "CHECK.BAT", "@echo off\r\n" + doubled + "\r\necho exit %ERRORLEVEL%\r\n");
  Invocation at_prompt = UnderWine("cmd", {"/q"});
  at_prompt.input = dir / "typed.txt";
  Invocation in_batch = UnderWine("cmd", {"/c", WindowsPath(dir / "CHECK.BAT")});
  for (Invocation* pasted : {&at_prompt, &in_batch}) {
    SCOPED_TRACE(pasted->arguments.back());
    // Where moltnray.exe is, and no SYSTEM but the command's.
    pasted->working_directory = exe_directory;
    Outcome outcome = RunProcess(*pasted);
    const std::string expected = checked.output + "exit 3\r\n";
    ASSERT_GE(outcome.output.size(), expected.size()) << outcome.output << outcome.console;
    EXPECT_EQ(outcome.output.substr(outcome.output.size() - expected.size()), expected)
        << outcome.console;
  }
}

// README.txt's batch file for the Task Scheduler, its paths those of a
// board here, run by cmd: it writes the lists and the log; a stop is the
// batch file's exit code, and its lines are in moltnray.err.
TEST_F(WindowsProgramTest, RunsTheReadmesBatchFileForTheTaskScheduler) {
  WriteWindowsBoard(SmallBoard());
  ASSERT_EQ(::mkdir((dir / "GEN").c_str(), 0755), 0);
  const std::string readme = ReadFile(MOLTNRAY_WINDOWS_README);
  const std::string marker = "(C:\\BBS\\TOPLISTS.BAT):\n\n";
  const std::size_t start = readme.find(marker);
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = readme.find("\n\n", start + marker.size());
  std::string batch;
  for (std::size_t at = start + marker.size(); at < end;) {
    std::size_t line_end = readme.find('\n', at);
    if (line_end > end) line_end = end;
    std::string line = readme.substr(at, line_end - at);
    ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
    line = line.substr(2);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"C:\\BBS\\moltnray.exe", WindowsPath(exe)},
          {"C:\\BBS", WindowsPath(dir.path)}}) {
      for (std::size_t found = line.find(from); found != std::string::npos;
           found = line.find(from, found + to.size())) {
        line.replace(found, from.size(), to);
      }
    }
    batch += line + "\r\n";
    at = line_end + 1;
  }
  ASSERT_NE(batch.find("--history"), std::string::npos) << batch;
  WriteFile(dir / "TOPLISTS.BAT", batch);
  Invocation task = UnderWine("cmd", {"/c", WindowsPath(dir / "TOPLISTS.BAT")});
  // A task starts in System32, here in the test's own directory.
  task.working_directory = "/";

  Outcome ran = RunProcess(task);
  EXPECT_EQ(ran.exit_code, 0) << ran.output << ran.console << batch;
  EXPECT_EQ(ran.output + ran.console, "");
  EXPECT_TRUE(MatchesGolden(ReadFile(dir / "GEN/TOPUL.TXT"), "small_uploads.txt"));
  for (const char* list : {"GEN/TOPULWK.TXT", "GEN/WINNERS.TXT"})
    EXPECT_TRUE(FileExists(dir / list));
  EXPECT_TRUE(FileExists(dir / "MOLTNRAY.HST"));
  EXPECT_NE(
      ReadFile(dir / "moltnray.log").find(" node 1: wrote " + WindowsPath(dir / "GEN/TOPUL.TXT")),
      std::string::npos);
  EXPECT_FALSE(FileExists(dir / "moltnray.err") && !ReadFile(dir / "moltnray.err").empty());

  WriteFile(dir / "MOLTNRAY.HST", "not a history\r\n");
  Outcome stopped = RunProcess(task);
  EXPECT_EQ(stopped.exit_code, 65) << stopped.output << stopped.console;
  const std::string err = ReadFile(dir / "moltnray.err");
  EXPECT_NE(err.find("moltnray: " + WindowsPath(dir / "MOLTNRAY.HST") + ": not a moltnray history"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("; see: set \"SYSTEM=" + WindowsPath(dir.path) + "\" && moltnray --log "),
            std::string::npos)
      << err;
  EXPECT_NE(ReadFile(dir / "moltnray.log").find("; exit 65\r\n"), std::string::npos);
}

// A host whose names are all on drive C: of a DOS emulator, which is a
// directory here: --drive maps it as on Linux.
TEST_F(WindowsProgramTest, DriveMappings) {
  std::filesystem::create_directories(dir / "dosdisk/BBS/DATA");
  board::WriteFileBytes(dir / "dosdisk/BBS/config.1", board::EncodeConfig("C:\\BBS\\DATA"));
  board::WriteFileBytes(dir / "dosdisk/BBS/DATA/users.dat", board::EncodeUsers(SmallBoard()));
  std::string drive = "--drive=c=" + WindowsPath(dir / "dosdisk");
  Invocation mapped = Wine({drive, "--quiet", "1", "10", "U", "C:\\BBS\\BULL.TXT"});
  mapped.environment["SYSTEM"] = "C:\\BBS";
  Outcome outcome = RunProcess(mapped);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.console, "");
  EXPECT_TRUE(MatchesGolden(ReadFile(dir / "dosdisk/BBS/BULL.TXT"), "small_uploads.txt"));

  Invocation unmapped = Wine({drive, "1", "10", "U", "E:\\BULL.TXT"});
  unmapped.environment["SYSTEM"] = "C:\\BBS";
  outcome = RunProcess(unmapped);
  EXPECT_EQ(outcome.exit_code, 3);
  EXPECT_EQ(outcome.output, "Runtime error 003 at 0004:0001.\r\n");
}

}  // namespace

namespace {

// The log as on Linux: each run's line at the end, with the system's line
// end, and the quiet stop's line naming the file.
TEST_F(WindowsProgramTest, LogsEachRunAndSaysWhyAQuietRunStops) {
  WriteWindowsBoard(SmallBoard());
  const std::string log = WindowsPath(dir / "top.log");
  Invocation works = Wine({"-q", "--log", log, "1", "2", "U", WindowsBulletin()});
  Invocation fails = Wine({"-q", "--log", log, "9", "2", "U", WindowsBulletin()});
  const std::string nowhere = WindowsPath(dir / "nowhere/X.TXT");
  Invocation stops = Wine({"-q", "--log", log, "1", "2", "U", nowhere});
  for (Invocation* run : {&works, &fails, &stops}) {
    run->environment["SOURCE_DATE_EPOCH"] = "1798173007";
    run->environment["TZ"] = "UTC";
  }
  Outcome worked = RunProcess(works);
  EXPECT_EQ(worked.exit_code, 0) << worked.console;
  EXPECT_EQ(worked.console, "");
  Outcome failed = RunProcess(fails);
  EXPECT_EQ(failed.exit_code, 2);
  const std::string config = WindowsPath(dir / "config.9");
  EXPECT_EQ(failed.console.substr(0, failed.console.find("; see: ")),
            "moltnray: config.9 (" + config + "): file not found");
  // Without config.9 it is not known whether the log is users.dat: no line.
  const std::string not_written =
      "moltnray: log " + log + ": not written, as config.9 could not be read to find users.dat\r\n";
  EXPECT_EQ(failed.console.substr(failed.console.size() - not_written.size()), not_written);
  Outcome stopped = RunProcess(stops);
  EXPECT_EQ(stopped.exit_code, 3) << stopped.console;
  const std::string written = ReadFile(dir / "top.log");
  EXPECT_NE(written.find(" node 1: wrote " + WindowsBulletin() + " (2 rows); exit 0\r\n"),
            std::string::npos)
      << written;
  EXPECT_EQ(written.find(" node 9: "), std::string::npos) << written;
  EXPECT_NE(written.find(" node 1: " + nowhere + ": path not found; exit 3\r\n"), std::string::npos)
      << written;
}

}  // namespace

namespace {

// The history of period lists, its lock and its replacement, on Windows: a
// week's list and last week's over two weeks of runs, as on Linux, and the
// same history file byte for byte.
TEST_F(WindowsProgramTest, KeepsAHistoryForListsOfAPeriod) {
  std::vector<board::BoardUser> users = {{"Ann", "here", 0, 0, 100, 0},
                                         {"Bob", "here", 0, 0, 5, 0}};
  WriteWindowsBoard(users);
  const std::string history = WindowsPath(dir / "MOLTNRAY.HST");
  const std::string week = WindowsPath(dir / "WEEK.TXT");
  const std::string last = WindowsPath(dir / "LAST.TXT");
  // Mon 07 Dec 2026 04:30 UTC, then a week later.
  for (const char* time : {"1796617800", "1797222600"}) {
    Invocation run =
        Wine({"-q", "--history", history, "1", "5", "U:week", week, "5", "U:lastweek", last});
    run.environment["SOURCE_DATE_EPOCH"] = time;
    run.environment["TZ"] = "UTC0";
    Outcome outcome = RunProcess(run);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
    users[0].upload_bytes += 250;
    WriteWindowsBoard(users);
  }
  EXPECT_NE(ReadFile(dir / "LAST.TXT").find("Ann"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "LAST.TXT").find("07 Dec 04:30 to 14 Dec 04:30"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "LAST.TXT").find("Bob"), std::string::npos);
  EXPECT_TRUE(FileExists(dir / "MOLTNRAY.HST.lock"));
  // Two week baselines of two users, each a file of its own beside the
  // history's directory.
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.HST").size(), 40u + 2 * 48u);
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.W00").size(), 48u + 2 * 32u);
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.W01").size(), 48u + 2 * 32u);
  // A file that is no history stays as it is.
  WriteFile(dir / "MOLTNRAY.HST", "not a history\r\n");
  Outcome refused = RunProcess(Wine({"-q", "--history", history, "1", "5", "U:week", week}));
  EXPECT_EQ(refused.exit_code, 65);
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.HST"), "not a history\r\n");
}

}  // namespace
