// Bulletin names as a sysop gives them: DOS paths, long names, links to
// files not made yet, and names that lead nowhere.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "board_fixture.h"

namespace {

using BulletinNameTest = BoardTest;

// Each name is matched piece by piece, ignoring case. BLT1.TXT finds the existing Blt1.txt and
// rewrites it under that spelling; BLT2.TXT matches nothing, so it is made as typed, inside the
// directories found for the lower-case c:\bbs\gen. C:BBS has no backslash after the colon, so it
// is a directory of that very name, not BBS on the drive.
TEST_F(BulletinNameTest, DosPathsWriteTheFileTheHostShows) {
  // A DOS disk under the drive link C: of the working directory.
  std::filesystem::create_directories(dir / "disk/BBS/GEN");
  ASSERT_EQ(::symlink((dir / "disk").c_str(), (dir / "C:").c_str()), 0);
  WriteBoard(SmallBoard());
  WriteFile(dir / "disk/BBS/GEN/Blt1.txt", "old");
  const struct {
    const char* name;
    std::string written;
  } cases[] = {
      {"C:\\BBS\\GEN\\BLT1.TXT", dir / "disk/BBS/GEN/Blt1.txt"},
      {"c:\\bbs\\gen\\BLT2.TXT", dir / "disk/BBS/GEN/BLT2.TXT"},
      {"C:BBS\\GEN\\blt3.txt", dir / "C:BBS/GEN/blt3.txt"},
  };
  // The third case needs this directory beforehand, since a bulletin's missing directory is not
  // made for it.
  std::filesystem::create_directories(dir / "C:BBS/GEN");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Invocation invocation = Run({"1", "10", "U", c.name});
    // The drive link and the directory C:BBS are both looked up from here.
    invocation.working_directory = dir.path;
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
    // The message repeats the name as typed, backslashes and case included, even where the file
    // written is spelled otherwise.
    EXPECT_EQ(outcome.console, CreatedText(c.name));
    EXPECT_EQ(ReadFile(c.written), Golden("small_uploads.txt"));
  }
  // No file whose name holds a backslash.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path)) {
    // The walk does not follow the link C:, but it reaches the same files through disk.
    EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
  }
  // Just two entries show that BLT1.TXT did not become a second file beside Blt1.txt. Capitals
  // sort first, so BLT2.TXT leads.
  EXPECT_EQ(ListDirectory(dir / "disk/BBS/GEN"),
            (std::vector<std::string>{"BLT2.TXT", "Blt1.txt"}));
}

// A name with control bytes: the "Created" line keeps it as given, byte for
// byte, as the host's own tools print it; a message that tells what is
// wrong with it shows each control byte as \xNN, and --check shows the same.
TEST_F(BulletinNameTest, ControlBytesInNamesAreShownEscapedButCreatedKeepsTheName) {
  WriteBoard(SmallBoard());
  const std::string odd = dir / "b\x1b[1m\x07.txt";
  const std::string shown = dir / "b\\x1B[1m\\x07.txt";
  Outcome made = RunProcess(Run({"1", "10", "U", odd}));
  EXPECT_EQ(made.exit_code, 0) << made.output;
  EXPECT_EQ(made.console, CreatedText(odd));
  EXPECT_EQ(ReadFile(odd), Golden("small_uploads.txt"));

  const std::string long_list = dir / "names\x1b.txt";
  // 1048577 bytes, one more than an exclude file may hold.
  WriteFile(long_list, std::string((1 << 20) + 1, 'x'));
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> lists;
    std::string line;  // after "moltnray: "
  } cases[] = {
      {{},
       {"10", "U", odd, "5", "D", odd},
       shown + ": the same bulletin as " + shown + "; each list needs a file of its own"},
      {{"--exclude-file", odd},
       {"10", "U", odd},
       shown + ": the same file as the exclude file " + shown +
           "; a bulletin needs a file of its own"},
      {{"--exclude-file", long_list},
       {"10", "U", Bulletin()},
       dir / "names\\x1B.txt: longer than the 1048576 bytes (1 MiB) an exclude file may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The second case, for example, becomes --exclude-file, odd, 1, 10, U, odd; the check below
    // differs only by --check before the 1.
    std::vector<std::string> run = c.options;
    run.push_back("1");
    run.insert(run.end(), c.lists.begin(), c.lists.end());
    Outcome outcome = RunProcess(Run(run));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(outcome.console, BannerText() + "moltnray: " + c.line + "\n");
    std::vector<std::string> check = c.options;
    check.insert(check.end(), {"--check", "1"});
    check.insert(check.end(), c.lists.begin(), c.lists.end());
    Outcome checked = RunProcess(Run(check));
    EXPECT_EQ(checked.exit_code, 64);
    // The run puts its complaint on the console, while the check puts the same text in its output,
    // after the verdict.
    EXPECT_NE(checked.output.find("verdict: a run would stop: moltnray: " + c.line),
              std::string::npos)
        << checked.output;
  }
  // A wrong option as it was typed.
  Outcome wrong = RunProcess(Run({"--drive", "C\x1b", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(wrong.exit_code, 64);
  // Only the first line is compared, and it has no banner before it, unlike the refusals above.
  EXPECT_EQ(wrong.console.substr(0, wrong.console.find('\n')),
            "moltnray: invalid drive mapping 'C\\x1B' (expected LETTER=DIRECTORY)");
  // Still the uploads list: the refused pair, which also named this file for a downloads list,
  // wrote nothing to it.
  EXPECT_EQ(ReadFile(odd), Golden("small_uploads.txt"));
}

TEST_F(BulletinNameTest, LongNamesAreUsedWhole) {
  // The system directory and the bulletin well past 255 characters; the
  // user file's directory at 250, the most its length byte is ever given
  // here, so that users.dat is past 255.
  std::string deep = dir.path;
  // Three levels of 101 characters add 303 to the path, while each single name stays within the
  // usual limit of 255.
  for (char c : {'a', 'b', 'c'}) deep += "/" + std::string(100, c);
  std::filesystem::create_directories(deep);
  // The slash and the padding bring the path to exactly 250: with a 20-character dir.path, 229
  // letters are added. The subtraction is unsigned, so dir.path must be shorter than 249.
  // "/users.dat" then makes 260.
  std::string users = dir.path + "/" + std::string(250 - dir.path.size() - 1, 'u');
  std::filesystem::create_directories(users);
  // config.1 lies in one long directory and points to another, so both paths are put to the test
  // in one run.
  board::WriteFileBytes(deep + "/config.1", board::EncodeConfig(users));
  board::WriteFileBytes(users + "/users.dat", board::EncodeUsers(SmallBoard()));
  std::string bulletin = deep + "/" + std::string(200, 'n') + ".txt";

  Invocation invocation = Run({"1", "10", "U", bulletin});
  invocation.environment["SYSTEM"] = deep;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.console, CreatedText(bulletin));
  EXPECT_EQ(ReadFile(bulletin), Golden("small_uploads.txt"));
}

TEST_F(BulletinNameTest, ALinkToAFileNotMadeYetMakesItAndStaysALink) {
  WriteBoard(SmallBoard());
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0777), 0);
  // A relative target counts from the link's own directory. Here real exists and only new.txt is
  // missing, so the file can be made.
  ASSERT_EQ(::symlink("real/new.txt", Bulletin().c_str()), 0);
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(ReadFile(dir / "real/new.txt"), Golden("small_uploads.txt"));
  struct stat status;
  // lstat looks at the link itself; stat would follow it and report the new file.
  ASSERT_EQ(::lstat(Bulletin().c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(BulletinNameTest, ANameThatLeadsNowhereStopsWithNothingMade) {
  WriteBoard(SmallBoard());
  ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
  ASSERT_EQ(::symlink("missing/new.txt", (dir / "dangling").c_str()), 0);
  // Sub and SUB both match "sub" ignoring case and neither matches exactly, so there is no single
  // directory to choose. This needs a file system that tells case apart.
  ASSERT_EQ(::mkdir((dir / "Sub").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir / "SUB").c_str(), 0777), 0);
  const struct {
    const char* how;
    std::string name;
    const char* message;
  } cases[] = {
      {"empty", "", "Runtime error 003 at 0004:0001."},
      {"a missing directory", dir / "nowhere/BULL.TXT", "Runtime error 003 at 0004:0001."},
      {"a file as a directory", dir / "users.dat/BULL.TXT", "Runtime error 003 at 0004:0001."},
      {"a loop of links", dir / "loop-a", "Runtime error 003 at 0004:0001."},
      {"a link into a missing directory", dir / "dangling", "Runtime error 003 at 0004:0001."},
      {"two directories that match ignoring case", dir / "sub/BULL.TXT",
       "Runtime error 003 at 0004:0001."},
      {"a directory", dir / "Sub", "Runtime error 005 at 0004:0001."},
      {"a directory by a trailing slash", dir / "Sub/", "Runtime error 005 at 0004:0001."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<std::string> before = ListDirectory(dir.path);
    Invocation invocation = Run({"1", "10", "U", c.name});
    invocation.working_directory = dir.path;
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.output, std::string(c.message) + "\n");
    EXPECT_EQ(outcome.console, BannerText());
    // The listing holds names only and does not look into subdirectories, hence the separate look
    // into Sub, where the trailing slash case could leave a file.
    EXPECT_EQ(ListDirectory(dir.path), before);
    EXPECT_TRUE(ListDirectory(dir / "Sub").empty());
  }
}

}  // namespace
