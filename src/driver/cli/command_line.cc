/*
 * Reads the words from left to right into a CommandLine, options first. Help, version,
 * --print-template and wrong options return at once, leaving the operands empty; the other options
 * set a field and go on. The loop ends at "--", at the first word that is no option, or when the
 * words run out, and what is left becomes the operands, which ParseRunOptions then reads.
 */
#include "driver/cli/command_line.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/decimal.h"

namespace driver {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  // A text shorter than the prefix yields a shorter piece, so it compares unequal without a length
  // test.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool OptionTakesValue(std::string_view option) {
  for (std::string_view taking : kOptionsWithValue) {
    if (option == taking) return true;
  }
  return false;
}

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  std::size_t at = 0;
  while (at < words.size()) {
    const std::string& word = words[at];
    if (word == "--") {
      ++at;
      break;
    }
    if (word == "--help" || word == "-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (word == "--version" || word == "-V") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    if (word == "--print-template" || StartsWith(word, "--print-template=")) {
      // The word after it, if any, is its argument, so that a misspelt one
      // is not taken for today's template.
      std::vector<std::string> given;
      // The option's name has 16 characters, so a longer word has '=' at index 16 and its value
      // from 17: "--print-template=plain" gives "plain". An empty value is still put in the list
      // and is refused below.
      if (word.size() > 16) given.push_back(word.substr(17));
      given.insert(given.end(), words.begin() + static_cast<std::ptrdiff_t>(at) + 1, words.end());
      line.action = CommandLine::Action::kPrintTemplate;
      if (given.empty() || given.front() == "builtin" || given.front() == "plain") {
        line.plain_template = !given.empty() && given.front() == "plain";
        if (given.size() <= 1) return line;
        line.action = CommandLine::Action::kWrongOption;
        line.wrong_option = "'--print-template' takes one word, not also '" + given[1] + "'";
        return line;
      }
      line.action = CommandLine::Action::kWrongOption;
      line.wrong_option = "invalid argument '" + given.front() +
                          "' for '--print-template' (expected 'builtin' or 'plain')";
      return line;
    }
    if (word == "--check") {
      // Unlike help and version this goes on reading, as --check needs the options and operands
      // that follow; a later --help replaces it.
      line.action = CommandLine::Action::kCheck;
      ++at;
      continue;
    }
    if (word == "--quiet" || word == "-q") {
      line.quiet = true;
      ++at;
      continue;
    }
    if (word == "--drop-future-baselines") {
      line.drop_future_baselines = true;
      ++at;
      continue;
    }
    // Cuts at the first '=' only, so "--log=a=b" is the option "--log" with the value "a=b".
    // Without one, find gives npos and the whole word is kept.
    const std::string option = word.substr(0, word.find('='));
    if (OptionTakesValue(option)) {
      std::string value;
      if (word.size() > option.size()) {
        value = word.substr(option.size() + 1);
      } else if (at + 1 < words.size()) {
        // The next word is taken whatever it looks like, so "--log --check" names a log called
        // "--check".
        value = words[++at];
      } else {
        line.action = CommandLine::Action::kWrongOption;
        line.wrong_option = "option '" + option + "' requires an argument";
        return line;
      }
      if (option == "--drive") {
        if (!host::AddDriveMapping(line.drives, value)) {
          line.action = CommandLine::Action::kWrongOption;
          line.wrong_option = "invalid drive mapping '" + value + "' (expected LETTER=DIRECTORY)";
          return line;
        }
      } else if (option == "--template") {
        line.template_file = value;
      } else if (option == "--log") {
        line.log_file = value;
      } else if (option == "--history") {
        line.history_file = value;
      } else if (option == "--lock-wait") {
        std::optional<std::uint64_t> seconds =
            platform::ParseDigits(value, 10, kMostLockWaitSeconds);
        if (!seconds) {
          line.action = CommandLine::Action::kWrongOption;
          line.wrong_option = "invalid argument '" + value +
                              "' for '--lock-wait' (expected whole seconds from 0 to " +
                              std::to_string(kMostLockWaitSeconds) + ")";
          return line;
        }
        // The limit given to ParseDigits is 86400, so the value fits an int.
        line.lock_wait_seconds = static_cast<int>(*seconds);
      } else if (option == "--week-start") {
        if (value != "monday" && value != "sunday") {
          line.action = CommandLine::Action::kWrongOption;
          line.wrong_option =
              "invalid argument '" + value + "' for '--week-start' (expected 'monday' or 'sunday')";
          return line;
        }
        line.week_start =
            value == "sunday" ? period::WeekStart::kSunday : period::WeekStart::kMonday;
      } else {
        (option == "--exclude" ? line.exclude_names : line.exclude_files).push_back(value);
      }
      ++at;
      continue;
    }
    // A word with a single dash, such as "-x", is not refused here but becomes the first operand.
    if (StartsWith(word, "--")) {
      line.action = CommandLine::Action::kWrongOption;
      line.wrong_option = "unrecognized option '" + word + "'";
      return line;
    }
    break;
  }
  line.operands.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
  line.run = ParseRunOptions(line.operands);
  return line;
}

}  // namespace driver
