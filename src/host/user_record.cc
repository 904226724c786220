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
  std::memcpy(&value, bytes, sizeof value);
  if constexpr (std::endian::native == std::endian::big) {
    Unsigned swapped = 0;
    for (std::size_t i = 0; i < sizeof value; ++i) swapped = (swapped << 8) | bytes[sizeof value - 1 - i];
    value = swapped;
  }
  return value;
}

std::int32_t Int32At(const unsigned char* record, std::size_t offset) {
  return static_cast<std::int32_t>(LittleEndian<std::uint32_t>(record + offset));
}

double DoubleAt(const unsigned char* record, std::size_t offset) {
  return std::bit_cast<double>(LittleEndian<std::uint64_t>(record + offset));
}

}  // namespace

std::string RecordName(const unsigned char* record) {
  return LengthPrefixed(record + kNameOffset);
}

std::string RecordLocation(const unsigned char* record) {
  return LengthPrefixed(record + kLocationOffset);
}

std::int32_t RecordCalls(const unsigned char* record) { return Int32At(record, kCallsOffset); }

std::int32_t RecordMessages(const unsigned char* record) { return Int32At(record, kMessagesOffset); }

double RecordUploadBytes(const unsigned char* record) { return DoubleAt(record, kUploadBytesOffset); }

double RecordDownloadBytes(const unsigned char* record) {
  return DoubleAt(record, kDownloadBytesOffset);
}

}  // namespace host
