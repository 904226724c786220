#ifndef MOLTNRAY_HOST_USER_RECORD_H_
#define MOLTNRAY_HOST_USER_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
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

// The bytes of one record of users.dat, wherever they lie. The fields are
// decoded from them on demand, so the read pass copies neither records nor
// strings.
using UserRecordBytes = std::span<const unsigned char, kUserRecordSize>;

// Room for one record.
struct UserRecord {
  std::array<unsigned char, kUserRecordSize> bytes{};
};

std::string RecordName(UserRecordBytes record);
std::string RecordLocation(UserRecordBytes record);
std::int32_t RecordCalls(UserRecordBytes record);
std::int32_t RecordMessages(UserRecordBytes record);
double RecordUploadBytes(UserRecordBytes record);
double RecordDownloadBytes(UserRecordBytes record);

// The four numbers of a record that a table shows.
enum class UserNumber { kUploadBytes, kDownloadBytes, kCalls, kMessages };

// One of them, as a double (the counts converted).
double RecordNumber(UserRecordBytes record, UserNumber number);

// The four numbers of one user as a row shows them: the record's own for an
// all-time list, what the user did in the period for a period list.
struct UserNumbers {
  double upload_bytes = 0.0;
  double download_bytes = 0.0;
  double calls = 0.0;
  double messages = 0.0;
};

UserNumbers RecordNumbers(UserRecordBytes record);
double NumberOf(const UserNumbers& numbers, UserNumber number);

}  // namespace host

#endif  // MOLTNRAY_HOST_USER_RECORD_H_
