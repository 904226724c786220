// Several lists in one run: NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]...
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"

namespace {

using ListsTest = BoardTest;

// Put in a bulletin's place before a run; finding it unchanged afterwards shows that the run did
// not replace the file.
const std::string kEarlier = "the earlier bulletin\r\n";

// The console of a run that wrote `names`, in that order.
std::string CreatedLines(const std::vector<std::string>& names) {
  std::string text = BannerText();
  for (const std::string& name : names) text += "  .-.---> Created " + name + " successfully.\n";
  // The closing line comes once, after the last name, and not once for each list. A run that stops
  // part way never prints it, so such a test has to build its text by hand.
  return text + " -' `-'\n";
}

// Five lists share one run and each must match what a run with that list alone gives: four against
// stored bulletins, the fifth against a fresh run. The lower-case m must act as M, and the console
// names the files in command-line order.
TEST_F(ListsTest, EachBulletinIsTheOneItsOwnRunWrites) {
  WriteBoard(SmallBoard());
  const std::string names[] = {dir / "UL.TXT", dir / "DL.TXT", dir / "CL.TXT", dir / "ML.TXT",
                               dir / "TOP3.TXT"};
  Outcome outcome = RunProcess(Run({"1", "10", "U", names[0], "10", "D", names[1], "10", "C",
                                    names[2], "10", "m", names[3], "3", "U", names[4]}));
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.console, CreatedLines({names[0], names[1], names[2], names[3], names[4]}));
  EXPECT_EQ(outcome.output, "");
  EXPECT_TRUE(MatchesGolden(ReadFile(names[0]), "small_uploads.txt"));
  EXPECT_TRUE(MatchesGolden(ReadFile(names[1]), "small_downloads.txt"));
  EXPECT_TRUE(MatchesGolden(ReadFile(names[2]), "small_callers.txt"));
  EXPECT_TRUE(MatchesGolden(ReadFile(names[3]), "small_posters.txt"));
  // The same mode twice, with another size, as a run of its own writes it.
  Outcome alone = RunProcess(Run({"1", "3", "U", Bulletin()}));
  ASSERT_EQ(alone.exit_code, 0);
  // The two files have different names, so equality also shows that a bulletin's text does not
  // depend on its own name or on the lists written before it.
  EXPECT_EQ(ReadFile(names[4]), ReadFile(Bulletin()));
}

TEST_F(ListsTest, ExclusionsAndThreadsServeEveryList) {
  // The first two numbers repeat, so many users tie on them: (i * 37) % 101 is 37 for users 1, 102
  // and 203. The last two are distinct for all 300 users. Ties must fall the same way whatever the
  // thread count.
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 300; ++i) {
    users.push_back({"user " + std::to_string(i), "here", (i * 37) % 101, (i * 53) % 89,
                     static_cast<double>((i * 7919) % 1000),
                     static_cast<double>((i * 104729) % 997)});
  }
  WriteBoard(users);
  const char* modes[] = {"U", "D", "C", "M"};
  for (const char* threads : {"1", "4"}) {
    std::vector<std::string> arguments = {"--exclude", "user 7", "1"};
    for (const char* mode : modes) {
      // Builds --exclude "user 7" 1 25 U <dir>/U.TXT 25 D <dir>/D.TXT and so on: the option is
      // given once, before NODE, and has to hold for all four lists.
      arguments.insert(arguments.end(), {"25", mode, dir / (std::string(mode) + ".TXT")});
    }
    Invocation several = Run(arguments);
    several.environment["MOLTNRAY_THREADS"] = threads;
    // 300 users do not divide evenly by this setting: 42 x 7 = 294 leaves 6.
    several.environment["MOLTNRAY_BLOCK_RECORDS"] = "7";
    ASSERT_EQ(RunProcess(several).exit_code, 0) << threads;
    for (const char* mode : modes) {
      // The reference is the plainest run, with one list, one thread and no block setting, so a
      // difference points to the sharing of lists or of work.
      Invocation alone = Run({"--exclude", "user 7", "1", "25", mode, Bulletin()});
      alone.environment["MOLTNRAY_THREADS"] = "1";
      ASSERT_EQ(RunProcess(alone).exit_code, 0);
      EXPECT_EQ(ReadFile(dir / (std::string(mode) + ".TXT")), ReadFile(Bulletin()))
          << mode << " on " << threads << " threads";
    }
  }
}

TEST_F(ListsTest, AWrongOperandCountShowsTheSyntax) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), kEarlier);
  // After NODE the operands must come in threes. These leave 4, 5 and 7 of them; in the last, two
  // complete lists are followed by a stray word, and still neither may be written.
  const std::vector<std::vector<std::string>> wrong = {
      {"1", "10", "U", Bulletin(), "5"},
      {"1", "10", "U", Bulletin(), "5", "D"},
      {"1", "10", "U", Bulletin(), "5", "D", dir / "DL.TXT", "7"},
  };
  for (const std::vector<std::string>& arguments : wrong) {
    Outcome outcome = RunProcess(Run(arguments));
    EXPECT_EQ(outcome.exit_code, 64) << arguments.size();
    EXPECT_EQ(outcome.console, BannerText() + SyntaxText());
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
    EXPECT_FALSE(FileExists(dir / "DL.TXT"));
  }
}

TEST_F(ListsTest, TwoListsOfOneFileAreAWrongCommandLine) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), kEarlier);
  ASSERT_EQ(::symlink(Bulletin().c_str(), (dir / "LINK.TXT").c_str()), 0);
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "HARD.TXT").c_str()), 0);
  const std::string first = dir / "FIRST.TXT";
  // The same file by its name again, another case, a DOS name, a link and
  // a hard link; and two new names that differ only in case.
  const struct {
    std::string a;
    std::string b;
    // Options that go before NODE; just the DOS name needs one, to say which directory C: stands
    // for.
    std::vector<std::string> drive;
  } cases[] = {
      {Bulletin(), Bulletin(), {}},
      {Bulletin(), dir / "bull.txt", {}},
      {Bulletin(), "C:\\BULL.TXT", {"--drive", "C=" + dir.path}},
      {Bulletin(), dir / "LINK.TXT", {}},
      {dir / "HARD.TXT", Bulletin(), {}},
      {dir / "NEW.TXT", dir / "new.txt", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.drive;
    // The first list is a good one with a name of its own. It comes before the clashing pair, so
    // its absence afterwards shows that the names are compared before anything is written. The two
    // new names have no file yet to compare by identity, so their spelling has to decide, without
    // regard to case.
    arguments.insert(arguments.end(), {"1", "5", "D", first, "10", "U", c.a, "3", "C", c.b});
    Outcome outcome = RunProcess(Run(arguments));
    EXPECT_EQ(outcome.exit_code, 64) << c.b;
    // The later name comes first in the message and the one it repeats second, both as typed: the
    // DOS name keeps its backslash and is not shown as the path it leads to.
    EXPECT_EQ(outcome.console, BannerText() + "moltnray: " + c.b + ": the same bulletin as " + c.a +
                                   "; each list needs a file of its own\n");
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier) << c.b;
    EXPECT_FALSE(FileExists(first)) << c.b;
    EXPECT_FALSE(FileExists(dir / "NEW.TXT"));
  }
}

// A bulletin may not be a file the run reads: the template or an exclude
// file, by any name. A run refuses it as a wrong command line before any
// bulletin is written, and --check says the same.
TEST_F(ListsTest, ABulletinThatIsAFileTheRunReadsIsAWrongCommandLine) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), kEarlier);
  const std::string layout = "%%row\n{rank}. {name}\n";
  const std::string tpl = dir / "my.tpl";
  const std::string names = dir / "names.txt";
  const std::string more = dir / "more.txt";
  WriteFile(tpl, layout);
  WriteFile(names, "Ada Lovelace\n");
  WriteFile(more, "; none\n");
  ASSERT_EQ(::symlink(tpl.c_str(), (dir / "LINK.TPL").c_str()), 0);
  ASSERT_EQ(::link(names.c_str(), (dir / "HARD.TXT").c_str()), 0);
  // The file is reached by its own name, in another case, through a symbolic link, a hard link and
  // a DOS name. Both names in the message are the ones given on the command line. When one file is
  // template and exclude file at once, the message calls it the template.
  const struct {
    std::vector<std::string> options;
    std::string bulletin;  // the second list's
    std::string line;      // after "moltnray: "
  } cases[] = {
      {{"--template", tpl}, tpl, tpl + ": the same file as the template " + tpl},
      {{"--template", tpl},
       dir / "MY.TPL",
       dir / "MY.TPL" + ": the same file as the template " + tpl},
      {{"--template", dir / "LINK.TPL"},
       tpl,
       tpl + ": the same file as the template " + dir / "LINK.TPL"},
      {{"--exclude-file", names}, names, names + ": the same file as the exclude file " + names},
      {{"--exclude-file", more, "--exclude-file", names},
       dir / "HARD.TXT",
       dir / "HARD.TXT" + ": the same file as the exclude file " + names},
      {{"--drive", "C=" + dir.path, "--exclude-file", "C:\\MORE.TXT"},
       "C:\\more.txt",
       "C:\\more.txt: the same file as the exclude file C:\\MORE.TXT"},
      // The template and an exclude file may be one file; the bulletin is
      // neither.
      {{"--template", tpl, "--exclude-file", tpl},
       tpl,
       tpl + ": the same file as the template " + tpl},
  };
  const std::string first = dir / "FIRST.TXT";
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"1", "5", "U", first, "3", "D", c.bulletin});
    Outcome outcome = RunProcess(Run(arguments));
    EXPECT_EQ(outcome.exit_code, 64) << c.line;
    EXPECT_EQ(outcome.console,
              BannerText() + "moltnray: " + c.line + "; a bulletin needs a file of its own\n");
    EXPECT_EQ(outcome.output, "");
    EXPECT_FALSE(FileExists(first)) << c.line;
    // Opening any of these for writing could already have emptied it, so the contents are compared
    // and not just the exit code.
    EXPECT_EQ(ReadFile(tpl), layout);
    EXPECT_EQ(ReadFile(names), "Ada Lovelace\n");
    EXPECT_EQ(ReadFile(more), "; none\n");

    std::vector<std::string> check = c.options;
    check.insert(check.end(), {"--check", "1", "5", "U", first, "3", "D", c.bulletin});
    Outcome checked = RunProcess(Run(check));
    EXPECT_EQ(checked.exit_code, 64) << c.line;
    // The leading line break ties the match to the start of a line in the report. The same words
    // must come back in the verdict, so a reader of --check sees exactly what the run would say.
    EXPECT_NE(checked.output.find("\nbulletin read by the run: " + c.line +
                                  "; a bulletin needs a file of its own\n"),
              std::string::npos)
        << checked.output;
    EXPECT_NE(checked.output.find("verdict: a run would stop: moltnray: " + c.line),
              std::string::npos)
        << checked.output;
  }
  // The same check for --check NODE OUTFILE.
  Outcome one = RunProcess(Run({"--template", tpl, "--check", "1", tpl}));
  EXPECT_EQ(one.exit_code, 64);
  EXPECT_NE(one.output.find("verdict: a run would stop: moltnray: " + tpl +
                            ": the same file as the template " + tpl),
            std::string::npos)
      << one.output;

  // The template serves as an exclude file too, and a device may be both.
  Outcome both = RunProcess(Run({"--template", tpl, "--exclude-file", tpl, "--exclude-file",
                                 "/dev/null", "1", "5", "U", Bulletin(), "5", "U", "/dev/null"}));
  EXPECT_EQ(both.exit_code, 0) << both.console << both.output;
  EXPECT_EQ(ReadFile(tpl), layout);
  // The same command line under --check must agree with the run: a file shared by two readers, or
  // a device read and written, is no clash.
  Outcome checked =
      RunProcess(Run({"--template", tpl, "--exclude-file", tpl, "--exclude-file", "/dev/null",
                      "--check", "1", "5", "U", Bulletin(), "5", "U", "/dev/null"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
}

TEST_F(ListsTest, ARefusedNameStopsTheRunBeforeAnythingIsWritten) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), kEarlier);
  // The bad name is always in the second list, behind a good one. The earlier text still in the
  // first bulletin, and a console without a Created line, show that all names are tried before the
  // first list is written.
  const struct {
    std::string name;
    std::string stop;
  } cases[] = {
      {dir / "missing/DL.TXT", "Runtime error 003 at 0004:0001.\n"},
      {dir / "config.1", "Runtime error 005 at 0004:0001.\n"},
      {dir.path, "Runtime error 005 at 0004:0001.\n"},
  };
  for (const auto& c : cases) {
    Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin(), "10", "D", c.name}));
    EXPECT_EQ(outcome.output, c.stop) << c.name;
    EXPECT_EQ(outcome.console, BannerText());
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier) << c.name;
  }
}

TEST_F(ListsTest, AStopPartWayLeavesTheEarlierBulletinsNewAndTheRestAsTheyWere) {
  // The first bulletin fits a file-size limit, the second does not.
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 200; ++i) {
    users.push_back({"user " + std::to_string(i), "somewhere", i, i, 1000.0 * i, 2000.0 * i});
  }
  WriteBoard(users);
  const std::string small = dir / "SMALL.TXT";
  const std::string large = dir / "LARGE.TXT";
  WriteFile(small, kEarlier);
  WriteFile(large, kEarlier);
  // The limit applies to each file by itself. With -1 the second list takes in all 200 users, and
  // rows of 41 bytes would already pass it (200 x 41 = 8200), while the two rows of the first list
  // stay far below.
  Invocation run = Run({"1", "2", "U", small, "-1", "D", large});
  run.file_size_limit = 8192;
  Outcome outcome = RunProcess(run);
  EXPECT_EQ(outcome.exit_code, 101);
  EXPECT_EQ(outcome.output, "Runtime error 101 at 0004:0004.\n");
  EXPECT_EQ(outcome.console, BannerText() + "  .-.---> Created " + small + " successfully.\n");
  Outcome alone = RunProcess(Run({"1", "2", "U", Bulletin()}));
  ASSERT_EQ(alone.exit_code, 0);
  EXPECT_EQ(ReadFile(small), ReadFile(Bulletin()));
  // The earlier text survives whole, so the new one was not being written over it when the limit
  // struck.
  EXPECT_EQ(ReadFile(large), kEarlier);
  // BULL.TXT comes from the comparison run just above. No other name may appear: the unfinished
  // second bulletin has to leave no file behind.
  EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"BULL.TXT", "LARGE.TXT", "SMALL.TXT",
                                                               "config.1", "users.dat"}));
}

}  // namespace
