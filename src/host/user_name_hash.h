#ifndef MOLTNRAY_HOST_USER_NAME_HASH_H_
#define MOLTNRAY_HOST_USER_NAME_HASH_H_

#include <cstdint>
#include <string_view>

#include "host/user_record.h"

namespace host {

// A user's name as the history of period lists keeps it, from run to run:
// the 64-bit FNV-1a hash of the stored name with blanks (spaces and tabs)
// cut off at both ends and A-Z taken as a-z. Two names of one hash are one
// name there.
std::uint64_t UserNameHash(UserRecordBytes record);

// The same for a name's bytes as stored (code page 437).
std::uint64_t NameHash(std::string_view stored_name);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_NAME_HASH_H_
