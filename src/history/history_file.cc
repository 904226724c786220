#include "history/history_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <limits>

namespace history {

namespace {

// Made as PNG's is: a transfer as text changes its CR LF or stops at its
// Ctrl-Z, and its first byte is not ASCII, so no text file begins so.
constexpr std::array<unsigned char, 8> kMark = {0x89, 'M', 'R', 'H', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t U32At(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint64_t U64At(const unsigned char* at) {
  return static_cast<std::uint64_t>(U32At(at)) | static_cast<std::uint64_t>(U32At(at + 4)) << 32;
}

void StoreU32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void StoreU64(unsigned char* at, std::uint64_t value) {
  StoreU32(at, static_cast<std::uint32_t>(value));
  StoreU32(at + 4, static_cast<std::uint32_t>(value >> 32));
}

void AppendU32(std::string* out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<char>(value >> shift));
}

void AppendU64(std::string* out, std::uint64_t value) {
  AppendU32(out, static_cast<std::uint32_t>(value));
  AppendU32(out, static_cast<std::uint32_t>(value >> 32));
}

std::string_view AsText(const unsigned char* bytes, std::size_t size) {
  return std::string_view(reinterpret_cast<const char*>(bytes), size);
}

// A baseline's rank in the directory's order: day before week before month
// before year, each kind's current before its previous.
unsigned Place(unsigned kind, unsigned which) { return kind * 2 + which; }

// The directory's rules, and the size of the file it makes, into `*end`.
// False when it breaks them.
bool ReadDirectory(const unsigned char* directory, std::uint32_t count, HistoryHeader* header,
                   std::uint64_t* end) {
  std::uint64_t offset = kHeaderSize + count * kDirectoryEntrySize;
  unsigned last_place = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = directory + i * kDirectoryEntrySize;
    unsigned kind = entry[0];
    unsigned which = entry[1];
    if (kind < 1 || kind > 4 || which > 1) return false;
    if (entry[2] != 0 || entry[3] != 0 || U32At(entry + 4) != 0) return false;
    unsigned place = Place(kind, which);
    if (place <= last_place) return false;
    if (which == 1 && last_place != Place(kind, 0)) return false;
    last_place = place;
    BaselineInfo info;
    info.kind = static_cast<host::PeriodKind>(kind);
    info.previous = which == 1;
    info.taken_at = static_cast<std::int64_t>(U64At(entry + 8));
    info.users = U64At(entry + 16);
    info.offset = U64At(entry + 24);
    info.checksum = U64At(entry + 32);
    if (info.offset != offset) return false;
    // More users than any file holds: no size is the one it makes.
    constexpr auto kPastAnyFile =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (info.users > (kPastAnyFile - offset) / kEntrySize) {
      offset = kPastAnyFile;
    } else {
      offset += info.users * kEntrySize;
    }
    header->baselines.push_back(info);
  }
  *end = offset;
  return true;
}

}  // namespace

std::string_view FaultWords(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      break;
    case Fault::kNotAHistory:
      return "not a moltnray history";
    case Fault::kNewerVersion:
      return "a history made by a newer moltnray";
    case Fault::kCutShort:
      return "a history cut short";
    case Fault::kLonger:
      return "a history with bytes after its last baseline";
    case Fault::kChangedHeader:
      return "a changed history: its header's checksum does not match";
    case Fault::kBrokenDirectory:
      return "a history whose list of baselines no moltnray writes";
    case Fault::kChangedBaseline:
      return "a changed history: a baseline's checksum does not match";
    case Fault::kUnsortedBaseline:
      return "a history whose baseline is out of order";
  }
  return "";
}

void AddBytes(Checksum& checksum, std::string_view bytes) {
  assert(bytes.size() % 8 == 0);
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t value = checksum.value;
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    value = (value ^ U64At(at + i)) * 0x100000001b3u;
  }
  checksum.value = value;
}

const BaselineInfo* FindBaseline(const HistoryHeader& header, host::PeriodKind kind,
                                 bool previous) {
  for (const BaselineInfo& info : header.baselines) {
    if (info.kind == kind && info.previous == previous) return &info;
  }
  return nullptr;
}

platform::Status ReadMark(platform::FileSystem& fs, platform::File& file, bool* marked) {
  std::array<unsigned char, kMark.size()> head{};
  std::size_t got = 0;
  platform::Status status = fs.ReadAt(file, head.data(), head.size(), 0, &got);
  *marked = status.ok() && got == kMark.size() && head == kMark;
  return status;
}

platform::Status ReadHistoryHeader(platform::FileSystem& fs, platform::File& file,
                                   HistoryHeader* header, Fault* fault) {
  header->baselines.clear();
  header->end = 0;
  header->week_start = kWeekStartNotRecorded;
  *fault = Fault::kNone;
  std::int64_t size = 0;
  if (platform::Status status = fs.FileSize(file, &size); !status.ok()) return status;
  std::array<unsigned char, kHeaderSize> head{};
  std::size_t got = 0;
  if (platform::Status status = fs.ReadAt(file, head.data(), head.size(), 0, &got); !status.ok()) {
    return status;
  }
  // A history cut inside its mark is still told by what is left of it.
  if (got == 0 ||
      !std::equal(head.begin(), head.begin() + std::min(got, kMark.size()), kMark.begin())) {
    *fault = Fault::kNotAHistory;
    return platform::Status{};
  }
  if (got < 12) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  const std::uint32_t version = U32At(&head[8]);
  if (version > kVersion) {
    *fault = Fault::kNewerVersion;
    return platform::Status{};
  }
  if (got < kHeaderSize) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  const std::uint32_t count = U32At(&head[12]);
  if (count > kMostBaselines) {
    *fault = Fault::kBrokenDirectory;
    return platform::Status{};
  }
  std::array<unsigned char, kMostBaselines * kDirectoryEntrySize> directory{};
  const std::size_t directory_size = count * kDirectoryEntrySize;
  if (platform::Status status =
          fs.ReadAt(file, directory.data(), directory_size, kHeaderSize, &got);
      !status.ok()) {
    return status;
  }
  if (got < directory_size) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  Checksum checksum;
  AddBytes(checksum, AsText(head.data(), 24));
  AddBytes(checksum, AsText(directory.data(), directory_size));
  if (checksum.value != U64At(&head[24])) {
    *fault = Fault::kChangedHeader;
    return platform::Status{};
  }
  std::uint64_t end = 0;
  const std::uint32_t week_start = U32At(&head[16]);
  const bool week_start_known =
      week_start == kWeekStartNotRecorded ||
      (version >= 2 && (week_start == kWeekStartMonday || week_start == kWeekStartSunday));
  if (version < 1 || !week_start_known || U32At(&head[20]) != 0 ||
      !ReadDirectory(directory.data(), count, header, &end)) {
    header->baselines.clear();
    *fault = Fault::kBrokenDirectory;
    return platform::Status{};
  }
  header->end = end;
  header->week_start = week_start;
  if (static_cast<std::uint64_t>(size) != end) {
    header->baselines.clear();
    *fault = static_cast<std::uint64_t>(size) < end ? Fault::kCutShort : Fault::kLonger;
  }
  return platform::Status{};
}

BaselineReader StartBaseline(const BaselineInfo& baseline) {
  BaselineReader reader;
  reader.baseline = baseline;
  return reader;
}

platform::Status ReadBaselineChunk(platform::FileSystem& fs, platform::File& file,
                                   BaselineReader& reader, std::span<BaselineEntry> out,
                                   std::size_t* got, Fault* fault) {
  *got = 0;
  *fault = Fault::kNone;
  const std::uint64_t left = reader.baseline.users - reader.read;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), left));
  if (count > 0) {
    reader.bytes.resize(count * kEntrySize);
    const std::uint64_t at = reader.baseline.offset + reader.read * kEntrySize;
    if (platform::Status status = fs.ReadExactlyAt(file, reader.bytes.data(), reader.bytes.size(),
                                                   static_cast<std::int64_t>(at));
        !status.ok()) {
      return status;
    }
    AddBytes(reader.checksum, AsText(reader.bytes.data(), reader.bytes.size()));
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* entry = reader.bytes.data() + i * kEntrySize;
      BaselineEntry& decoded = out[i];
      decoded.name_hash = U64At(entry);
      decoded.upload_bytes = std::bit_cast<double>(U64At(entry + 8));
      decoded.download_bytes = std::bit_cast<double>(U64At(entry + 16));
      decoded.calls = static_cast<std::int32_t>(U32At(entry + 24));
      decoded.messages = static_cast<std::int32_t>(U32At(entry + 28));
      if (decoded.name_hash < reader.last_hash) reader.unsorted = true;
      reader.last_hash = decoded.name_hash;
    }
    reader.read += count;
    *got = count;
  }
  if (reader.read == reader.baseline.users && !reader.checked) {
    reader.checked = true;
    if (reader.checksum.value != reader.baseline.checksum) {
      *fault = Fault::kChangedBaseline;
    } else if (reader.unsorted) {
      *fault = Fault::kUnsortedBaseline;
    }
  }
  return platform::Status{};
}

std::string EncodeHeader(const HistoryHeader& header) {
  const std::uint32_t count = static_cast<std::uint32_t>(header.baselines.size());
  std::string bytes(reinterpret_cast<const char*>(kMark.data()), kMark.size());
  // Without a week start, the layout of version 1, which a moltnray that
  // knows no other still reads.
  AppendU32(&bytes, header.week_start == kWeekStartNotRecorded ? 1 : kVersion);
  AppendU32(&bytes, count);
  AppendU32(&bytes, header.week_start);
  AppendU32(&bytes, 0);
  AppendU64(&bytes, 0);  // the checksum, once the directory is made
  std::uint64_t offset = kHeaderSize + count * kDirectoryEntrySize;
  for (const BaselineInfo& info : header.baselines) {
    bytes.push_back(static_cast<char>(info.kind));
    bytes.push_back(static_cast<char>(info.previous ? 1 : 0));
    bytes.append(6, '\0');
    AppendU64(&bytes, static_cast<std::uint64_t>(info.taken_at));
    AppendU64(&bytes, info.users);
    AppendU64(&bytes, offset);
    AppendU64(&bytes, info.checksum);
    offset += info.users * kEntrySize;
  }
  Checksum checksum;
  AddBytes(checksum, std::string_view(bytes).substr(0, 24));
  AddBytes(checksum, std::string_view(bytes).substr(kHeaderSize));
  std::string sum;
  AppendU64(&sum, checksum.value);
  bytes.replace(24, 8, sum);
  return bytes;
}

void EncodeEntries(std::span<const BaselineEntry> entries, std::string* out) {
  // Sized once and written in place: a million users' baseline is encoded
  // twice a run that takes one (for its checksum, then to be written).
  const std::size_t first = out->size();
  out->resize(first + entries.size() * kEntrySize);
  auto* at = reinterpret_cast<unsigned char*>(out->data()) + first;
  for (const BaselineEntry& entry : entries) {
    StoreU64(at, entry.name_hash);
    StoreU64(at + 8, std::bit_cast<std::uint64_t>(entry.upload_bytes));
    StoreU64(at + 16, std::bit_cast<std::uint64_t>(entry.download_bytes));
    StoreU32(at + 24, static_cast<std::uint32_t>(entry.calls));
    StoreU32(at + 28, static_cast<std::uint32_t>(entry.messages));
    at += kEntrySize;
  }
}

}  // namespace history
