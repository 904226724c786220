// A host that runs under a DOS emulator with drive C: at a directory and
// stores C:\ names everywhere: --drive maps every name the program takes,
// from any working directory; without it --check says what is relative.
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "board_fixture.h"

namespace {

class DriveMappingTest : public BoardTest {
 protected:
  // C:\BBS holds CONFIG.1 and EXCLUDE.TXT, C:\BBS\DATA USERS.DAT and
  // C:\BBS\GEN the bulletins, all in the upper case of a DOS disk; the
  // configuration stores C:\BBS\DATA. The runs start in an unrelated
  // directory, as cron's and systemd's do.
  void SetUp() override {
    std::filesystem::create_directories(disk() + "/BBS/DATA");
    std::filesystem::create_directories(disk() + "/BBS/GEN");
    std::filesystem::create_directories(elsewhere());
    board::WriteFileBytes(disk() + "/BBS/CONFIG.1", board::EncodeConfig("C:\\BBS\\DATA"));
    board::WriteFileBytes(disk() + "/BBS/DATA/USERS.DAT", board::EncodeUsers(SmallBoard()));
    WriteFile(disk() + "/BBS/EXCLUDE.TXT", "Lurker\r\n");
  }
  std::string disk() const { return dir / "dosdisk"; }
  std::string elsewhere() const { return dir / "home"; }

  Invocation DosRun(std::vector<std::string> arguments) const {
    Invocation invocation = Run(std::move(arguments));
    invocation.environment["SYSTEM"] = "C:\\BBS";
    invocation.working_directory = elsewhere();
    return invocation;
  }
};

TEST_F(DriveMappingTest, EveryNameOnAMappedDriveIsFound) {
  // The same board under plain names gives the bulletin to compare with.
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(disk() + "/BBS/DATA"));
  Outcome plain = RunProcess(Run({"--exclude", "lurker", "1", "10", "U", Bulletin()}));
  ASSERT_EQ(plain.exit_code, 0) << plain.output;

  for (const char* option : {"--drive=C=", "--drive=c:="}) {
    SCOPED_TRACE(option);
    std::filesystem::remove(disk() + "/BBS/GEN/BLT1.TXT");
    Outcome outcome =
        RunProcess(DosRun({std::string(option) + disk(), "--exclude-file", "c:\\bbs\\exclude.txt",
                           "1", "10", "U", "C:\\BBS\\GEN\\BLT1.TXT"}));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    EXPECT_EQ(outcome.console, CreatedText("C:\\BBS\\GEN\\BLT1.TXT"));
    EXPECT_EQ(ReadFile(disk() + "/BBS/GEN/BLT1.TXT"), ReadFile(Bulletin()));
  }
  // A separate word, a trailing slash and a mapping of another drive beside it.
  Outcome outcome = RunProcess(
      DosRun({"--drive", "D=/nonexistent", "--drive", "C=" + disk() + "/", "--quiet",
              "--exclude-file", "C:\\BBS\\EXCLUDE.TXT", "1", "10", "U", "C:\\BBS\\GEN\\BLT1.TXT"}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(ReadFile(disk() + "/BBS/GEN/BLT1.TXT"), ReadFile(Bulletin()));

  Outcome checked = RunProcess(DosRun({"--drive", "C=" + disk(), "--check", "1"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_EQ(checked.output.find("relative name"), std::string::npos) << checked.output;
}

// ".." in a name on a mapped drive stops at the drive's directory, as DOS
// keeps C:\.. at the root: no name the host stores or the sysop gives
// reaches a file beside the disk. Every file here has a twin beside the
// disk, which a name that escaped would use.
TEST_F(DriveMappingTest, DotDotStopsAtTheDrivesDirectory) {
  const std::string layout = "%%row\n{rank}. {name}\n";
  for (const std::string& root : {disk(), dir.path}) {
    std::filesystem::create_directories(root + "/SECRET");
    std::filesystem::create_directories(root + "/GEN");
    std::filesystem::create_directories(root + "/BBS");
  }
  board::WriteFileBytes(disk() + "/BBS/CONFIG.1", board::EncodeConfig("C:..\\..\\SECRET"));
  board::WriteFileBytes(dir / "CONFIG.1", board::EncodeConfig("C:..\\..\\SECRET"));
  board::WriteFileBytes(disk() + "/SECRET/USERS.DAT", board::EncodeUsers(SmallBoard()));
  board::WriteFileBytes(dir / "SECRET/USERS.DAT",
                        board::EncodeUsers({{"Outsider", "", 1, 1, 9e9, 9e9}}));
  WriteFile(disk() + "/MY.TPL", layout);
  WriteFile(dir / "MY.TPL", "%%row\n{nosuchfield}\n");
  WriteFile(dir / "BBS/EXCLUDE.TXT", "Ada Lovelace\n");
  // The same board under plain names gives the bulletin to compare with.
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(disk() + "/SECRET"));
  Outcome plain = RunProcess(
      Run({"--template", disk() + "/MY.TPL", "--exclude", "lurker", "1", "10", "U", Bulletin()}));
  ASSERT_EQ(plain.exit_code, 0) << plain.output;

  const std::vector<std::string> options = {"--drive",        "C=" + disk(),
                                            "--template",     "C:\\..\\MY.TPL",
                                            "--exclude-file", "C:\\..\\..\\BBS\\EXCLUDE.TXT"};
  std::vector<std::string> run = options;
  run.insert(run.end(), {"1", "10", "U", "C:\\BBS\\..\\..\\GEN\\BLT1.TXT"});
  Invocation ran = DosRun(run);
  ran.environment["SYSTEM"] = "C:\\..\\BBS";
  Outcome outcome = RunProcess(ran);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
  EXPECT_EQ(ReadFile(disk() + "/GEN/BLT1.TXT"), ReadFile(Bulletin()));
  EXPECT_TRUE(ListDirectory(dir / "GEN").empty());

  // --check shows each name as the run takes it.
  std::vector<std::string> check = options;
  check.insert(check.end(), {"--check", "1", "C:\\BBS\\..\\..\\GEN\\BLT1.TXT"});
  Invocation checked = DosRun(check);
  checked.environment["SYSTEM"] = "C:\\..\\BBS";
  Outcome report = RunProcess(checked);
  EXPECT_EQ(report.exit_code, 0) << report.output;
  for (const std::string& line : {
           "template: C:\\..\\MY.TPL (" + disk() + "/MY.TPL)\n",
           "exclude file: C:\\..\\..\\BBS\\EXCLUDE.TXT (" + disk() + "/BBS/EXCLUDE.TXT)\n",
           "configuration: " + disk() + "/BBS/CONFIG.1\n",
           "users.dat: " + disk() + "/SECRET/USERS.DAT\n",
           "bulletin: " + disk() + "/GEN/BLT1.TXT\n",
       }) {
    EXPECT_NE(report.output.find(line), std::string::npos) << line << report.output;
  }
}

// Once a drive is mapped, a name on another drive leads nowhere: 3 where
// the run meets it, and --check names the letter and ends the same way.
TEST_F(DriveMappingTest, ANameOnAnUnmappedDriveIsPathNotFound) {
  std::string c = "--drive=C=" + disk();
  // D: is the same disk, but the configuration names C:.
  std::string d = "--drive=D=" + disk();
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::string system;
    std::string bulletin;
    std::string stop;  // the run's standard output
    int exit_code;
    std::string line;  // in --check's output
  } cases[] = {
      {"SYSTEM",
       {c},
       "E:\\BBS",
       "BULL.TXT",
       "Runtime error 003 at 0002:0001.\n",
       3,
       "configuration: E:\\BBS\\config.1 cannot be opened (error 3; no --drive maps drive E:)"},
      {"the stored directory",
       {d},
       "D:\\BBS",
       "BULL.TXT",
       "",
       1,
       "users.dat: C:\\BBS\\DATA\\users.dat cannot be opened (error 3; no --drive maps drive "
       "C:)"},
      {"the bulletin",
       {c},
       "C:\\BBS",
       "e:\\BULL.TXT",
       "Runtime error 003 at 0004:0001.\n",
       3,
       "bulletin write: refused: error 3; no --drive maps drive E:"},
      {"an exclude file",
       {c, "--exclude-file", "E:\\EXCLUDE.TXT"},
       "C:\\BBS",
       "BULL.TXT",
       "Runtime error 003 at 0006:0001.\n",
       3,
       "exclude file: E:\\EXCLUDE.TXT cannot be read (error 3; no --drive maps drive E:)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<std::string> run = k.options;
    std::vector<std::string> check = run;
    for (const char* word : {"1", "10", "U"}) run.push_back(word);
    run.push_back(k.bulletin);
    check.push_back("--check");
    check.push_back("1");
    check.push_back(k.bulletin);
    Invocation ran = DosRun(run);
    Invocation checked = DosRun(check);
    ran.environment["SYSTEM"] = checked.environment["SYSTEM"] = k.system;
    Outcome run_outcome = RunProcess(ran);
    Outcome check_outcome = RunProcess(checked);
    EXPECT_EQ(run_outcome.output, k.stop);
    EXPECT_EQ(run_outcome.exit_code, k.exit_code);
    EXPECT_EQ(check_outcome.exit_code, k.exit_code) << check_outcome.output;
    EXPECT_NE(check_outcome.output.find(k.line), std::string::npos) << check_outcome.output;
    // Such a name leads nowhere from any directory: it is not relative.
    EXPECT_FALSE(
        std::regex_search(check_outcome.output, std::regex("relative name: [^\n]*[A-Z]:[\\\\/]")))
        << check_outcome.output;
  }
  EXPECT_TRUE(ListDirectory(elsewhere()).empty());
}

// A name is shown as the sysop gave it, and the path it leads to with this
// system's separators throughout; users.dat's name in a stored DOS
// directory keeps its backslashes.
TEST_F(DriveMappingTest, NamesAreShownAsTheHostAndThisSystemWriteThem) {
  const std::string c = "--drive=C=" + disk();
  const std::string log = dir / "top.log";
  const struct {
    std::vector<std::string> options;
    std::string bulletin;
    std::string reason;  // the quiet run's, the log's, and --check's line
    std::string check_line;
  } cases[] = {
      {{},
       "C:\\BBS\\GEN\\NONE\\TOPUL.TXT",
       "C:\\BBS\\GEN\\NONE\\TOPUL.TXT ($BOARD/dosdisk/BBS/GEN/NONE/TOPUL.TXT): path not found",
       "bulletin: $BOARD/dosdisk/BBS/GEN/NONE/TOPUL.TXT\n"},
      {{"--exclude-file", "C:\\BBS\\GEN\\NONE.TXT"},
       "C:\\BBS\\GEN\\TOPUL.TXT",
       "C:\\BBS\\GEN\\NONE.TXT ($BOARD/dosdisk/BBS/GEN/NONE.TXT): file not found",
       "exclude file: C:\\BBS\\GEN\\NONE.TXT ($BOARD/dosdisk/BBS/GEN/NONE.TXT) cannot be "
       "read"},
      {{},
       "C:\\BBS\\DATA\\USERS.DAT",
       "C:\\BBS\\DATA\\USERS.DAT ($BOARD/dosdisk/BBS/DATA/USERS.DAT): access denied, it is "
       "the host's config.NODE or users.dat",
       "bulletin: $BOARD/dosdisk/BBS/DATA/USERS.DAT\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bulletin);
    ::unlink(log.c_str());
    std::vector<std::string> run = {c, "--quiet", "--log", log};
    run.insert(run.end(), k.options.begin(), k.options.end());
    std::vector<std::string> check = run;
    check.push_back("--check");
    for (std::vector<std::string>* words : {&run, &check}) {
      words->insert(words->end(), {"1", "10", "U", k.bulletin});
    }
    Outcome ran = RunProcess(DosRun(run));
    EXPECT_NE(ran.exit_code, 0);
    EXPECT_EQ(WithBoardShown(ran.console, dir.path).rfind("moltnray: " + k.reason + "; see: ", 0),
              0u)
        << ran.console;
    EXPECT_NE(WithBoardShown(ReadFile(log), dir.path).find(": " + k.reason + "; exit "),
              std::string::npos)
        << ReadFile(log);
    Outcome checked = RunProcess(DosRun(check));
    EXPECT_NE(WithBoardShown(checked.output, dir.path).find(k.check_line), std::string::npos)
        << checked.output;
  }
  // The stored directory is a DOS name: users.dat's is joined to it so.
  Outcome clash = RunProcess(
      DosRun({c, "--log", "C:\\BBS\\DATA\\USERS.DAT", "1", "10", "U", "C:\\BBS\\GEN\\TOPUL.TXT"}));
  EXPECT_EQ(clash.exit_code, 64);
  EXPECT_NE(clash.console.find("C:\\BBS\\DATA\\USERS.DAT: the same file as the users.dat "
                               "C:\\BBS\\DATA\\users.dat; the log needs a file of its own\n"),
            std::string::npos)
      << clash.console;
}

TEST_F(DriveMappingTest, WithoutAMappingCheckTellsWhatIsRelative) {
  // Where the C: link happens to be, a run works; elsewhere it does not.
  std::filesystem::create_directory_symlink(disk(), elsewhere() + "/C:");
  Outcome checked = RunProcess(DosRun({"--check", "1", "C:\\BBS\\GEN\\BLT1.TXT"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  for (const char* name : {"configuration C:/BBS/CONFIG.1", "users.dat C:/BBS/DATA/USERS.DAT",
                           "bulletin C:/BBS/GEN/BLT1.TXT"}) {
    EXPECT_NE(checked.output.find(std::string("relative name: ") + name +
                                  " is relative to the working directory " + elsewhere() +
                                  ": a run elsewhere looks elsewhere (cron starts in $HOME, a "
                                  "service in /); --drive C=DIRECTORY maps drive C: wherever a "
                                  "run starts\n"),
              std::string::npos)
        << checked.output;
  }
  Invocation from_root = DosRun({"1", "10", "U", "C:\\BBS\\GEN\\BLT1.TXT"});
  from_root.working_directory = "/";
  EXPECT_EQ(RunProcess(from_root).exit_code, 3);
}

TEST_F(DriveMappingTest, AWrongMappingIsAUsageError) {
  for (const char* value : {"C", "C=", "CC=/x", "1=/x", "=/x", "C;=/x"}) {
    Outcome outcome = RunProcess(DosRun({"--drive", value, "1", "10", "U", "BULL.TXT"}));
    EXPECT_EQ(outcome.exit_code, 64) << value;
    EXPECT_EQ(outcome.console, "moltnray: invalid drive mapping '" + std::string(value) +
                                   "' (expected LETTER=DIRECTORY)\n"
                                   "Try 'moltnray --help' for more information.\n");
  }
  Outcome outcome = RunProcess(DosRun({"--drive"}));
  EXPECT_EQ(outcome.exit_code, 64);
  EXPECT_EQ(outcome.console.substr(0, outcome.console.find('\n')),
            "moltnray: option '--drive' requires an argument");
}

}  // namespace
