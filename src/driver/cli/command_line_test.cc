#include "driver/cli/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "driver/cli/usage_text.h"

namespace driver {
namespace {

using Action = CommandLine::Action;

TEST(ParseCommandLine, OptionsComeBeforeTheOperands) {
  const struct {
    std::vector<std::string> words;
    Action action;
    std::vector<std::string> operands;
    std::vector<std::string> names;
    std::vector<std::string> files;
  } cases[] = {
      {{"1", "10", "U", "BULL.TXT"}, Action::kRun, {"1", "10", "U", "BULL.TXT"}, {}, {}},
      // After the first operand every word is an operand.
      {{"1", "--help", "U", "--exclude"}, Action::kRun, {"1", "--help", "U", "--exclude"}, {}, {}},
      // A single dash is a node, as it always was.
      {{"-1", "10", "U", "x"}, Action::kRun, {"-1", "10", "U", "x"}, {}, {}},
      {{"--exclude", "Sysop", "--exclude=Test", "--exclude-file", "f", "1", "2", "U", "x"},
       Action::kRun,
       {"1", "2", "U", "x"},
       {"Sysop", "Test"},
       {"f"}},
      {{"--exclude-file=a b", "--", "--exclude", "2", "U", "x"},
       Action::kRun,
       {"--exclude", "2", "U", "x"},
       {},
       {"a b"}},
      {{}, Action::kRun, {}, {}, {}},
      {{"--help", "1", "2"}, Action::kHelp, {}, {}, {}},
      {{"-h"}, Action::kHelp, {}, {}, {}},
      {{"--exclude", "x", "--version"}, Action::kVersion, {}, {"x"}, {}},
      {{"-V"}, Action::kVersion, {}, {}, {}},
      {{"--check", "1", "BULL.TXT"}, Action::kCheck, {"1", "BULL.TXT"}, {}, {}},
      {{"--frobnicate", "1"}, Action::kWrongOption, {}, {}, {}},
      {{"--exclude"}, Action::kWrongOption, {}, {}, {}},
  };
  for (const auto& c : cases) {
    CommandLine line = ParseCommandLine(c.words);
    std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(line.action, c.action) << words;
    EXPECT_EQ(line.operands, c.operands) << words;
    EXPECT_EQ(line.exclude_names, c.names) << words;
    EXPECT_EQ(line.exclude_files, c.files) << words;
  }
  EXPECT_EQ(ParseCommandLine({"--frobnicate"}).wrong_option, "unrecognized option '--frobnicate'");
  EXPECT_EQ(ParseCommandLine({"--exclude-file"}).wrong_option,
            "option '--exclude-file' requires an argument");
}

// The options that take a value are one list: each option of --help that
// the parser reads with "=VALUE" is in it, and so keeps its value in the
// --check command a failed run suggests.
TEST(ParseCommandLine, OneListOfTheOptionsThatTakeAValue) {
  std::set<std::string> options;
  const std::regex option("--[a-z][a-z-]*");
  for (const char* text : kUsage) {
    const std::string line(text);
    for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
      options.insert(it->str());
    }
  }
  ASSERT_GT(options.size(), 10u);
  for (const std::string& name : options) {
    // Its own action, not a run's option.
    if (name == "--print-template") continue;
    CommandLine line = ParseCommandLine({name + "=sunday", "1", "5", "U", "x"});
    const bool read = line.action != Action::kWrongOption ||
                      line.wrong_option.find("unrecognized") == std::string::npos;
    EXPECT_EQ(OptionTakesValue(name), read) << name;
    if (OptionTakesValue(name)) {
      EXPECT_EQ(ParseCommandLine({name}).wrong_option,
                "option '" + name + "' requires an argument");
    }
  }
  EXPECT_FALSE(OptionTakesValue("--history=h"));
  EXPECT_FALSE(OptionTakesValue("-q"));
}

// Whether `text` has `option` as a word of its own, not as the start of a
// longer one (--exclude in --exclude-file).
bool HasOption(const std::string& text, std::string_view option) {
  const std::regex word("(^|[\\s\\[|])" + std::string(option) + "($|[\\s\\]|=])");
  return std::regex_search(text, word);
}

// --help fits a terminal of 80 columns, and its synopsis of a run and of
// --check each list every option either takes.
TEST(Usage, SynopsesListEveryOptionAndNoLineIsWiderThan79) {
  for (const char* line : kUsage) EXPECT_LE(std::string(line).size(), 79u) << line;
  // The synopsis: "Usage: moltnray ..." then "       moltnray ..." entries,
  // each continued on lines indented further.
  std::vector<std::string> entries;
  for (const char* text : kUsage) {
    const std::string line(text);
    if (line.rfind("Usage: moltnray ", 0) == 0 || line.rfind("       moltnray ", 0) == 0) {
      entries.push_back(line.substr(7));
    } else if (!entries.empty() && line.rfind("        ", 0) == 0) {
      entries.back() += " " + line.substr(line.find_first_not_of(' '));
    } else if (!entries.empty()) {
      break;
    }
  }
  ASSERT_EQ(entries.size(), 4u) << testing::PrintToString(entries);
  const std::string& run = entries[0];
  const std::string& check = entries[1];
  EXPECT_FALSE(HasOption(run, "--check")) << run;
  EXPECT_TRUE(HasOption(check, "--check")) << check;
  std::vector<std::string_view> options(std::begin(kOptionsWithValue), std::end(kOptionsWithValue));
  // The options without a value, each read as one.
  for (std::string_view flag : {"-q", "--quiet", "--drop-future-baselines"}) {
    CommandLine line = ParseCommandLine({std::string(flag), "1", "10", "U", "x"});
    EXPECT_EQ(line.action, Action::kRun) << flag;
    EXPECT_EQ(line.operands.size(), 4u) << flag;
    options.push_back(flag);
  }
  for (std::string_view option : options) {
    EXPECT_TRUE(HasOption(run, option)) << option << " in " << run;
    EXPECT_TRUE(HasOption(check, option)) << option << " in " << check;
  }
  EXPECT_EQ(entries[2], "moltnray --print-template [builtin|plain]");
  EXPECT_EQ(entries[3], "moltnray --help | --version");
}

TEST(ParseCommandLine, DrivesAndQuiet) {
  CommandLine line = ParseCommandLine(
      {"--drive", "C=/srv/dosdisk", "-q", "--drive=d:=/srv/d", "1", "10", "U", "x"});
  EXPECT_EQ(line.action, Action::kRun);
  EXPECT_TRUE(line.quiet);
  EXPECT_EQ(line.drives.directories['C' - 'A'], "/srv/dosdisk");
  EXPECT_EQ(line.drives.directories['D' - 'A'], "/srv/d");
  EXPECT_EQ(line.operands, (std::vector<std::string>{"1", "10", "U", "x"}));

  CommandLine plain = ParseCommandLine({"1", "-q", "U", "x"});
  EXPECT_FALSE(plain.quiet);
  EXPECT_FALSE(plain.drives.any);

  EXPECT_EQ(ParseCommandLine({"--drive", "C"}).wrong_option,
            "invalid drive mapping 'C' (expected LETTER=DIRECTORY)");
  EXPECT_EQ(ParseCommandLine({"--drive"}).wrong_option, "option '--drive' requires an argument");
}

// The sysop's mend of a history ahead of the clock takes no value; the
// same word as an operand is an operand.
TEST(ParseCommandLine, DropFutureBaselines) {
  CommandLine line =
      ParseCommandLine({"--drop-future-baselines", "--history", "h", "1", "10", "U:week", "x"});
  EXPECT_EQ(line.action, Action::kRun);
  EXPECT_TRUE(line.drop_future_baselines);
  EXPECT_EQ(line.operands, (std::vector<std::string>{"1", "10", "U:week", "x"}));
  EXPECT_FALSE(
      ParseCommandLine({"--history", "h", "1", "10", "U:week", "x"}).drop_future_baselines);
  EXPECT_FALSE(ParseCommandLine({"1", "--drop-future-baselines"}).drop_future_baselines);
  EXPECT_EQ(ParseCommandLine({"--drop-future-baselines=yes", "1"}).wrong_option,
            "unrecognized option '--drop-future-baselines=yes'");
}

TEST(ParseCommandLine, PrintTemplateTakesTheWordAfterIt) {
  const struct {
    std::vector<std::string> words;
    Action action;
    bool plain;
    std::string wrong;
  } cases[] = {
      {{"--print-template"}, Action::kPrintTemplate, false, ""},
      {{"--print-template", "builtin"}, Action::kPrintTemplate, false, ""},
      {{"--print-template", "plain"}, Action::kPrintTemplate, true, ""},
      {{"--print-template=plain"}, Action::kPrintTemplate, true, ""},
      {{"--print-template=builtin"}, Action::kPrintTemplate, false, ""},
      {{"-q", "--print-template", "plain"}, Action::kPrintTemplate, true, ""},
      {{"--print-template", "Plain"},
       Action::kWrongOption,
       false,
       "invalid argument 'Plain' for '--print-template' (expected 'builtin' or 'plain')"},
      {{"--print-template="},
       Action::kWrongOption,
       false,
       "invalid argument '' for '--print-template' (expected 'builtin' or 'plain')"},
      // Once ignored, a run's operands after it are now a wrong word.
      {{"--print-template", "1", "10", "U", "x"},
       Action::kWrongOption,
       false,
       "invalid argument '1' for '--print-template' (expected 'builtin' or 'plain')"},
      {{"--print-template=plain", "extra"},
       Action::kWrongOption,
       true,
       "'--print-template' takes one word, not also 'extra'"},
      {{"--print-template", "builtin", "plain"},
       Action::kWrongOption,
       false,
       "'--print-template' takes one word, not also 'plain'"},
  };
  for (const auto& c : cases) {
    CommandLine line = ParseCommandLine(c.words);
    std::string words = testing::PrintToString(c.words);
    EXPECT_EQ(line.action, c.action) << words;
    EXPECT_EQ(line.plain_template, c.plain) << words;
    EXPECT_EQ(line.wrong_option, c.wrong) << words;
  }
}

}  // namespace
}  // namespace driver
