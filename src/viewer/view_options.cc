/*
 * Turns the command line into one ViewOptions by taking getopt_long's results in order, a later
 * option overwriting what an earlier one set. The first bad option ends the walk with a message in
 * the error field; fields set before it stay set, so error has to be looked at before the rest.
 * getopt_long keeps its place in globals, which are reset on entry, so two calls must not run at
 * the same time.
 */
#include "viewer/view_options.h"

#include <getopt.h>

#include <string_view>

namespace viewer {

const char kViewUsage[] =
    "Usage: bulletin-view [OPTION]... [FILE]\n"
    "Shows a bulletin with the host's @X colour codes and code page 437 the way\n"
    "the host shows it to callers. With no FILE, or when FILE is -, reads\n"
    "standard input. ANSI art (a file with a SAUCE record, or an escape sequence\n"
    "in its first 4 KiB), such as an .ANS file, is shown the same way.\n"
    "\n"
    "      --color[=WHEN]  colour the text: always, never or auto (the default:\n"
    "                      when standard output is a terminal and NO_COLOR is\n"
    "                      not set); --color alone is always\n"
    "      --plain         UTF-8 text without colours (--color=never)\n"
    "      --html          one standalone HTML page in the same colours\n"
    "      --ans           an ANSI art file (.ANS) with a SAUCE record, in code\n"
    "                      page 437, for hosts that show those\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version and licence\n"
    "\n"
    "Exit status: 0 shown, 1 the file cannot be read or the output written,\n"
    "64 a wrong command line.\n";

namespace {

// Values above any character, so no long option has a short form by chance.
enum OptionCode { kColor = 256, kPlain, kHtml, kAns };

// With a null flag getopt_long returns the last value of the row, so --help and -h arrive as the
// same code. The row of zeros ends the table.
constexpr option kLongOptions[] = {
    {"color", optional_argument, nullptr, kColor},
    {"plain", no_argument, nullptr, kPlain},
    {"html", no_argument, nullptr, kHtml},
    {"ans", no_argument, nullptr, kAns},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The option as typed, without an "=value".
std::string TypedName(const char* argument) {
  // Without a "=" find gives npos and substr keeps the whole argument; "--plain=yes" gives
  // "--plain".
  std::string_view typed = argument;
  return std::string(typed.substr(0, typed.find('=')));
}

}  // namespace

ViewOptions ParseViewOptions(int argc, char** argv) {
  ViewOptions options;
  opterr = 0;  // the messages are ours, the same on every system
  optind = 0;  // start afresh, also when called again
  int code;
  while ((code = getopt_long(argc, argv, "hV", kLongOptions, nullptr)) != -1) {
    switch (code) {
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case kPlain:
        // Both fields are set, so --plain after --html goes back to text, while a later
        // --color=auto changes only the colour.
        options.form = OutputForm::kText;
        options.colour = ColourChoice::kNever;
        break;
      case kHtml:
        options.form = OutputForm::kHtml;
        break;
      case kAns:
        options.form = OutputForm::kAnsiArt;
        break;
      case kColor: {
        // optarg is null for a bare --color. "--color=" gives an empty string instead, which
        // matches no choice and is an error.
        std::string_view when = optarg == nullptr ? "always" : optarg;
        if (when == "always") {
          options.colour = ColourChoice::kAlways;
        } else if (when == "never") {
          options.colour = ColourChoice::kNever;
        } else if (when == "auto") {
          options.colour = ColourChoice::kAuto;
        } else {
          options.error =
              "invalid argument '" + std::string(when) + "' for '--color' (always, never or auto)";
          return options;
        }
        break;
      }
      default:
        // optopt tells the mistakes apart: "--plain=yes" leaves kPlain (257), "-x" leaves the
        // letter, and an unknown or ambiguous long name leaves 0. For a long option optind is
        // already past the argument, hence argv[optind - 1].
        if (optopt >= kColor) {
          options.error = "option '" + TypedName(argv[optind - 1]) + "' doesn't allow an argument";
        } else if (optopt != 0) {
          options.error = std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
        } else {
          options.error = "unrecognized option '" + TypedName(argv[optind - 1]) + "'";
        }
        return options;
    }
  }
  // The operands now stand together from optind on, wherever they were typed. "A B" sets the file
  // to A and reports B.
  if (optind < argc) options.file = argv[optind++];
  if (optind < argc) options.error = "extra operand '" + std::string(argv[optind]) + "'";
  return options;
}

}  // namespace viewer
