// Writes a large board for benchmarks and try-outs: the nodes'
// configurations and a users.dat of N users with realistic names and
// locations and byte counts in a given order, the sysop's own two accounts
// first.
//
//   make_large_board [--nodes K] [--dos-dir 'C:\BBS\DATA'] DIR USERS ORDER
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "board_layout.h"
#include "board_writer.h"

namespace {

// The 16 first names and 13 last names make 208 pairs, so names repeat on any board much larger
// than that.
const char* const kFirst[] = {"Ada",   "Grace", "Linus",  "Zoe", "Tomasz", "Chen",
                              "Priya", "Juan",  "Ingrid", "Sam", "Kiri",   "Olu",
                              "Mei",   "Hamid", "Sofia",  "Ravi"};
const char* const kLast[] = {"Lovelace", "Hopper", "Kowalski", "Wei",   "Raman", "Carlos", "Berg",
                             "Okafor",   "Tanaka", "Rahimi",   "Rossi", "Patel", "Smith"};
const char* const kPlaces[] = {"London",    "Arlington, VA",  "Helsinki",  "Auckland",
                               "Krakow",    "Chengdu",        "Bengaluru", "Santiago de Compostela",
                               "Trondheim", "Lagos",          "Osaka",     "Tehran",
                               "Milano",    "Springfield, OR"};

constexpr const char* kUsage =
    "Usage: make_large_board [--nodes K] [--dos-dir 'C:\\BBS\\DATA'] DIR USERS ORDER\n"
    "Writes a made-up board of USERS users into DIR: config.1 (to config.K) and\n"
    "the users.dat they name, the uploaded bytes in ORDER: random, ascending,\n"
    "descending or equal. Its first two users are the sysop's own accounts,\n"
    "Sysop and Sysop Test.\n"
    "\n";

// The sysop's own accounts, named as an exclusion names them.
const char* const kSysopAccounts[] = {"Sysop", "Sysop Test"};

// Returns the exit status 64, so main can report the mistake and leave in one statement.
int WrongCommandLine(const std::string& what) {
  std::fprintf(stderr,
               "make_large_board: %s\nTry 'make_large_board --help' for more information.\n",
               what.c_str());
  return 64;
}

// The array's length is deduced as N, so a list can grow without a change here. Each call takes
// exactly one number from the generator.
template <typename T, std::size_t N>
const T& Pick(const T (&items)[N], std::mt19937_64& random) {
  return items[random() % N];
}

}  // namespace

// Exits with 64 for a bad command line, before anything is written, and with 1 when making the
// board or writing its users fails.
int main(int argc, char** argv) {
  board::ToolCommandLine line =
      board::ParseToolCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  // Tested before the error, so a request for help is answered even if the rest of the line is
  // wrong.
  if (line.help) {
    std::fputs(kUsage, stdout);
    std::fputs(board::kBoardOptionsUsage, stdout);
    return 0;
  }
  if (!line.error.empty()) return WrongCommandLine(line.error);
  if (line.operands.size() != 3) return WrongCommandLine("DIR, USERS and ORDER are needed");
  std::string directory = line.operands[0];
  long users = std::atol(line.operands[1].c_str());
  std::string order = line.operands[2];
  // Zero users is accepted and leaves users.dat empty.
  if (users < 0 ||
      (order != "random" && order != "ascending" && order != "descending" && order != "equal")) {
    return WrongCommandLine("bad USERS or ORDER");
  }
  board::BoardFiles files;
  try {
    // Must come before the users are written, as it supplies the path they go to.
    files = board::MakeBoard(directory, line.nodes, line.dos_dir);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_large_board: %s\n", error.what());
    return 1;
  }

  const std::string& path = files.user_file;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  // The seed is fixed so that repeated runs of one build with the same arguments write the same
  // users.
  std::mt19937_64 random(20261222);
  for (long i = 0; i < users; ++i) {
    double key;
    // With 3 users, ascending gives 0, 1000, 2000 and descending 3000, 2000, 1000. Only the random
    // order draws a number here, so its names and counts differ from those of the other three
    // orders, which share theirs.
    if (order == "random") {
      key = static_cast<double>(random() % 400000000000ULL);
    } else if (order == "ascending") {
      key = 1000.0 * static_cast<double>(i);
    } else if (order == "descending") {
      key = 1000.0 * static_cast<double>(users - i);
    } else {
      key = 5e9;
    }
    board::BoardUser user;
    user.name = std::string(Pick(kFirst, random)) + " " + Pick(kLast, random);
    // Replaces the name after it was drawn, so the draws for later fields and users stay in step.
    if (i < 2) user.name = kSysopAccounts[i];
    user.location = Pick(kPlaces, random);
    user.calls = static_cast<std::int32_t>(random() % 5000);
    user.messages = static_cast<std::int32_t>(random() % 900);
    user.upload_bytes = key;
    user.download_bytes = static_cast<double>(random() % 200000000000ULL);
    std::vector<unsigned char> record = board::EncodeUserRecord(user);
    if (std::fwrite(record.data(), 1, record.size(), out) != record.size()) {
      std::perror(path.c_str());
      return 1;
    }
  }
  // Buffered bytes may reach the disk only now, so a full disk can first show here.
  if (std::fclose(out) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  std::fputs(board::BoardWrittenText(files, board::ProgramBeside(argv[0])).c_str(), stdout);
  return 0;
}
