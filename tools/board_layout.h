#ifndef MOLTNRAY_TOOLS_BOARD_LAYOUT_H_
#define MOLTNRAY_TOOLS_BOARD_LAYOUT_H_

#include <string>
#include <vector>

// The command line of the board tools and where a made-up board's files
// go: one configuration per node, all naming one users.dat, by a path of
// this system or by a DOS name on a drive that the board's directory is.
namespace board {

// The options both board tools take, and what they print, for --help.
inline constexpr const char* kBoardOptionsUsage =
    "  --nodes K          write config.1 to config.K (1 to 999; default 1)\n"
    "  --dos-dir NAME     the configurations store the DOS name NAME, such as\n"
    "                     'C:\\BBS\\DATA', and DIR is that drive: users.dat is\n"
    "                     DIR/BBS/DATA/USERS.DAT, the configurations are in DIR/BBS;\n"
    "                     without it they store DIR's own path\n"
    "  -h, --help         show this text\n"
    "\n"
    "It prints the board's files and a moltnray command to try, with the\n"
    "--drive to give. Exit: 0 written, 1 it cannot write, 64 a wrong command line.\n";

struct ToolCommandLine {
  bool help = false;
  int nodes = 1;        // --nodes K: config.1 to config.K
  std::string dos_dir;  // --dos-dir 'C:\BBS\DATA'; empty: the directory's own path
  std::vector<std::string> operands;
  std::string error;  // what is wrong, one line; empty when right
};

// Options before the operands, as GNU tools take them: --help (-h),
// --nodes K or --nodes=K (1 to 999), --dos-dir NAME or --dos-dir=NAME
// (a drive letter, a colon and a backslash, then at least one directory);
// "--" ends them.
ToolCommandLine ParseToolCommandLine(const std::vector<std::string>& words);

struct BoardFiles {
  std::string directory;  // the board's directory, absolute
  std::string user_file;  // where users.dat is to be written
  std::string stored;     // the directory the configurations name
  std::string system;     // SYSTEM for a run: a path, or the DOS name
  std::string drive;      // "C=DIR" for --drive, or empty
  std::vector<std::string> configurations;
};

// Makes the board's directories and its configurations, each naming the
// users.dat's directory (`dos_dir`, or the directory's absolute path). With
// a DOS name, `directory` is that name's drive: C:\BBS\DATA is
// directory/BBS/DATA, and the configurations lie in the DOS name's parent
// (C:\BBS). Throws std::runtime_error when it cannot.
BoardFiles MakeBoard(const std::string& directory, int nodes, const std::string& dos_dir);

// The moltnray built beside the tool whose own name (argv[0]) is `tool`, by
// its absolute path, as a build leaves them in one directory; "moltnray"
// where there is none.
std::string ProgramBeside(const char* tool);

// The lines a tool prints once the board is written: where it is, and a
// run of `program` (moltnray) on it to paste into a shell, by absolute
// paths, so that it runs the same from any directory and from cron.
std::string BoardWrittenText(const BoardFiles& files, const std::string& program);

}  // namespace board

#endif  // MOLTNRAY_TOOLS_BOARD_LAYOUT_H_
