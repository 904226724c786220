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

// Room for one user's record of users.dat. The fields are decoded from the
// record's bytes on demand, wherever they lie, so the read pass copies
// neither records nor strings.
struct UserRecord {
  std::array<unsigned char, kUserRecordSize> bytes{};
};

// Each takes the kUserRecordSize bytes of one record.
std::string RecordName(const unsigned char* record);
std::string RecordLocation(const unsigned char* record);
std::int32_t RecordCalls(const unsigned char* record);
std::int32_t RecordMessages(const unsigned char* record);
double RecordUploadBytes(const unsigned char* record);
double RecordDownloadBytes(const unsigned char* record);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_RECORD_H_
