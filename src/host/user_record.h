#ifndef MOLTNRAY_HOST_USER_RECORD_H_
#define MOLTNRAY_HOST_USER_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

inline constexpr std::size_t kUserRecordSize = 1000;

// Byte offsets of the fields read from a record; numbers are little-endian.
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kLocationOffset = 31;
inline constexpr std::size_t kCallsOffset = 215;
inline constexpr std::size_t kUploadBytesOffset = 235;
inline constexpr std::size_t kDownloadBytesOffset = 243;
inline constexpr std::size_t kMessagesOffset = 259;

// One user's record of users.dat, kept as the raw bytes; the fields are
// decoded on demand so the read pass copies no strings.
struct UserRecord {
  std::array<unsigned char, kUserRecordSize> bytes{};
};

std::string RecordName(const UserRecord& record);
std::string RecordLocation(const UserRecord& record);
std::int32_t RecordCalls(const UserRecord& record);
std::int32_t RecordMessages(const UserRecord& record);
double RecordUploadBytes(const UserRecord& record);
double RecordDownloadBytes(const UserRecord& record);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_RECORD_H_
