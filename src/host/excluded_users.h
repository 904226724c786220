#ifndef MOLTNRAY_HOST_EXCLUDED_USERS_H_
#define MOLTNRAY_HOST_EXCLUDED_USERS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/user_record.h"
#include "platform/status.h"

namespace host {

// Users the sysop keeps out of the table (their own and test accounts),
// by name. A name matches a user's stored name ignoring ASCII case, as the
// host compares names, and ignoring trailing spaces on either side.
struct ExcludedUsers {
  std::vector<std::string> names;  // as given
  std::vector<std::string> keys;   // the same, trimmed and in upper case
};

void AddExcludedName(ExcludedUsers& excluded, std::string_view name);

// One name a line (LF or CR LF); blank lines and lines that start with ';'
// are left out.
void AddExcludedNamesFromText(ExcludedUsers& excluded, std::string_view text);

// The same for the lines of the file `path`; a file that cannot be read is
// its open's or read's status, and adds nothing.
platform::Status AddExcludedNamesFromFile(ExcludedUsers& excluded, const std::string& path);

inline bool NoUsersExcluded(const ExcludedUsers& excluded) { return excluded.keys.empty(); }

// The index in `names` of the first name that matches the record's user,
// or -1.
int MatchExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record);

// Whether MatchExcludedUser would find a name, without building strings:
// the scan asks it for every record.
bool IsExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record);

}  // namespace host

#endif  // MOLTNRAY_HOST_EXCLUDED_USERS_H_
