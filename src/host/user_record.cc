#include "host/user_record.h"

#include <bit>

#include "host/dos_text.h"

namespace host {

namespace {

std::uint64_t LittleEndian(const unsigned char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

std::int32_t Int32At(const unsigned char* record, std::size_t offset) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(LittleEndian(record + offset, 4)));
}

double DoubleAt(const unsigned char* record, std::size_t offset) {
  return std::bit_cast<double>(LittleEndian(record + offset, 8));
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
