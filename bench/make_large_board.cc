// Writes a large board for benchmarks: config.1 and a users.dat of N users
// with realistic names and locations and byte counts in a given order.
//
//   make_large_board DIR USERS random|ascending|descending|equal
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "board_writer.h"

namespace {

const char* const kFirst[] = {"Ada",   "Grace", "Linus",  "Zoe", "Tomasz", "Chen",
                              "Priya", "Juan",  "Ingrid", "Sam", "Kiri",   "Olu",
                              "Mei",   "Hamid", "Sofia",  "Ravi"};
const char* const kLast[] = {"Lovelace", "Hopper", "Kowalski", "Wei",   "Raman", "Carlos", "Berg",
                             "Okafor",   "Tanaka", "Rahimi",   "Rossi", "Patel", "Smith"};
const char* const kPlaces[] = {"London",    "Arlington, VA",  "Helsinki",  "Auckland",
                               "Krakow",    "Chengdu",        "Bengaluru", "Santiago de Compostela",
                               "Trondheim", "Lagos",          "Osaka",     "Tehran",
                               "Milano",    "Springfield, OR"};

template <typename T, std::size_t N>
const T& Pick(const T (&items)[N], std::mt19937_64& random) {
  return items[random() % N];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_large_board DIR USERS random|ascending|descending|equal\n");
    return 64;
  }
  std::string directory = argv[1];
  long users = std::atol(argv[2]);
  std::string order = argv[3];
  if (users < 0 ||
      (order != "random" && order != "ascending" && order != "descending" && order != "equal")) {
    std::fprintf(stderr, "make_large_board: bad USERS or order\n");
    return 64;
  }
  try {
    directory = board::MakeBoardDirectory(directory);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_large_board: %s\n", error.what());
    return 1;
  }

  std::string path = directory + "/users.dat";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  std::mt19937_64 random(20261222);
  for (long i = 0; i < users; ++i) {
    double key;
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
  if (std::fclose(out) != 0) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
