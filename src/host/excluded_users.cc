/*
 * Tells whether a user record bears one of the names to be left out. Names given singly, as text
 * or in a file all pass through AddExcludedName, which folds each to a key and, if a record could
 * hold it, enters its index in an open-addressed hash set. A record's raw name is folded while it
 * is hashed and compared, so both sides meet in one form. Slots are filled but never emptied, so
 * an empty slot ends a search.
 */
#include "host/excluded_users.h"

#include "host/cp437_text.h"
#include "platform/files.h"

namespace host {

namespace {

// As the host compares names: a..z only.
unsigned char FoldCase(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

std::string_view TrimBlanks(std::string_view name) {
  std::size_t first = name.find_first_not_of(" \t");
  // A name of blanks alone must stop here, since substr from npos would throw.
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// FNV-1a of the folded bytes.
std::uint32_t KeyHash(const unsigned char* bytes, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) hash = (hash ^ FoldCase(bytes[i])) * 16777619u;
  return hash;
}

const unsigned char* BytesOf(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The index of the first name whose key is `bytes` (which are not yet
// folded), or -1.
int FindKey(const ExcludedUsers& excluded, const unsigned char* bytes, std::size_t length) {
  // An empty set has to be caught first, as its size less one is no mask. The length must be at
  // most 255: 70 is bit 6 of word 1, while 256 would lie past the four words.
  if (excluded.slots.empty() || (excluded.lengths[length / 64] >> (length % 64) & 1) == 0) {
    return -1;
  }
  const std::size_t mask = excluded.slots.size() - 1;
  // The slot count is a power of two, so the mask wraps the probe: of 16 slots, 15 is followed by
  // 0. The loop ends because at least half of them are empty.
  for (std::size_t at = KeyHash(bytes, length) & mask;; at = (at + 1) & mask) {
    std::uint32_t slot = excluded.slots[at];
    if (slot == 0) return -1;
    const std::string& key = excluded.keys[slot - 1];
    if (key.size() != length) continue;
    std::size_t i = 0;
    while (i < length && FoldCase(bytes[i]) == static_cast<unsigned char>(key[i])) ++i;
    if (i == length) return static_cast<int>(slot - 1);
  }
}

// Takes the next free slot without comparing keys: the caller must know that the key is new and
// that a slot is free.
void PutInSlot(ExcludedUsers& excluded, std::uint32_t index) {
  const std::string& key = excluded.keys[index];
  const std::size_t mask = excluded.slots.size() - 1;
  std::size_t at = KeyHash(BytesOf(key), key.size()) & mask;
  while (excluded.slots[at] != 0) at = (at + 1) & mask;
  excluded.slots[at] = index + 1;
}

// Keeps the set at most half full, so that a search ends soon.
void AddKey(ExcludedUsers& excluded, std::uint32_t index) {
  const std::string& key = excluded.keys[index];
  // A key already present keeps its slot, so the earliest of equal names is the one found.
  if (FindKey(excluded, BytesOf(key), key.size()) >= 0) return;
  // Eight keys fit in 16 slots; the ninth gives 18 > 16 and doubles them to 32. Old indices are
  // placed anew because a key's slot depends on the mask.
  if (2 * (excluded.distinct_keys + 1) > excluded.slots.size()) {
    std::vector<std::uint32_t> old = std::move(excluded.slots);
    excluded.slots.assign(old.empty() ? 16 : 2 * old.size(), 0);
    for (std::uint32_t slot : old) {
      if (slot != 0) PutInSlot(excluded, slot - 1);
    }
  }
  PutInSlot(excluded, index);
  excluded.lengths[key.size() / 64] |= std::uint64_t{1} << (key.size() % 64);
  ++excluded.distinct_keys;
}

// The record's name without its trailing spaces.
std::size_t StoredNameLength(UserRecordBytes record) {
  std::size_t length = record[kNameOffset];
  const unsigned char* name = record.data() + kNameOffset + 1;
  while (length > 0 && name[length - 1] == ' ') --length;
  return length;
}

}  // namespace

void AddExcludedName(ExcludedUsers& excluded, std::string_view name) {
  Cp437Text key = Cp437FromUtf8(TrimBlanks(name));
  for (char& c : key.bytes) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  const auto index = static_cast<std::uint32_t>(excluded.names.size());
  // The three lists grow even for a name that can match nobody, so one index serves them all.
  excluded.names.emplace_back(name);
  excluded.keys.push_back(std::move(key.bytes));
  excluded.missing.push_back(std::move(key.missing));
  // A stored name holds at most 255 characters: a longer key matches nobody.
  if (excluded.missing.back().empty() && excluded.keys.back().size() <= 255) {
    AddKey(excluded, index);
  }
}

void AddExcludedNamesFromText(ExcludedUsers& excluded, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The blank test comes first because front() needs a character. The line is passed on
    // untrimmed, so the name is kept as written.
    if (TrimBlanks(line).empty() || line.front() == ';') continue;
    AddExcludedName(excluded, line);
  }
}

platform::Status AddExcludedNamesFromFile(platform::FileSystem& fs, ExcludedUsers& excluded,
                                          const std::string& path, platform::FileId* id) {
  std::string text;
  // One byte more than is allowed tells a longer file.
  platform::Status status = fs.ReadFileUpTo(path, kMostExcludeFileBytes + 1, &text, id);
  if (!status.ok()) return status;
  if (text.size() > kMostExcludeFileBytes) {
    return platform::Failure(kExcludeFileTooLong, platform::Operation::kRead);
  }
  AddExcludedNamesFromText(excluded, text);
  return status;
}

int MatchExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record) {
  return FindKey(excluded, record.data() + kNameOffset + 1, StoredNameLength(record));
}

bool IsExcludedUser(const ExcludedUsers& excluded, UserRecordBytes record) {
  return MatchExcludedUser(excluded, record) >= 0;
}

}  // namespace host
