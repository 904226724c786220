/*
 * Decodes the fields of a record straight from its bytes, at the offsets the header gives.
 * Integers and doubles both pass through LittleEndian and are then reinterpreted as signed or
 * floating point; the two texts go through LengthPrefixed. RecordNumber picks a field from the raw
 * bytes, while NumberOf picks it from numbers already decoded by RecordNumbers or filled in
 * otherwise.
 */
#include "host/user_record.h"

#include <bit>
#include <cstring>

#include "host/dos_text.h"

namespace host {

namespace {

// The file's numbers are little-endian whatever this machine is.
template <typename Unsigned>
Unsigned LittleEndian(const unsigned char* bytes) {
  Unsigned value;
  // Fields lie at odd offsets such as 235, so the bytes are copied; reading through a cast pointer
  // would need alignment.
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    // The last byte goes in first: 04 03 02 01 builds up 01, 0102, 010203 and ends as 0x01020304.
    Unsigned swapped = 0;
    for (std::size_t i = 0; i < sizeof value; ++i)
      swapped = (swapped << 8) | bytes[sizeof value - 1 - i];
    value = swapped;
  }
  return value;
}

std::int32_t Int32At(UserRecordBytes record, std::size_t offset) {
  // The cast keeps the bits: FB FF FF FF is 0xFFFFFFFB unsigned and -5 signed.
  return static_cast<std::int32_t>(LittleEndian<std::uint32_t>(record.data() + offset));
}

double DoubleAt(UserRecordBytes record, std::size_t offset) {
  // The bits are taken over as a double; a plain conversion would turn the integer's value into
  // one.
  return std::bit_cast<double>(LittleEndian<std::uint64_t>(record.data() + offset));
}

}  // namespace

std::string RecordName(UserRecordBytes record) {
  // 256 bytes are the length byte and the 255 characters it can announce at most, so a long length
  // runs on into later fields but stays inside the record.
  return LengthPrefixed(record.subspan<kNameOffset, 256>());
}

std::string RecordLocation(UserRecordBytes record) {
  return LengthPrefixed(record.subspan<kLocationOffset, 256>());
}

std::int32_t RecordCalls(UserRecordBytes record) { return Int32At(record, kCallsOffset); }

std::int32_t RecordMessages(UserRecordBytes record) { return Int32At(record, kMessagesOffset); }

double RecordUploadBytes(UserRecordBytes record) { return DoubleAt(record, kUploadBytesOffset); }

double RecordDownloadBytes(UserRecordBytes record) {
  return DoubleAt(record, kDownloadBytesOffset);
}

double RecordNumber(UserRecordBytes record, UserNumber number) {
  switch (number) {
    case UserNumber::kUploadBytes:
      return RecordUploadBytes(record);
    case UserNumber::kDownloadBytes:
      return RecordDownloadBytes(record);
    case UserNumber::kCalls:
      return RecordCalls(record);
    case UserNumber::kMessages:
      // Messages leave the switch for the final return, which gives the function a result on every
      // path.
      break;
  }
  return RecordMessages(record);
}

UserNumbers RecordNumbers(UserRecordBytes record) {
  // The order must follow the members of UserNumbers, as the values are matched by position and
  // all are doubles.
  return {RecordUploadBytes(record), RecordDownloadBytes(record),
          static_cast<double>(RecordCalls(record)), static_cast<double>(RecordMessages(record))};
}

double NumberOf(const UserNumbers& numbers, UserNumber number) {
  switch (number) {
    case UserNumber::kUploadBytes:
      return numbers.upload_bytes;
    case UserNumber::kDownloadBytes:
      return numbers.download_bytes;
    case UserNumber::kCalls:
      return numbers.calls;
    case UserNumber::kMessages:
      break;
  }
  return numbers.messages;
}

}  // namespace host
