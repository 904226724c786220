// Bulletins drawn from a template file: the built-in template printed and
// given back, a sysop's template with every field, and wrong or unreadable
// templates, which stop the run before anything is read or written.
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "board_fixture.h"

namespace {

// What the bulletin holds before a run. A run that stops early must leave exactly these bytes, so
// a bulletin that was emptied, cut short or redrawn shows up in a plain comparison.
constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";

// Every field, in a header and footer for all modes and a row for two.
constexpr const char* kEveryField =
    "The Dragon's Lair, a test of every field.\n"
    "%%header\n"
    "@X0FThe Dragon's Lair @X07- top {count} of {users:4} users - {date} {time}\n"
    "{date:%A %d.%m.%Y} {time:%H.%M.%S} {{braces}}\n"
    "%%row U C\n"
    "{rank:3}. {name:10}|{location:6}|{first:16}|{second:8}|\n"
    "     {name}/{location}/{uploaded}/{downloaded}/{calls:6}/{messages:1}/{rank}\n"
    "%%footer\n"
    "{total_uploaded:15} {total_downloaded:8} {total_calls} {total_messages:4}\n"
    "\x01\n";

// Gives each test its own small board with an older bulletin already in place. Tests put their
// template at TemplateFile() themselves, start the program through RunProcess and judge it by exit
// code, console, output and the bulletin's bytes.
class TemplateTest : public BoardTest {
 protected:
  void SetUp() override {
    WriteBoard(SmallBoard());
    WriteFile(Bulletin(), kEarlier);
  }

  // Lies in the test's own directory, so it is among the names ExpectRefused compares before and
  // after a run. Nothing is there until a test writes it.
  std::string TemplateFile() const { return dir / "board.tpl"; }

  // A run at a fixed time: 2026-12-24 23:05:09 UTC.
  Invocation At(Invocation invocation) const {
    invocation.environment["SOURCE_DATE_EPOCH"] = "1798153509";
    invocation.environment["TZ"] = "UTC";
    // The invocation came in by value, so the caller's copy keeps its own environment.
    return invocation;
  }

  // A run that stops on its template: one line and 64, the bulletin and the
  // directory as they were.
  void ExpectRefused(const Invocation& invocation, const std::string& line) {
    // Taken before the run, with the template already written: a temporary or half-written file
    // the run leaves behind then makes the two listings differ.
    std::vector<std::string> before = ListDirectory(dir.path);
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 64);
    // Compared whole, not searched: a second message, or a missing banner, fails as well.
    EXPECT_EQ(outcome.console, BannerText() + "moltnray: " + line + "\n");
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
    EXPECT_EQ(ListDirectory(dir.path), before);
  }
};

TEST_F(TemplateTest, PrintedTemplateGivenBackWritesEveryGolden) {
  Outcome printed = RunProcess(Run({"--print-template"}));
  EXPECT_EQ(printed.exit_code, 0);
  EXPECT_EQ(printed.console, "");
  // A %%row line without mode letters serves all modes, which lets this one printed file draw all
  // four kinds of table below. It is an assertion that ends the test, as the cases after it would
  // mean nothing without that section.
  ASSERT_NE(printed.output.find("\n%%row\n"), std::string::npos);
  WriteFile(TemplateFile(), printed.output);
  // The mode is taken in either case, but as a whole word: "Up" is not "U" and draws the downloads
  // table. WrongTemplateStopsWithItsPlaceBeforeAnyOtherFile relies on the same rule, where "x" is
  // reported as mode D.
  const struct {
    const char* mode;
    const char* golden;
  } cases[] = {{"U", "small_uploads.txt"},   {"u", "small_uploads.txt"},
               {"D", "small_downloads.txt"}, {"Up", "small_downloads.txt"},
               {"C", "small_callers.txt"},   {"c", "small_callers.txt"},
               {"M", "small_posters.txt"},   {"m", "small_posters.txt"}};
  for (const auto& c : cases) {
    Outcome outcome =
        RunProcess(Run({"--template", TemplateFile(), "1", "10", c.mode, Bulletin()}));
    EXPECT_EQ(outcome.exit_code, 0) << c.mode;
    EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
    EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), c.golden)) << c.mode;
  }
  // The same with CR LF line ends, as a DOS editor saves it, and an empty
  // table.
  std::string dos;
  // Each line feed grows to two bytes and any other byte is copied alone, so "a\n" becomes
  // "a\r\n".
  for (char c : printed.output) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteFile(TemplateFile(), dos);
  ASSERT_EQ(RunProcess(Run({"--template=" + TemplateFile(), "1", "0", "U", Bulletin()})).exit_code,
            0);
  // The same empty table without --template. The two files must be equal byte for byte, which
  // shows that the carriage returns of the template do not end up doubled in the bulletin.
  ASSERT_EQ(RunProcess(Run({"1", "0", "U", dir / "plain.txt"})).exit_code, 0);
  EXPECT_EQ(ReadFile(Bulletin()), ReadFile(dir / "plain.txt"));
}

TEST_F(TemplateTest, EveryFieldRendersAsWritten) {
  WriteFile(TemplateFile(), kEveryField);
  // Only U and C are drawn because kEveryField's row section names just those two; the lower-case
  // "c" must find the section written as "C".
  const struct {
    const char* mode;
    const char* golden;
  } cases[] = {{"U", "template/every_field_uploads.txt"},
               {"c", "template/every_field_callers.txt"}};
  for (const auto& c : cases) {
    // One golden serves both thread counts: ranks, totals and the order of rows may not depend on
    // how the work is divided.
    for (const char* threads : {"1", "4"}) {
      // The template prints the date and time, so the golden can only match when the clock is
      // fixed by At().
      Invocation run = At(Run({"--template", TemplateFile(), "1", "4", c.mode, Bulletin()}));
      run.environment["MOLTNRAY_THREADS"] = threads;
      Outcome outcome = RunProcess(run);
      EXPECT_EQ(outcome.exit_code, 0) << c.mode;
      EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
      EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), c.golden)) << c.mode;
    }
  }
}

// The README's examples, as a sysop would start them.
TEST_F(TemplateTest, ReadmeExamplesRenderTheirGoldens) {
  // The templates are read from beside the goldens through GoldenPath, not written by the test, so
  // the file a case names is the very one that is rendered.
  const struct {
    const char* file;
    const char* mode;
    const char* golden;
  } cases[] = {{"template/dragons_lair.tpl", "U", "template/dragons_lair_uploads.txt"},
               {"template/dragons_lair.tpl", "C", "template/dragons_lair_callers.txt"},
               {"template/plain.tpl", "M", "template/plain_posters.txt"}};
  for (const auto& c : cases) {
    Outcome outcome =
        RunProcess(At(Run({"--template", GoldenPath(c.file), "1", "10", c.mode, Bulletin()})));
    EXPECT_EQ(outcome.exit_code, 0) << c.golden;
    EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), c.golden));
  }
}

TEST_F(TemplateTest, DateAndTimeAreTheRunsLocalTime) {
  // The row section is empty but has to be there, since a template without one for the mode is
  // refused. With no row text the bulletin is the header line alone and can be compared whole.
  WriteFile(TemplateFile(), "%%header\n{date} {time} {date:%d.%m.%Y}\n%%row\n");
  // In a POSIX TZ string the offset counts westward, so "UTC-2" is two hours ahead of UTC: 23:05
  // on the 24th becomes 01:05 on the 25th, and the date must move along with the hour. The epoch
  // "0" must count as a moment of its own and not as an unset variable.
  const struct {
    const char* epoch;
    const char* zone;
    const char* header;
  } cases[] = {
      {"1798153509", "UTC", "2026-12-24 23:05 24.12.2026\r\n"},
      {"1798153509", "UTC-2", "2026-12-25 01:05 25.12.2026\r\n"},
      {"0", "UTC", "1970-01-01 00:00 01.01.1970\r\n"},
  };
  for (const auto& c : cases) {
    Invocation run = Run({"--template", TemplateFile(), "1", "10", "U", Bulletin()});
    run.environment["SOURCE_DATE_EPOCH"] = c.epoch;
    run.environment["TZ"] = c.zone;
    ASSERT_EQ(RunProcess(run).exit_code, 0);
    EXPECT_EQ(ReadFile(Bulletin()), c.header) << c.epoch << " " << c.zone;
  }
}

TEST_F(TemplateTest, WrongTemplateStopsWithItsPlaceBeforeAnyOtherFile) {
  // Each place is line:column, both from 1. In "{rank}. {nmae}" the first field takes columns 1 to
  // 6, the dot 7 and the space 8, so the unknown field is at 9. A bad width or format is placed at
  // the offending character, not at its brace: "abc" in "{name:abc}" is at 7. A missing row
  // section is placed on the line after the last one, so three lines give 4:1.
  const struct {
    std::string text;
    std::string mode;
    std::string where;
  } cases[] = {
      {"%%row\n{rank}. {nmae}\n", "U", ":2:9: no field is called {nmae}"},
      {"%%row\n{name:abc}\n", "U", ":2:7: a width is a number from 0 to 255, not 'abc'"},
      {"%%header\n{date:%Y-%q}\n%%row\n", "U", ":2:10: a date or time format knows no '%q'"},
      {"%%row\r\nok\r\n{rank\r\n", "U", ":3:1: a '{' without its '}' (write {{ for a '{')"},
      {"%%row U\n{rank}\n%%footer\n", "C", ":4:1: no %%row section for mode C"},
      {"%%row U\n{rank}\n", "x", ":3:1: no %%row section for mode D"},
      {"\xEF\xBB\xBF%%row\n{rank} \xE2\x82\xAC", "M",
       ":2:8: '\xE2\x82\xAC' is no character of code page 437"},
      // Too long: the place of the first byte past the bound, in the
      // columns the other errors count.
      {std::string(65537, ' '), "U", ":1:65537: longer than the 65536 bytes a template may hold"},
      {std::string(65535, 'a') + "\r\n", "U",
       ":1:65537: longer than the 65536 bytes a template may hold"},
      {[] {
         std::string lines;
         for (int i = 0; i < 32768; ++i) lines += "a\n";
         return lines + "b";
       }(),
       "U", ":32769:1: longer than the 65536 bytes a template may hold"},
      {[] {
         std::string text = "\xEF\xBB\xBF";
         // The mark takes 3 bytes, leaving 65533: 32766 whole two-byte characters and the first
         // byte of the next. The byte past the bound is thus in character 32767. The column counts
         // characters, not bytes, and leaves the mark out.
         for (int i = 0; i < 32768; ++i) text += "\xC3\xA9";
         return text;
       }(),
       "U", ":1:32767: longer than the 65536 bytes a template may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    WriteFile(TemplateFile(), c.text);
    // Read before the exclude file and the configuration: neither exists.
    Invocation run = Run({"--exclude-file", dir / "none.txt", "--template", TemplateFile(), "9",
                          "10", c.mode, Bulletin()});
    ExpectRefused(run, TemplateFile() + c.where);
  }
  // A device without end is read no further than a template may be long.
  Invocation endless = Run({"--template", "/dev/zero", "1", "10", "U", Bulletin()});
#ifndef MOLTNRAY_SANITIZED
  // One GiB, so that a run which went on reading would fail here instead of eating the machine's
  // memory. Sanitizers reserve far more address space than this for themselves, hence the guard.
  endless.address_space_limit = 1L << 30;
#endif
  ExpectRefused(endless, "/dev/zero:1:65537: longer than the 65536 bytes a template may hold");
}

// A template's name and its text reach the console and --check's report
// whole, each control byte as \xNN: no escape sequence reaches the terminal
// and a NUL cuts nothing short.
TEST_F(TemplateTest, ControlBytesInAWrongTemplateAreShownEscaped) {
  // The escape byte is in the file's name here, so the last case tests the path in the message and
  // not the template's text.
  const std::string odd = dir / "odd\x1b.tpl";
  // The text with a NUL is built with its length, 21 bytes, because a std::string made from a bare
  // literal would end at the NUL and the case would test nothing.
  const struct {
    std::string file;
    std::string text;
    std::string shown;  // the line after "moltnray: "
  } cases[] = {
      {TemplateFile(), "%%row\n{\x1b[2J}\n",
       TemplateFile() + ":2:1: no field is called {\\x1B[2J}"},
      {TemplateFile(), std::string("%%row\n{na\0me} {rank}\n", 21),
       TemplateFile() + ":2:1: no field is called {na\\x00me}"},
      {TemplateFile(), "%%row\n{name:\t}\n",
       TemplateFile() + ":2:7: a width is a number from 0 to 255, not '\\x09'"},
      {odd, "%%row U\n{rank}\n", dir / "odd\\x1B.tpl:3:1: no %%row section for mode D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    WriteFile(c.file, c.text);
    ExpectRefused(Run({"--template", c.file, "1", "10", "D", Bulletin()}), c.shown);
    // The same template under --check, whose report goes to the output instead: the message must
    // be escaped alike in its template line and in its verdict.
    Outcome checked =
        RunProcess(Run({"--template", c.file, "--check", "1", "10", "D", Bulletin()}));
    EXPECT_EQ(checked.exit_code, 64);
    EXPECT_NE(checked.output.find("\ntemplate: " + c.shown + "\n"), std::string::npos)
        << checked.output;
    EXPECT_NE(checked.output.find("verdict: a run would stop: " + c.shown), std::string::npos)
        << checked.output;
    for (char byte : checked.output + checked.console) {
      // The cast matters where char is signed: a byte from 0x80 up would be negative, and so below
      // 0x20, and be taken for a control byte.
      EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 && byte != '\r' && byte != '\n')
          << checked.output;
    }
  }
}

TEST_F(TemplateTest, UnreadableTemplateStopsWithItsErrorNumber) {
  WriteFile(TemplateFile(), "%%row\n{rank}\n");
  ::chmod(TemplateFile().c_str(), 0);
  ::mkdir((dir / "folder").c_str(), 0755);
  // The exit code is the number in the message: 2 for a missing file, 3 for a missing directory on
  // the way, 5 for a directory or a file that may not be read.
  const struct {
    std::string file;
    bool as_nobody;
    const char* message;
    int exit_code;
  } cases[] = {
      {dir / "none.tpl", false, "Runtime error 002 at 0007:0001.\n", 2},
      {dir / "none/board.tpl", false, "Runtime error 003 at 0007:0001.\n", 3},
      {dir / "folder", false, "Runtime error 005 at 0007:0001.\n", 5},
      {TemplateFile(), true, "Runtime error 005 at 0007:0001.\n", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Mode 0 does not keep root from reading, so this case needs a run under another uid, and only
    // root can start one. Without root the case is skipped.
    if (c.as_nobody && ::geteuid() != 0) continue;
    // Before the exclude file, which cannot be read either.
    Invocation run =
        Run({"--template", c.file, "--exclude-file", dir / "none.txt", "1", "10", "U", Bulletin()});
    if (c.as_nobody) run = AsNobody(run);
    Outcome outcome = RunProcess(run);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    // Unlike a wrong template, whose line is on the console, an unreadable one is reported on the
    // output, and the console holds just the banner.
    EXPECT_EQ(outcome.output, c.message);
    EXPECT_EQ(outcome.console, BannerText());
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
  }
}

TEST_F(TemplateTest, CheckReadsTheTemplateFirst) {
  WriteFile(TemplateFile(), "comment\n%%row\n{rank} {first:x}\n");
  const struct {
    std::vector<std::string> arguments;
    std::string lines;
    int exit_code;
  } cases[] = {
      {{"--check", "--template", TemplateFile(), "1"},
       "template: " + TemplateFile() + "\ntemplate: " + TemplateFile() +
           ":3:15: a width is a number from 0 to 255, not 'x'\n",
       64},
      {{"--template", dir / "none.tpl", "--check", "7"},
       "template: " + (dir / "none.tpl") + " cannot be read (error 2; " + dir.path +
           " exists, none.tpl does not)\n",
       2},
  };
  // Matched to cases by index, so a case added there needs its verdict at the same position here.
  const std::string verdicts[] = {
      "verdict: a run would stop: " + TemplateFile() +
          ":3:15: a width is a number from 0 to 255, not 'x' (exit code 64)\n",
      "verdict: a run would stop: Runtime error 002 at 0007:0001. (exit code 2)\n",
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Outcome outcome = RunProcess(Run(cases[i].arguments));
    std::string output;
    for (char c : outcome.output) {
      // Carriage returns are dropped so that the expected lines can be written with plain line
      // feeds.
      if (c != '\r') output += c;
    }
    EXPECT_EQ(outcome.exit_code, cases[i].exit_code);
    // Compared with the start of the report, not searched for in it: the template's lines have to
    // come before all others. The verdict comes later and is only looked for.
    EXPECT_EQ(output.substr(0, cases[i].lines.size()), cases[i].lines);
    EXPECT_NE(output.find(verdicts[i]), std::string::npos) << output;
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
  }
  WriteFile(TemplateFile(), "%%row\n{rank}\n");
  Outcome right = RunProcess(Run({"--check", "--template", TemplateFile(), "1"}));
  EXPECT_EQ(right.exit_code, 0);
  EXPECT_NE(right.output.find("verdict: a run would work"), std::string::npos) << right.output;
}

TEST_F(TemplateTest, OptionFormsAreThoseOfGnuTools) {
  Outcome missing = RunProcess(Run({"--template"}));
  EXPECT_EQ(missing.exit_code, 64);
  // No banner here: wrong options are answered before the program introduces itself, unlike a
  // template that turns out wrong.
  EXPECT_EQ(missing.console,
            "moltnray: option '--template' requires an argument\n"
            "Try 'moltnray --help' for more information.\n");
  Outcome help = RunProcess(Run({"--help"}));
  EXPECT_NE(help.output.find("--template FILE"), std::string::npos);
  EXPECT_NE(help.output.find("--print-template"), std::string::npos);
  // The word after it is its argument: a run's operands there are wrong,
  // and no run is made.
  Outcome printed = RunProcess(Run({"--print-template", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(printed.exit_code, 64);
  EXPECT_EQ(printed.output, "");
  EXPECT_EQ(printed.console,
            "moltnray: invalid argument '1' for '--print-template' (expected 'builtin' or "
            "'plain')\nTry 'moltnray --help' for more information.\n");
  EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
}

// The built-in title line as an editor saves it in UTF-8 without a mark
// (iconv -f CP437 -t UTF-8): 0xB7 became E2 95 96.
constexpr const char* kUtf8Title =
    "Saved as UTF-8.\n"
    "%%header\n"
    "@X0F  __ _@X02\xE2\x95\x96@X65The TOP {count:2} Best Uploaders!@X02\xE2\x95\x96_ __\n"
    "%%row\n"
    "{rank:2}. {name}\n";

TEST_F(TemplateTest, AUtf8TemplateWithoutAMarkIsReadAsCodePage437WithAWarning) {
  WriteFile(TemplateFile(), kUtf8Title);
  const std::string warning = "moltnray: warning: " + TemplateFile() +
                              ":3:15: the template is UTF-8 ('\xE2\x95\x96' here) without a "
                              "byte-order mark, so it is read as code page 437 and such "
                              "characters come out as others: save it with a UTF-8 byte-order "
                              "mark, or in code page 437\n";
  Outcome outcome = RunProcess(Run({"--template", TemplateFile(), "1", "1", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 0);
  std::string created = CreatedText(Bulletin());
  // CreatedText starts with the banner, so cutting that off leaves the closing text; the warning
  // has to stand between the two.
  EXPECT_EQ(outcome.console, BannerText() + warning + created.substr(BannerText().size()));
  // Its bytes stand as they are, each a character of code page 437.
  EXPECT_EQ(ReadFile(Bulletin()),
            "@X0F  __ _@X02\xE2\x95\x96@X65The TOP  1 Best Uploaders!@X02\xE2\x95\x96_ __\r\n"
            " 1. Grace Hopper\r\n");

  Outcome quiet =
      RunProcess(Run({"--quiet", "--template", TemplateFile(), "1", "1", "U", Bulletin()}));
  EXPECT_EQ(quiet.exit_code, 0);
  // A warning is no line of success: --quiet keeps it.
  EXPECT_EQ(quiet.console, warning);

  ExpectCheck(Run({"--template", TemplateFile(), "--check", "1"}), "template_utf8.txt", 0);

  // With the mark, or in code page 437, nothing is said.
  WriteFile(TemplateFile(), std::string("\xEF\xBB\xBF") + kUtf8Title);
  outcome = RunProcess(Run({"--template", TemplateFile(), "1", "1", "U", Bulletin()}));
  EXPECT_EQ(outcome.console, created);
  // A lone 0xB7 is not valid UTF-8, so bytes above 0x7F do not by themselves bring the warning.
  WriteFile(TemplateFile(), "%%header\n\xB7 TOP \xB7\n%%row\n{name}\n");
  outcome = RunProcess(Run({"--template", TemplateFile(), "1", "1", "U", Bulletin()}));
  EXPECT_EQ(outcome.console, created);
}

// Takes exactly two hex digits after "@X", so text that follows and looks like hex stays:
// "@X07Best" becomes "Best".
std::string WithoutColourCodes(const std::string& bulletin) {
  return std::regex_replace(bulletin, std::regex("@X[0-9A-Fa-f]{2}"), "");
}

TEST_F(TemplateTest, PlainTemplateIsTheBuiltInArtWithoutColourCodes) {
  Outcome builtin = RunProcess(Run({"--print-template"}));
  for (std::string form : {"builtin", "--print-template=builtin"}) {
    std::vector<std::string> words = {"--print-template", form};
    // The form with "=" is one word holding option and argument; "builtin" alone has to follow the
    // option as a second word.
    if (form[0] == '-') words = {form};
    Outcome same = RunProcess(Run(words));
    EXPECT_EQ(same.exit_code, 0) << form;
    EXPECT_EQ(same.output, builtin.output) << form;
  }
  Outcome plain = RunProcess(Run({"--print-template", "plain"}));
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.console, "");
  EXPECT_TRUE(MatchesGolden(plain.output, "template/builtin_plain.tpl"));
  EXPECT_EQ(RunProcess(Run({"--print-template=plain"})).output, plain.output);

  // Given back, it draws every mode's bulletin of the built-in art, line
  // for line, without a colour code, the end-of-display byte kept.
  WriteFile(TemplateFile(), plain.output);
  const struct {
    const char* mode;
    const char* golden;
  } cases[] = {{"U", "small_uploads.txt"},
               {"D", "small_downloads.txt"},
               {"C", "small_callers.txt"},
               {"M", "small_posters.txt"}};
  for (const auto& c : cases) {
    Outcome outcome =
        RunProcess(Run({"--template", TemplateFile(), "1", "10", c.mode, Bulletin()}));
    EXPECT_EQ(outcome.exit_code, 0) << c.mode;
    std::string bulletin = ReadFile(Bulletin());
    // The expected text is derived from the coloured goldens, so a change to the built-in art must
    // reach the plain template too or this fails.
    EXPECT_EQ(bulletin, WithoutColourCodes(Golden(c.golden))) << c.mode;
    // Catches what the comparison would let pass: an "@X" without two hex digits is left in place
    // by WithoutColourCodes and could stand in both texts.
    EXPECT_EQ(bulletin.find("@X"), std::string::npos) << c.mode;
    EXPECT_TRUE(bulletin.ends_with("\r\n\x01\r\n")) << c.mode;
  }
}

}  // namespace
