// Writes a sample board: the nodes' configurations and the users.dat they
// name, with invented users, the sysop's own two accounts first.
//
//   make_sample_board [--nodes K] [--dos-dir 'C:\BBS\DATA'] DIR
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "board_layout.h"
#include "board_writer.h"

namespace {

// As doubles these scale fractions and pass 32 bits without overflow: 212.5 * kGiB is 228170137600
// bytes.
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kGiB = 1024.0 * kMiB;

// Printed before the shared option text, from which the blank line at its end separates it. The
// count of 26 users is written out, so it must change along with SampleUsers().
constexpr const char* kUsage =
    "Usage: make_sample_board [--nodes K] [--dos-dir 'C:\\BBS\\DATA'] DIR\n"
    "Writes a made-up board of 26 users into DIR, to try moltnray on: config.1\n"
    "(to config.K) and the users.dat they name. Its first two users are the\n"
    "sysop's own accounts, Sysop and Sysop Test.\n"
    "\n";

// The sysop's test account has no calls and no bytes, so that every
// bulletin of the board is the one it was before the account was there.
std::vector<board::BoardUser> SampleUsers() {
  // Each row gives name, location, calls, messages, bytes uploaded and bytes downloaded, and the
  // rows' order is the order of the records. Several rows are edge cases: an empty name, an empty
  // location, a name of exactly 30 characters, and equal uploads, such as the two of 12 GiB.
  return {
      {"Sysop", "Springfield, OR", 4211, 987, 212.5 * kGiB, 41.0 * kGiB},
      {"Sysop Test", "Springfield, OR", 0, 0, 0, 0},
      {"Night Owl", "Reykjavik", 1502, 233, 48.25 * kGiB, 97.5 * kGiB},
      {"Maximilian von Habsburg-Lothar", "Wien", 77, 12, 1.5 * kGiB, 3.0 * kGiB},
      {"", "Nowhere", 1, 0, 4096, 0},
      {"Ada Lovelace", "London", 880, 410, 12.0 * kGiB, 2.0 * kGiB},
      {"Grace Hopper", "Arlington, VA", 905, 377, 12.0 * kGiB, 5.5 * kGiB},
      {"Linus T.", "Helsinki", 650, 120, 150.0 * kGiB, 1.0 * kGiB},
      {"Lurker", "Somewhere Dark", 3400, 0, 0, 180.0 * kGiB},
      {"Modem Mike", "Akron, OH", 210, 55, 700.0 * kMiB, 1.2 * kGiB},
      {"Zoe Q", "Auckland", 98, 31, 35.0 * kMiB, 10.0 * kMiB},
      {"Tomasz Kowalski", "Krakow", 301, 88, 2.75 * kGiB, 9.0 * kGiB},
      {"Chen Wei", "Chengdu", 444, 150, 64.0 * kGiB, 64.0 * kGiB},
      {"Priya R.", "Bengaluru", 512, 222, 7.0 * kGiB, 0.5 * kGiB},
      {"Juan Carlos", "Santiago de Compostela", 129, 40, 950.0 * kMiB, 3.3 * kGiB},
      {"The Archivist", "Alexandria", 2222, 1001, 150.0 * kGiB, 12.0 * kGiB},
      {"BitBanger", "Eindhoven", 333, 66, 18.0 * kGiB, 22.0 * kGiB},
      {"Kiri", "Rotorua", 45, 9, 1.0 * kMiB, 300.0 * kMiB},
      {"Old Timer", "Tombstone, AZ", 9999, 5000, 88.0 * kGiB, 120.0 * kGiB},
      {"Sam", "Cardiff", 12, 2, 999, 1000},
      {"Ingrid", "Trondheim", 271, 81, 5.0 * kGiB, 1.75 * kGiB},
      {"Dr. Fax", "Zurich", 600, 300, 30.0 * kGiB, 15.0 * kGiB},
      {"Nomad", "", 15, 4, 256.0 * kMiB, 256.0 * kMiB},
      {"Pixel Pusher", "Osaka", 707, 190, 45.0 * kGiB, 3.0 * kGiB},
      {"Quiet Type", "Lund", 3, 0, 0, 0},
      {"Echo Base", "Hoth Station 7", 160, 70, 9.9 * kGiB, 19.8 * kGiB},
  };
}

}  // namespace

int main(int argc, char** argv) {
  board::ToolCommandLine line =
      board::ParseToolCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (line.help) {
    std::fputs(kUsage, stdout);
    std::fputs(board::kBoardOptionsUsage, stdout);
    return 0;
  }
  // The parser leaves the number of operands to its caller. An error it has already found is kept,
  // as it is the more exact message.
  if (line.error.empty() && line.operands.size() != 1) line.error = "one DIR is needed";
  if (!line.error.empty()) {
    std::fprintf(stderr,
                 "make_sample_board: %s\nTry 'make_sample_board --help' for more information.\n",
                 line.error.c_str());
    return 64;
  }
  board::BoardFiles files;
  try {
    // MakeBoard goes first because it creates the directory that `user_file` lies in. If writing
    // the users then fails, the configurations already written stay on disk.
    files = board::MakeBoard(line.operands[0], line.nodes, line.dos_dir);
    board::WriteFileBytes(files.user_file, board::EncodeUsers(SampleUsers()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_sample_board: %s\n", error.what());
    return 1;
  }
  // Reached only when both writes succeeded, so the command shown refers to files that exist.
  // argv[0] serves to find a moltnray in the tool's own directory.
  std::fputs(board::BoardWrittenText(files, board::ProgramBeside(argv[0])).c_str(), stdout);
  return 0;
}
