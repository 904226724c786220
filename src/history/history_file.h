#ifndef MOLTNRAY_HISTORY_HISTORY_FILE_H_
#define MOLTNRAY_HISTORY_HISTORY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/rank_mode.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"

// The history file's bytes (its layout is docs/history-file.md): the
// baselines a run keeps, each every user's four numbers as a run found
// them. It is read and written in pieces, a baseline a chunk at a time, so
// that a large board's history is never in memory whole.
namespace history {

inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDirectoryEntrySize = 40;
inline constexpr std::size_t kEntrySize = 32;
// Version 2 records the week start of its week baselines; version 1 has
// none. Both keep every baseline in the one file; runs read them and write
// version 3.
inline constexpr std::uint32_t kVersion = 2;
// Version 3: the history's file is a directory of its baselines, each in a
// file of its own beside it, written once.
inline constexpr std::uint32_t kLayoutVersion = 3;
inline constexpr std::size_t kLayoutHeaderSize = 40;
inline constexpr std::size_t kLayoutEntrySize = 48;
inline constexpr std::size_t kFileNameSize = 16;  // a baseline file's name, NUL-padded
inline constexpr std::size_t kBaselineHeaderSize = 48;

// The first day of the weeks a history's week baselines were taken with,
// as ISO 8601 numbers the days: none recorded, Monday, Sunday.
inline constexpr std::uint32_t kWeekStartNotRecorded = 0;
inline constexpr std::uint32_t kWeekStartMonday = 1;
inline constexpr std::uint32_t kWeekStartSunday = 7;
// A current and a previous baseline of each period kind.
inline constexpr std::size_t kMostBaselines = 8;

// One user of a baseline: the hash of the name as exclusions compare names
// (the caller's), and the record's four numbers as they were.
struct BaselineEntry {
  std::uint64_t name_hash = 0;
  double upload_bytes = 0.0;
  double download_bytes = 0.0;
  std::int32_t calls = 0;
  std::int32_t messages = 0;
};

// A baseline as the directory tells it.
struct BaselineInfo {
  host::PeriodKind kind = host::PeriodKind::kDay;
  bool previous = false;      // the one before the current one of its kind
  std::int64_t taken_at = 0;  // seconds since 1970-01-01 00:00 UTC
  std::uint64_t users = 0;
  std::uint64_t offset = 0;    // of its first entry from the file's start
  std::uint64_t checksum = 0;  // of its entries' bytes
  // Version 3: the name of its own file, beside the history's; empty in
  // versions 1 and 2, where its entries are in the history's file.
  std::string file;
  // Version 3, once the file was found and checked (CheckBaselineFiles):
  // its path and identity, which every later open of it must meet.
  std::string path;
  platform::FileId id;
};

// The directory, in the order of the data: by period kind (day, week,
// month, year), each kind's current baseline before its previous one.
struct HistoryHeader {
  std::vector<BaselineInfo> baselines;
  // Where its last baseline ends, as its directory tells it: the size to
  // cut a history with bytes after its last baseline (kLonger) back to.
  std::uint64_t end = 0;
  std::uint32_t week_start = kWeekStartNotRecorded;  // of its week baselines
  std::uint32_t version = kLayoutVersion;
  // What tells this history's baseline files from any other's: version 3's
  // own number; in versions 1 and 2 the header's checksum, which the
  // version 3 history made from it takes as its own.
  std::uint64_t identity = 0;
};

// The baseline of `kind` in the directory, the current one or the previous
// one; none when the history has none.
const BaselineInfo* FindBaseline(const HistoryHeader& header, host::PeriodKind kind, bool previous);

// What makes a file that is there no history this program can use. Such a
// file is never overwritten.
enum class Fault : std::uint8_t {
  kNone,
  kNotAHistory,       // no mark: empty, text, another program's data
  kNewerVersion,      // a version this program does not know
  kCutShort,          // shorter than its header, directory or data say
  kLonger,            // bytes after its last baseline
  kChangedHeader,     // the header's checksum does not match
  kBrokenDirectory,   // a directory no run writes (see ReadHistoryHeader)
  kChangedBaseline,   // a baseline's checksum does not match
  kUnsortedBaseline,  // a baseline whose entries are not in name-hash order
  // Version 3, of a baseline file the directory names:
  kMissingBaseline,  // no file of its name
  kForeignBaseline,  // a file that is not this history's baseline of that name
};

// The fault in words, for the line that names the file: "FILE: <words>".
std::string_view FaultWords(Fault fault);

// The history's checksum, of 64-bit little-endian words: starting from
// 0xcbf29ce484222325, each word w makes it (it ^ w) * 0x100000001b3.
struct Checksum {
  std::uint64_t value = 0xcbf29ce484222325u;
};

// Adds `bytes`, whole words: a multiple of 8 bytes, as every part of the
// history is.
void AddBytes(Checksum& checksum, std::string_view bytes);

// The checksum of a version 3 baseline's entries, the position sum: the
// sum, modulo 2^64, of Mix(w + (i + 1) x 0x9e3779b97f4a7c15) over its
// 64-bit little-endian words w, i the word's place from 0, where Mix is
// SplitMix64's finisher. A range's part does not depend on any other's, so
// threads can each sum a range and the parts be added.
std::uint64_t PositionSum(std::string_view bytes, std::uint64_t first_word);

// Reads and checks the header and the directory: the mark (kNotAHistory),
// the version (kNewerVersion), the header's checksum (kChangedHeader), the
// directory's rules (kBrokenDirectory: a kind other than day, week, month
// or year; out of order, or two of a kind and place; a previous one without
// its current one; more than eight; data not right after the directory and
// one baseline after another; reserved bytes not 0; a week start other
// than none, Monday or Sunday, or one in version 1) and the file's size
// against them (kCutShort, kLonger). A fault leaves `header` empty and the
// status ok; a failure to read is the status. The entries are checked as
// they are read (ReadBaselineChunk). With kLonger, `header->end` is told.
platform::Status ReadHistoryHeader(platform::FileSystem& fs, platform::File& file,
                                   HistoryHeader* header, Fault* fault);

// Whether the file begins with the whole mark of a history (its first 8
// bytes), whatever follows: a history's leftover temporary is told by it.
platform::Status ReadMark(platform::FileSystem& fs, platform::File& file, bool* marked);

// A version 3 baseline file's header (kBaselineHeaderSize bytes, read from
// its start) against what the directory `header` tells of `info`, and the
// file's size: kForeignBaseline unless its mark, version, identity, kind,
// time, users and checksum all agree, kCutShort or kLonger where its size
// does not; `*end` the size it should have.
Fault CheckBaselineHeader(std::string_view bytes, std::int64_t size, const HistoryHeader& header,
                          const BaselineInfo& info, std::uint64_t* end);

// Whether `bytes` begins with a baseline file's mark and `identity`, as a
// file a run of the history left behind does.
bool IsBaselineOf(std::string_view bytes, std::uint64_t identity);

// Where one baseline's reading stands.
struct BaselineReader {
  BaselineInfo baseline;
  std::uint64_t read = 0;  // entries given so far
  Checksum checksum;
  std::uint64_t last_hash = 0;
  bool unsorted = false;
  bool checked = false;              // the checksum, once the last entry is in
  std::vector<unsigned char> bytes;  // the chunk as read
  platform::File own;                // version 3: its own file, once opened
};

BaselineReader StartBaseline(const BaselineInfo& baseline);

// The next entries of the baseline, as many as fit in `out` and are left;
// `*got` is 0 once all have been given. After the last one the checksum
// and the order are checked: a fault then (kChangedBaseline,
// kUnsortedBaseline) means the entries given are not to be trusted.
platform::Status ReadBaselineChunk(platform::FileSystem& fs, platform::File& file,
                                   BaselineReader& reader, std::span<BaselineEntry> out,
                                   std::size_t* got, Fault* fault);

// The header and the directory of versions 1 and 2, which runs no longer
// write: the history of an earlier moltnray, as tests and a sysop's own
// tools make one. The caller gives each baseline's kind, place, time, users
// and checksum, in the directory's order, and the week start; the offsets
// are made here from the users counts (the given ones are not used), and
// so are the version and the header's checksum.
std::string EncodeHeader(const HistoryHeader& header);

// A version 3 history's file: its header and directory, from each
// baseline's kind, place, time, users, checksum and file name, the week
// start and the identity.
std::string EncodeDirectory(const HistoryHeader& header);

// A version 3 baseline file's header for `info` (kind, time, users,
// checksum) of the history of `identity`; its entries follow it.
std::string EncodeBaselineHeader(const BaselineInfo& info, std::uint64_t identity);

// The entries' bytes, appended to `out`: to be written, or given to
// AddBytes first to learn a new baseline's checksum. The caller sorts them
// by name hash, ascending, records of one hash in record order.
void EncodeEntries(std::span<const BaselineEntry> entries, std::string* out);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_HISTORY_FILE_H_
