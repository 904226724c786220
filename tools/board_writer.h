#ifndef MOLTNRAY_TOOLS_BOARD_WRITER_H_
#define MOLTNRAY_TOOLS_BOARD_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_config.h"
#include "host/user_record.h"

// Writes the host's files the way the host does: the node's configuration
// and users.dat. Used by the sample-board generator and by the tests.
namespace board {

struct BoardUser {
  std::string name;  // up to 30 characters in the host's own files
  std::string location;
  std::int32_t calls = 0;
  std::int32_t messages = 0;
  double upload_bytes = 0.0;
  double download_bytes = 0.0;
};

// One 1000-byte record. Texts longer than 255 characters are cut; the
// location is written after the name and overwrites a name that runs into
// its field.
std::vector<unsigned char> EncodeUserRecord(const BoardUser& user);

// The same record as the program holds one read from users.dat.
host::UserRecord UserRecordOf(const BoardUser& user);

// All records, one after another.
std::vector<unsigned char> EncodeUsers(const std::vector<BoardUser>& users);

// A configuration block of `size` bytes (the host's files hold 10000) that
// names `directory` (a length-prefixed string at byte 174) as the place of
// users.dat.
std::vector<unsigned char> EncodeConfig(const std::string& directory,
                                        std::size_t size = host::kConfigBlockSize);

// Makes `directory` (and its parents) a system directory of a board: its
// config.1 names the directory itself as the place of users.dat. Returns the
// absolute path; throws std::runtime_error when it cannot.
std::string MakeBoardDirectory(const std::string& directory);

// Writes the bytes to `path`, replacing the file; throws std::runtime_error
// when it cannot.
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace board

#endif  // MOLTNRAY_TOOLS_BOARD_WRITER_H_
