/*
 * Turns a history's bytes into headers and entries and back, both for versions 1 and 2, where one
 * file holds it all, and for version 3, where a directory names a file for each baseline.
 * ReadHistoryHeader judges mark, version, checksum and directory, leaving version 3 to
 * ReadLayoutHeader. A BaselineInfo it yields goes to StartBaseline, and ReadBaselineChunk then
 * moves that reader on until its users are used up. Bad bytes come back as a Fault with an ok
 * status; a failed read is the status itself. Readers and Encode functions hold the same byte
 * positions separately, so a change of layout must be made in both.
 */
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
// A baseline file's, made the same way.
constexpr std::array<unsigned char, 8> kBaselineMark = {0x89, 'M',  'R',  'B',
                                                        0x0D, 0x0A, 0x1A, 0x0A};

// Built byte by byte, so neither the host's byte order nor the alignment of `at` matters: 01 02 00
// 00 gives 513. Each byte is widened before its shift, since it would otherwise be a signed int
// and a top byte of 0x80 or more would reach the sign bit.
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

// A view, not a copy: it holds only as long as `bytes` stays where it is.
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
  // Data starts right after the directory: with two baselines at 32 + 2 * 40 = 112.
  std::uint64_t offset = kHeaderSize + count * kDirectoryEntrySize;
  // Below any valid place, the lowest being Place(1, 0) = 2, so the first entry passes the order
  // test.
  unsigned last_place = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = directory + i * kDirectoryEntrySize;
    unsigned kind = entry[0];
    unsigned which = entry[1];
    if (kind < 1 || kind > 4 || which > 1) return false;
    if (entry[2] != 0 || entry[3] != 0 || U32At(entry + 4) != 0) return false;
    unsigned place = Place(kind, which);
    // Strictly rising, which refuses a repeated kind and place as well as a wrong order.
    if (place <= last_place) return false;
    // A previous baseline must directly follow its own current one: kind 2's previous has place 5
    // and needs 4 just before it.
    if (which == 1 && last_place != Place(kind, 0)) return false;
    last_place = place;
    BaselineInfo info;
    info.kind = static_cast<host::PeriodKind>(kind);
    info.previous = which == 1;
    info.taken_at = static_cast<std::int64_t>(U64At(entry + 8));
    info.users = U64At(entry + 16);
    info.offset = U64At(entry + 24);
    info.checksum = U64At(entry + 32);
    // The stored offset must be the running one, so there are no gaps or overlaps: after 10 users
    // at 112, the next baseline is at 112 + 320 = 432.
    if (info.offset != offset) return false;
    // More users than any file holds: no size is the one it makes.
    constexpr auto kPastAnyFile =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Divides rather than multiplies, as users * kEntrySize could wrap to a small, believable
    // size. The subtraction cannot go below 0 because `offset` never passes kPastAnyFile; once
    // there it stays, with no room left for even one user.
    if (info.users > (kPastAnyFile - offset) / kEntrySize) {
      offset = kPastAnyFile;
    } else {
      offset += info.users * kEntrySize;
    }
    // Entries before a broken one are already in `header` when this returns false; the caller
    // clears them.
    header->baselines.push_back(info);
  }
  *end = offset;
  return true;
}

// A name a version 3 directory may give a baseline's file: letters,
// digits, '.', '_' and '-', at most 15 of them, NUL-padded, not empty, no
// name of a directory.
bool ReadFileName(const unsigned char* at, std::string* name) {
  std::size_t size = 0;
  while (size < kFileNameSize && at[size] != 0) ++size;
  // All 16 bytes used means no NUL ends the name, hence the limit of 15.
  if (size == kFileNameSize) return false;
  // Bytes after the first NUL must be NUL too, so a name has one encoding only and nothing hides
  // behind it.
  for (std::size_t i = size; i < kFileNameSize; ++i) {
    if (at[i] != 0) return false;
  }
  name->assign(reinterpret_cast<const char*>(at), size);
  if (name->empty() || *name == "." || *name == "..") return false;
  // The ranges are spelled out so that no locale widens them. Path separators and ':' fall
  // outside, which keeps the name a plain one beside the history's file; so do bytes of 0x80 and
  // up, whether char is signed or not.
  return std::all_of(name->begin(), name->end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

// Version 3's directory, as ReadDirectory's rules have it, and each
// baseline's file name (no two alike, in any case).
bool ReadLayoutDirectory(const unsigned char* directory, std::uint32_t count,
                         HistoryHeader* header) {
  unsigned last_place = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned char* entry = directory + i * kLayoutEntrySize;
    unsigned kind = entry[0];
    unsigned which = entry[1];
    if (kind < 1 || kind > 4 || which > 1) return false;
    if (!std::all_of(entry + 2, entry + 8, [](unsigned char c) { return c == 0; })) return false;
    unsigned place = Place(kind, which);
    if (place <= last_place) return false;
    if (which == 1 && last_place != Place(kind, 0)) return false;
    last_place = place;
    BaselineInfo info;
    info.kind = static_cast<host::PeriodKind>(kind);
    info.previous = which == 1;
    info.taken_at = static_cast<std::int64_t>(U64At(entry + 8));
    info.users = U64At(entry + 16);
    // At 24 here, where a version 1 or 2 entry has its offset.
    info.checksum = U64At(entry + 24);
    // Not stored in this layout: entries begin right after the header of the baseline's own file.
    info.offset = kBaselineHeaderSize;
    if (!ReadFileName(entry + 32, &info.file)) return false;
    // Names that differ only in case would be one file on a file system that ignores case, and two
    // baselines would then share it.
    for (const BaselineInfo& other : header->baselines) {
      if (platform::EqualIgnoringCase(other.file, info.file)) return false;
    }
    header->baselines.push_back(info);
  }
  return true;
}

// Each step can be undone modulo 2^64 (a shift folded in by xor, a multiplication by an odd
// number), so two different inputs never give the same result.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

}  // namespace

// With no default case, a compiler can warn of a Fault added without words here. kNone leaves the
// switch and gets the empty view.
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
    case Fault::kMissingBaseline:
      return "a history whose baseline file is missing";
    case Fault::kForeignBaseline:
      return "a history whose baseline file is not its own";
  }
  return "";
}

void AddBytes(Checksum& checksum, std::string_view bytes) {
  // Gone in a build with NDEBUG, where the loop leaves out a last partial word: of 12 bytes it
  // would take 8.
  assert(bytes.size() % 8 == 0);
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t value = checksum.value;
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    // Each word is folded into the result of those before it, so pieces must be added in file
    // order. Where the bytes are split between words makes no difference.
    value = (value ^ U64At(at + i)) * 0x100000001b3u;
  }
  checksum.value = value;
}

// `first_word` is the place of the first of `bytes` in the whole baseline, counted in words of 8
// bytes. No bytes give 0, which changes no sum it is added to.
std::uint64_t PositionSum(std::string_view bytes, std::uint64_t first_word) {
  assert(bytes.size() % 8 == 0);
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t sum = 0;
  // The word's place goes in before mixing, because a plain sum would not notice two words
  // swapped. Starting at word 4 this is 5 times the constant, and each step adds one more,
  // wrapping at 2^64.
  std::uint64_t place = (first_word + 1) * 0x9e3779b97f4a7c15u;
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    sum += Mix(U64At(at + i) + place);
    place += 0x9e3779b97f4a7c15u;
  }
  return sum;
}

// The pointer is into `header.baselines`, so it ends with the header or with a change to that
// vector. The directory's rules allow one entry of a kind and place, so the first match is the
// only one.
const BaselineInfo* FindBaseline(const HistoryHeader& header, host::PeriodKind kind,
                                 bool previous) {
  for (const BaselineInfo& info : header.baselines) {
    if (info.kind == kind && info.previous == previous) return &info;
  }
  return nullptr;
}

// A file shorter than the mark is unmarked, not an error. `*marked` is set to false on a failed
// read too, and a baseline file's mark does not count.
platform::Status ReadMark(platform::FileSystem& fs, platform::File& file, bool* marked) {
  std::array<unsigned char, kMark.size()> head{};
  std::size_t got = 0;
  platform::Status status = fs.ReadAt(file, head.data(), head.size(), 0, &got);
  *marked = status.ok() && got == kMark.size() && head == kMark;
  return status;
}

namespace {

// ReadHistoryHeader's rules for version 3's file, whose mark and version
// were read: a header, a directory, nothing after.
platform::Status ReadLayoutHeader(platform::FileSystem& fs, platform::File& file, std::int64_t size,
                                  HistoryHeader* header, Fault* fault) {
  // Room for the largest version 3 file, 40 + 8 * 48 = 424 bytes, so one read brings both header
  // and directory; a smaller file just gives a lower `got`.
  std::array<unsigned char, kLayoutHeaderSize + kMostBaselines * kLayoutEntrySize> bytes{};
  std::size_t got = 0;
  if (platform::Status status = fs.ReadAt(file, bytes.data(), bytes.size(), 0, &got);
      !status.ok()) {
    return status;
  }
  if (got < kLayoutHeaderSize) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  const std::uint32_t count = U32At(&bytes[12]);
  // Before the size test, or a count of 9 would want 472 bytes, more than the buffer can ever
  // hold, and be told as cut short.
  if (count > kMostBaselines) {
    *fault = Fault::kBrokenDirectory;
    return platform::Status{};
  }
  const std::size_t directory_size = count * kLayoutEntrySize;
  if (got < kLayoutHeaderSize + directory_size) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  Checksum checksum;
  // Bytes 32 to 39 are left out, being the checksum itself.
  AddBytes(checksum, AsText(bytes.data(), 32));
  AddBytes(checksum, AsText(bytes.data() + kLayoutHeaderSize, directory_size));
  // Before any further field is judged, so that kBrokenDirectory means bytes that match their
  // checksum and still break the rules.
  if (checksum.value != U64At(&bytes[32])) {
    *fault = Fault::kChangedHeader;
    return platform::Status{};
  }
  const std::uint32_t week_start = U32At(&bytes[16]);
  const bool week_start_known = week_start == kWeekStartNotRecorded ||
                                week_start == kWeekStartMonday || week_start == kWeekStartSunday;
  if (!week_start_known || U32At(&bytes[20]) != 0 ||
      !ReadLayoutDirectory(bytes.data() + kLayoutHeaderSize, count, header)) {
    // ReadLayoutDirectory may have added some entries before it met the bad one.
    header->baselines.clear();
    *fault = Fault::kBrokenDirectory;
    return platform::Status{};
  }
  header->end = kLayoutHeaderSize + directory_size;
  header->week_start = week_start;
  header->version = kLayoutVersion;
  header->identity = U64At(&bytes[24]);
  // `size` must be exact: two baselines make 40 + 96 = 136 bytes. On a mismatch only the baselines
  // are dropped; `end` stays, for the caller to cut a longer file back to.
  if (static_cast<std::uint64_t>(size) != header->end) {
    header->baselines.clear();
    *fault = static_cast<std::uint64_t>(size) < header->end ? Fault::kCutShort : Fault::kLonger;
  }
  return platform::Status{};
}

}  // namespace

Fault CheckBaselineHeader(std::string_view bytes, std::int64_t size, const HistoryHeader& header,
                          const BaselineInfo& info, std::uint64_t* end) {
  *end = kBaselineHeaderSize + info.users * kEntrySize;
  // Too short to compare whole. It is this history's, cut short, if its first 24 bytes show the
  // mark and identity, and so is an empty file; anything else this short is foreign.
  if (bytes.size() < kBaselineHeaderSize) {
    return IsBaselineOf(bytes, header.identity) || bytes.empty() ? Fault::kCutShort
                                                                 : Fault::kForeignBaseline;
  }
  // Encodes the header that should be there and compares all 48 bytes, so the zero padding is
  // checked along with the fields.
  if (EncodeBaselineHeader(info, header.identity) != bytes.substr(0, kBaselineHeaderSize)) {
    return Fault::kForeignBaseline;
  }
  if (static_cast<std::uint64_t>(size) != *end) {
    return static_cast<std::uint64_t>(size) < *end ? Fault::kCutShort : Fault::kLonger;
  }
  return Fault::kNone;
}

bool IsBaselineOf(std::string_view bytes, std::uint64_t identity) {
  // Mark 8, version 4, kind and padding 4, identity 8. Version and kind are not looked at.
  if (bytes.size() < 24) return false;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  return std::equal(kBaselineMark.begin(), kBaselineMark.end(), at) && U64At(at + 16) == identity;
}

platform::Status ReadHistoryHeader(platform::FileSystem& fs, platform::File& file,
                                   HistoryHeader* header, Fault* fault) {
  *header = HistoryHeader{};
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
  // The version ends at byte 12, and which layout to expect is unknown until it is read.
  if (got < 12) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  const std::uint32_t version = U32At(&head[8]);
  // Judged before count and checksum, whose places in a newer layout are not known.
  if (version > kLayoutVersion) {
    *fault = Fault::kNewerVersion;
    return platform::Status{};
  }
  // Reads again from the file's start, as this layout's header is 40 bytes and `head` holds 32.
  if (version == kLayoutVersion) return ReadLayoutHeader(fs, file, size, header, fault);
  if (got < kHeaderSize) {
    *fault = Fault::kCutShort;
    return platform::Status{};
  }
  const std::uint32_t count = U32At(&head[12]);
  // Must come before the directory is read: the array below holds 8 * 40 = 320 bytes, and a count
  // of 9 would have 360 read into it.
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
  // Bytes 24 to 31 hold the checksum and are left out, as in EncodeHeader.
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
  // Version 0 gets this far and is refused here. A version 1 file may only have
  // kWeekStartNotRecorded, so Monday in one is a broken directory.
  if (version < 1 || !week_start_known || U32At(&head[20]) != 0 ||
      !ReadDirectory(directory.data(), count, header, &end)) {
    header->baselines.clear();
    *fault = Fault::kBrokenDirectory;
    return platform::Status{};
  }
  header->end = end;
  header->week_start = week_start;
  header->version = version;
  header->identity = U64At(&head[24]);
  // As in version 3, a wrong size drops the baselines but leaves `end`, week start, version and
  // identity told.
  if (static_cast<std::uint64_t>(size) != end) {
    header->baselines.clear();
    *fault = static_cast<std::uint64_t>(size) < end ? Fault::kCutShort : Fault::kLonger;
  }
  return platform::Status{};
}

BaselineReader StartBaseline(const BaselineInfo& baseline) {
  BaselineReader reader;
  reader.baseline = baseline;
  // A baseline with its own file is checked by PositionSum, whose parts add up from 0; one inside
  // the history's file keeps the Checksum's own starting value for AddBytes.
  if (!baseline.file.empty()) reader.checksum.value = 0;
  return reader;
}

// A fault comes in the same call as the last entries and only once, so the caller must look at
// `*fault` even when `*got` is not 0. An empty `out` also gives 0 entries, without the baseline
// being at its end.
platform::Status ReadBaselineChunk(platform::FileSystem& fs, platform::File& file,
                                   BaselineReader& reader, std::span<BaselineEntry> out,
                                   std::size_t* got, Fault* fault) {
  *got = 0;
  *fault = Fault::kNone;
  const std::uint64_t left = reader.baseline.users - reader.read;
  // The smaller is taken in 64 bits and only then narrowed, so a huge `left` is not cut down
  // first.
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), left));
  if (count > 0) {
    reader.bytes.resize(count * kEntrySize);
    const std::uint64_t at = reader.baseline.offset + reader.read * kEntrySize;
    // On failure the count, checksum and last hash are as they were, and `*got` is 0.
    if (platform::Status status = fs.ReadExactlyAt(file, reader.bytes.data(), reader.bytes.size(),
                                                   static_cast<std::int64_t>(at));
        !status.ok()) {
      return status;
    }
    const std::string_view bytes = AsText(reader.bytes.data(), reader.bytes.size());
    if (reader.baseline.file.empty()) {
      AddBytes(reader.checksum, bytes);
    } else {
      // An entry is 4 words, so after 1000 entries this chunk starts at word 4000.
      reader.checksum.value += PositionSum(bytes, reader.read * (kEntrySize / 8));
    }
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char* entry = reader.bytes.data() + i * kEntrySize;
      BaselineEntry& decoded = out[i];
      decoded.name_hash = U64At(entry);
      // The double's bits as stored, not a number converted.
      decoded.upload_bytes = std::bit_cast<double>(U64At(entry + 8));
      decoded.download_bytes = std::bit_cast<double>(U64At(entry + 16));
      decoded.calls = static_cast<std::int32_t>(U32At(entry + 24));
      decoded.messages = static_cast<std::int32_t>(U32At(entry + 28));
      // Equal hashes are allowed. `last_hash` outlives the call, so the order is also checked from
      // one chunk to the next; it starts at 0, which no hash is below.
      if (decoded.name_hash < reader.last_hash) reader.unsorted = true;
      reader.last_hash = decoded.name_hash;
    }
    reader.read += count;
    *got = count;
  }
  // Outside the block above, so that a baseline of no users has its checksum checked as well, on
  // the first call. `checked` keeps later calls from telling the fault again.
  if (reader.read == reader.baseline.users && !reader.checked) {
    reader.checked = true;
    // The checksum goes first: changed bytes may be out of order too, and the change is what is
    // told.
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
  // Counted up just as ReadDirectory counts it, which refuses any other offset.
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
  // Taken while the 8 bytes at 24 are still a placeholder, which neither part covers. With no
  // baselines the second part starts at the string's end and is empty, which substr allows.
  AddBytes(checksum, std::string_view(bytes).substr(0, 24));
  AddBytes(checksum, std::string_view(bytes).substr(kHeaderSize));
  std::string sum;
  AppendU64(&sum, checksum.value);
  // Eight bytes for eight, so nothing after them moves.
  bytes.replace(24, 8, sum);
  return bytes;
}

std::string EncodeDirectory(const HistoryHeader& header) {
  const std::uint32_t count = static_cast<std::uint32_t>(header.baselines.size());
  std::string bytes(reinterpret_cast<const char*>(kMark.data()), kMark.size());
  AppendU32(&bytes, kLayoutVersion);
  AppendU32(&bytes, count);
  AppendU32(&bytes, header.week_start);
  AppendU32(&bytes, 0);
  // The identity is at 24, where versions 1 and 2 have their checksum; the checksum here is at 32.
  // Mark, version and count keep their places, which lets ReadHistoryHeader tell the layouts
  // apart.
  AppendU64(&bytes, header.identity);
  AppendU64(&bytes, 0);  // the checksum, once the directory is made
  for (const BaselineInfo& info : header.baselines) {
    bytes.push_back(static_cast<char>(info.kind));
    bytes.push_back(static_cast<char>(info.previous ? 1 : 0));
    bytes.append(6, '\0');
    AppendU64(&bytes, static_cast<std::uint64_t>(info.taken_at));
    AppendU64(&bytes, info.users);
    AppendU64(&bytes, info.checksum);
    // A name needs 1 to 15 characters: one of 16 or more fills the field without a NUL, and
    // ReadFileName refuses it.
    std::string name = info.file.substr(0, kFileNameSize);
    name.resize(kFileNameSize, '\0');
    bytes += name;
  }
  Checksum checksum;
  AddBytes(checksum, std::string_view(bytes).substr(0, 32));
  AddBytes(checksum, std::string_view(bytes).substr(kLayoutHeaderSize));
  std::string sum;
  AppendU64(&sum, checksum.value);
  bytes.replace(32, 8, sum);
  return bytes;
}

// `previous` is not written, so the file still matches its directory entry when a current baseline
// becomes the previous one. The fields come to 8 + 4 + 4 + 4 * 8 = 48 bytes, kBaselineHeaderSize.
std::string EncodeBaselineHeader(const BaselineInfo& info, std::uint64_t identity) {
  std::string bytes(reinterpret_cast<const char*>(kBaselineMark.data()), kBaselineMark.size());
  AppendU32(&bytes, kLayoutVersion);
  bytes.push_back(static_cast<char>(info.kind));
  bytes.append(3, '\0');
  AppendU64(&bytes, identity);
  AppendU64(&bytes, static_cast<std::uint64_t>(info.taken_at));
  AppendU64(&bytes, info.users);
  AppendU64(&bytes, info.checksum);
  return bytes;
}

void EncodeEntries(std::span<const BaselineEntry> entries, std::string* out) {
  // Sized once and written in place: a million users' baseline is encoded
  // twice a run that takes one (for its checksum, then to be written).
  const std::size_t first = out->size();
  out->resize(first + entries.size() * kEntrySize);
  // Taken after the resize, which may move the string's bytes. What `out` already held stays in
  // front.
  auto* at = reinterpret_cast<unsigned char*>(out->data()) + first;
  for (const BaselineEntry& entry : entries) {
    // These positions, 0, 8, 16, 24 and 28, are the ones ReadBaselineChunk decodes from.
    StoreU64(at, entry.name_hash);
    StoreU64(at + 8, std::bit_cast<std::uint64_t>(entry.upload_bytes));
    StoreU64(at + 16, std::bit_cast<std::uint64_t>(entry.download_bytes));
    StoreU32(at + 24, static_cast<std::uint32_t>(entry.calls));
    StoreU32(at + 28, static_cast<std::uint32_t>(entry.messages));
    at += kEntrySize;
  }
}

}  // namespace history
