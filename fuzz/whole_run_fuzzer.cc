// A whole run through the real platform layer, with arbitrary bytes as
// users.dat and, now and then, a damaged configuration. After each run:
// the exit code is a documented one; a run that succeeded wrote a complete
// bulletin; a run that stopped left the earlier bulletin as it was and no
// stray file. Each input runs twice, with the read pass on the caller's
// thread alone and on several threads with small blocks: the two settings
// must agree byte for byte.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board_writer.h"
#include "bulletin/bulletin_layout.h"
#include "driver/cli/run_options.h"
#include "driver/run.h"
#include "fuzz_check.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "platform/process.h"

namespace {

std::string board_dir;
const std::string kEarlier = "earlier bulletin\r\n\x01\r\n";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> Listing() {
  std::vector<std::string> names;
  DIR* listing = ::opendir(board_dir.c_str());
  while (const dirent* entry = ::readdir(listing)) names.push_back(entry->d_name);
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Counts the rows between header and footer, checking each one's frame.
std::size_t CountRows(const std::string& bulletin, std::size_t begin, std::size_t end) {
  std::size_t rows = 0;
  const std::string start = "@X03  |@X07 ";
  const std::string finish = " @X01|\r\n";
  std::size_t at = begin;
  while (at < end) {
    Check(bulletin.compare(at, start.size(), start) == 0);
    at += start.size();
    std::string number = std::to_string(rows + 1);
    if (number.size() < 2) number = " " + number;
    Check(bulletin.compare(at, number.size(), number) == 0);
    at += number.size();
    Check(bulletin.compare(at, 10, "@X05. @X07") == 0);
    at += 10 + 14 + 2 + 19;
    // The two number columns keep their 32 characters for any value.
    const std::string number_characters = "0123456789,-INFA KMGTPEZY.+";
    Check(at + 32 <= end);
    for (std::size_t i = 0; i < 32; ++i) {
      Check(number_characters.find(bulletin[at + i]) != std::string::npos);
    }
    at += 32;
    Check(bulletin.compare(at, finish.size(), finish) == 0);
    at += finish.size();
    ++rows;
  }
  Check(at == end);
  return rows;
}

// The earlier bulletin, and no new one.
void ResetBulletins() {
  std::ofstream(board_dir + "/BULL.TXT", std::ios::binary | std::ios::trunc) << kEarlier;
  ::unlink((board_dir + "/new.txt").c_str());
  ::unlink((board_dir + "/New.Txt").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::InstallSignalHandlers();
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/moltnray-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  Check(::mkdtemp(name.data()) != nullptr);
  board_dir = name.data();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(board_dir, ignored);
  });
  ::setenv("SYSTEM", board_dir.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::uint8_t flags = data[0];
  std::size_t used = 1;

  static const char* const kSizes[] = {"0", "3", "10", "-1"};
  std::string table_size = kSizes[(flags >> 1) & 3];
  std::string mode = (flags & 1) ? "U" : "D";
  static const char* const kNames[] = {"BULL.TXT", "bull.txt", "new.txt", "New.Txt"};
  std::string bulletin_name = kNames[(flags >> 4) & 3];

  std::vector<unsigned char> config = board::EncodeConfig(board_dir);
  if ((flags & 0x08) && size >= used + 3) {
    // A damaged configuration: a length, and bytes over its directory field.
    std::size_t length = (data[used] | (data[used + 1] << 8)) % 10001;
    std::size_t patch = data[used + 2];
    used += 3;
    for (std::size_t i = 0; i < patch && used < size; ++i, ++used) {
      config[host::kUserDirectoryOffset + i] = data[used];
    }
    config.resize(length);
  }
  std::vector<unsigned char> users(data + used, data + size);
  board::WriteFileBytes(board_dir + "/config.1", config);
  board::WriteFileBytes(board_dir + "/users.dat", users);
  std::string bulletin_path = board_dir + "/" + bulletin_name;
  const char* arguments[] = {"1", table_size.c_str(), mode.c_str(), bulletin_path.c_str()};
  // An existing bulletin is matched ignoring case; a new one keeps its name.
  std::string written_name = bulletin_name == "bull.txt" ? "BULL.TXT" : bulletin_name;

  // Several threads first, with blocks small enough for a few records.
  static const char* const kThreads[] = {"2", "3", "4", "8"};
  static const char* const kBlocks[] = {"1", "2", "3", "5"};
  ::setenv("MOLTNRAY_THREADS", kThreads[(flags >> 6) & 3], 1);
  ::setenv("MOLTNRAY_BLOCK_RECORDS", kBlocks[(size >> 1) & 3], 1);
  ResetBulletins();
  int threaded_code = driver::RunProgram(arguments);
  std::vector<std::string> threaded_listing = Listing();
  std::string threaded_bulletin = Read(board_dir + "/" + written_name);

  ::setenv("MOLTNRAY_THREADS", "1", 1);
  ResetBulletins();
  std::vector<std::string> before = Listing();
  int code = driver::RunProgram(arguments);
  Check(threaded_code == code);
  Check(threaded_listing == Listing());
  Check(threaded_bulletin == Read(board_dir + "/" + written_name));

  static const std::set<int> kDocumented = {0,   1,   2,   3,   4,   5,   32,  64,  100,
                                            101, 150, 160, 161, 162, 203, 205, 207, 255};
  Check(kDocumented.count(code) == 1);
  if (code != 0) {
    Check(Read(board_dir + "/BULL.TXT") == kEarlier);
    Check(Listing() == before);
    return 0;
  }

  // Success: a whole file of users and a complete bulletin.
  Check(users.size() % host::kUserRecordSize == 0);
  std::string bulletin = Read(board_dir + "/" + written_name);
  host::RankMode rank_mode = host::ParseMode(mode);
  std::uint16_t table = driver::ParseTableSize(table_size);
  std::string header = bulletin::HeaderLines(
      bulletin::BuiltInTemplate(),
      bulletin::BulletinFacts{rank_mode, table, {}, 0, {}, std::nullopt, {}, {}, {}});
  Check(bulletin.compare(0, header.size(), header) == 0);
  const std::string tail = "\x01\r\n";
  Check(bulletin.size() >= tail.size() &&
        bulletin.compare(bulletin.size() - tail.size(), tail.size(), tail) == 0);
  std::size_t footer = bulletin.rfind(" @X07-@X03|@X07--");
  Check(footer != std::string::npos && footer >= header.size());
  std::size_t records = users.size() / host::kUserRecordSize;
  Check(CountRows(bulletin, header.size(), footer) == std::min<std::size_t>(table, records));
  if (written_name != "BULL.TXT") Check(Read(board_dir + "/BULL.TXT") == kEarlier);
  std::vector<std::string> expected = before;
  if (written_name != "BULL.TXT") {
    expected.push_back(written_name);
    std::sort(expected.begin(), expected.end());
  }
  Check(Listing() == expected);
  return 0;
}
