#include "host/excluded_users.h"

#include "platform/files.h"

namespace host {

namespace {

std::string MatchKey(std::string_view name) {
  std::size_t end = name.find_last_not_of(' ');
  std::string key(name.substr(0, end == std::string_view::npos ? 0 : end + 1));
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

void AddExcludedName(ExcludedUsers& excluded, std::string_view name) {
  excluded.names.emplace_back(name);
  excluded.keys.push_back(MatchKey(name));
}

void AddExcludedNamesFromText(ExcludedUsers& excluded, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';') continue;
    AddExcludedName(excluded, line);
  }
}

platform::Status AddExcludedNamesFromFile(ExcludedUsers& excluded, const std::string& path) {
  std::string text;
  platform::Status status = platform::ReadWholeFile(path, &text);
  if (status.ok()) AddExcludedNamesFromText(excluded, text);
  return status;
}

int MatchExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record) {
  std::string key = MatchKey(RecordName(record));
  for (std::size_t i = 0; i < excluded.keys.size(); ++i) {
    if (excluded.keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

bool IsExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record) {
  std::size_t length = record[kNameOffset];
  const unsigned char* name = record.data() + kNameOffset + 1;
  while (length > 0 && name[length - 1] == ' ') --length;
  for (const std::string& key : excluded.keys) {
    if (key.size() != length) continue;
    std::size_t i = 0;
    while (i < length) {
      unsigned char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
      if (c != static_cast<unsigned char>(key[i])) break;
      ++i;
    }
    if (i == length) return true;
  }
  return false;
}

}  // namespace host
