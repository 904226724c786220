#ifndef MOLTNRAY_VIEWER_VIEW_OPTIONS_H_
#define MOLTNRAY_VIEWER_VIEW_OPTIONS_H_

#include <string>

namespace viewer {

enum class OutputForm { kText, kHtml, kAnsiArt };
enum class ColourChoice { kAuto, kAlways, kNever };

// bulletin-view's command line.
struct ViewOptions {
  OutputForm form = OutputForm::kText;
  ColourChoice colour = ColourChoice::kAuto;
  std::string file = "-";  // "-": standard input
  bool help = false;
  bool version = false;
  // Set when the command line is wrong: what is wrong, one line without
  // the program's name, e.g. "unrecognized option '--colour'".
  std::string error;
};

// Parses the options the way GNU tools do (getopt_long): long options may
// be shortened while they stay unambiguous, options and the file may come
// in any order, and "--" ends the options. When options repeat, the last
// wins. Reorders argv's operands, as getopt_long does.
ViewOptions ParseViewOptions(int argc, char** argv);

// The text of --help.
extern const char kViewUsage[];

}  // namespace viewer

#endif  // MOLTNRAY_VIEWER_VIEW_OPTIONS_H_
