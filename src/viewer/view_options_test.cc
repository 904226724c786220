/*
 * Feeds short argument lists to the parser through a helper that builds an argv like main's, and
 * compares the fields or the message that come back. Many cases share one process, so they also
 * show that no parse depends on the one before it.
 */
#include "viewer/view_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace viewer {
namespace {

ViewOptions Parse(std::vector<std::string> arguments) {
  // getopt_long starts reading at argv[1]; without a program name the first argument would be
  // skipped.
  arguments.insert(arguments.begin(), "bulletin-view");
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, so they are taken only after the insert,
  // which may move the strings. The result holds its own std::string copies and outlives them.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  // argv ends with a null pointer that argc does not count: {"--html", "B"} gives argc 3 and four
  // pointers.
  argv.push_back(nullptr);
  return ParseViewOptions(static_cast<int>(arguments.size()), argv.data());
}

TEST(ViewOptions, EachFormAndColourChoice) {
  const struct {
    std::vector<std::string> arguments;
    OutputForm form;
    ColourChoice colour;
    const char* file;
  } cases[] = {
      {{}, OutputForm::kText, ColourChoice::kAuto, "-"},
      {{"B.TXT"}, OutputForm::kText, ColourChoice::kAuto, "B.TXT"},
      {{"-"}, OutputForm::kText, ColourChoice::kAuto, "-"},
      {{"--plain", "B"}, OutputForm::kText, ColourChoice::kNever, "B"},
      {{"--html", "B"}, OutputForm::kHtml, ColourChoice::kAuto, "B"},
      {{"--ans", "B"}, OutputForm::kAnsiArt, ColourChoice::kAuto, "B"},
      {{"--color", "B"}, OutputForm::kText, ColourChoice::kAlways, "B"},
      {{"--color=always", "B"}, OutputForm::kText, ColourChoice::kAlways, "B"},
      {{"--color=never", "B"}, OutputForm::kText, ColourChoice::kNever, "B"},
      {{"--plain", "--color=auto", "B"}, OutputForm::kText, ColourChoice::kAuto, "B"},
      // The value belongs to the option only after "=", as in GNU ls.
      {{"--color", "never"}, OutputForm::kText, ColourChoice::kAlways, "never"},
      {{"--col=never", "B"}, OutputForm::kText, ColourChoice::kNever, "B"},
      {{"--an", "B"}, OutputForm::kAnsiArt, ColourChoice::kAuto, "B"},
      {{"B", "--html"}, OutputForm::kHtml, ColourChoice::kAuto, "B"},
      {{"--html", "--plain", "B"}, OutputForm::kText, ColourChoice::kNever, "B"},
      {{"--", "--html"}, OutputForm::kText, ColourChoice::kAuto, "--html"},
      {{"--ans", "--", "-"}, OutputForm::kAnsiArt, ColourChoice::kAuto, "-"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The joined arguments serve only to name the case when a check fails.
    for (const std::string& argument : c.arguments) shown += argument + " ";
    ViewOptions options = Parse(c.arguments);
    EXPECT_EQ(options.error, "") << shown;
    EXPECT_EQ(options.form, c.form) << shown;
    EXPECT_EQ(options.colour, c.colour) << shown;
    EXPECT_EQ(options.file, c.file) << shown;
    // No row asks for help or the version, so a flag set here would come from a misread option.
    EXPECT_FALSE(options.help || options.version) << shown;
  }
}

TEST(ViewOptions, HelpAndVersion) {
  EXPECT_TRUE(Parse({"--help"}).help);
  // -h does not stop the parse: "B" is still taken as the file, and no error hides the flag.
  EXPECT_TRUE(Parse({"-h", "B"}).help);
  // "--he" fits only --help. "--h" fits --html as well and is among the wrong command lines below.
  EXPECT_TRUE(Parse({"--he"}).help);
  EXPECT_TRUE(Parse({"--version"}).version);
  EXPECT_FALSE(Parse({"--version"}).help);
  // As moltnray -V.
  EXPECT_TRUE(Parse({"-V"}).version);
}

TEST(ViewOptions, WrongCommandLines) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--colour", "B"}, "unrecognized option '--colour'"},
      {{"--h"}, "unrecognized option '--h'"},  // --help or --html
      {{"-x"}, "invalid option -- 'x'"},
      {{"-hq"}, "invalid option -- 'q'"},
      {{"--plain=yes"}, "option '--plain' doesn't allow an argument"},
      {{"--color=sometimes"}, "invalid argument 'sometimes' for '--color' (always, never or auto)"},
      {{"--color="}, "invalid argument '' for '--color' (always, never or auto)"},
      {{"A", "B"}, "extra operand 'B'"},
      {{"A", "--", "-"}, "extra operand '-'"},
  };
  // "-hq" is given up in the middle of an argument, after h was accepted. The next row comes out
  // right only if getopt_long forgets that position. The failure message uses arguments[0], so
  // each row needs at least one argument.
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.arguments).error, c.error) << c.arguments[0];
  }
  // The parser starts afresh each time: a wrong line leaves nothing behind.
  EXPECT_EQ(Parse({"--html", "B"}).form, OutputForm::kHtml);
}

}  // namespace
}  // namespace viewer
