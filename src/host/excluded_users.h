#ifndef MOLTNRAY_HOST_EXCLUDED_USERS_H_
#define MOLTNRAY_HOST_EXCLUDED_USERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/user_record.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"

namespace host {

// Users the sysop keeps out of the table (their own and test accounts),
// by name. A name is matched as a key: spaces and tabs cut off at both
// ends, converted from UTF-8 to code page 437 (see Cp437FromUtf8), and
// a..z taken as A..Z (as the host compares names; no other letter is
// folded). A stored name is matched without its trailing spaces.
//
// The keys are kept in a hashed set, so that a record costs the same
// whether one name is excluded or ten thousand.
struct ExcludedUsers {
  std::vector<std::string> names;    // as given
  std::vector<std::string> keys;     // what each is matched as
  std::vector<std::string> missing;  // a character code page 437 lacks: the name matches nobody

  // The set: slot i holds 1 + the index of the first name of a key, or 0.
  std::vector<std::uint32_t> slots;
  std::size_t distinct_keys = 0;
  // Which key lengths occur: most records are told apart by their length.
  std::uint64_t lengths[4] = {};
};

void AddExcludedName(ExcludedUsers& excluded, std::string_view name);

// One name a line (LF or CR LF); blank lines and lines that start with ';'
// are left out.
void AddExcludedNamesFromText(ExcludedUsers& excluded, std::string_view text);

// The most an exclude file may hold. A list of names is far smaller; a
// device such as /dev/zero never ends.
inline constexpr std::size_t kMostExcludeFileBytes = std::size_t{1} << 20;
// The status of a file longer than that: no I/O error but a wrong
// argument, which the run reports as such.
inline constexpr int kExcludeFileTooLong = -1;

// The same for the lines of the file `path`, which is read to its end
// whatever it is (a pipe, or a FIFO that waits for its writer); a file that
// cannot be read is its open's or read's status, and one longer than
// kMostExcludeFileBytes is kExcludeFileTooLong, both as kExcludeFile; either
// adds nothing. `id`, when given, gets the identity of the file read.
platform::Status AddExcludedNamesFromFile(platform::FileSystem& fs, ExcludedUsers& excluded,
                                          const std::string& path, platform::FileId* id = nullptr);

inline bool NoUsersExcluded(const ExcludedUsers& excluded) { return excluded.distinct_keys == 0; }

// The index in `names` of the first name that matches the record's user,
// or -1.
int MatchExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record);

// Whether MatchExcludedUser would find a name; the scan asks it for every
// record.
bool IsExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record);

}  // namespace host

#endif  // MOLTNRAY_HOST_EXCLUDED_USERS_H_
