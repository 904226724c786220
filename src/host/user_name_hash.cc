/*
 * Hashes names so that case and outer blanks make no difference. UserNameHash cuts the name out of
 * a record by its length byte and leaves the rest to NameHash.
 */
#include "host/user_name_hash.h"

#include <cstddef>

namespace host {

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::uint64_t NameHash(std::string_view stored_name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(stored_name.data());
  std::size_t first = 0;
  std::size_t end = stored_name.size();
  while (first < end && IsBlank(bytes[first])) ++first;
  while (end > first && IsBlank(bytes[end - 1])) --end;
  // An empty or all-blank name skips the loop and hashes to this starting value.
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::size_t i = first; i < end; ++i) {
    unsigned char c = bytes[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    hash = (hash ^ c) * 0x100000001b3u;
  }
  return hash;
}

std::uint64_t UserNameHash(UserRecordBytes record) {
  // One byte holds at most 255, so the name ends by byte 256 of the record's 1000.
  const std::size_t length = record[kNameOffset];
  return NameHash(
      std::string_view(reinterpret_cast<const char*>(record.data()) + kNameOffset + 1, length));
}

}  // namespace host
