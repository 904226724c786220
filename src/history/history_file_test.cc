/*
 * Checks the history format that keeps header, directory and baseline entries in one file, both as
 * bytes at literal offsets and as values read back. SmallHistory encodes a sample of three
 * baselines, and many cases are that string with bytes changed, cut or added. ReadHistory puts
 * such a string in a temporary file and runs it through the header reader, then the chunked
 * baseline reader, gathering the faults of both. Since a changed header byte also breaks the
 * header's checksum, a case aimed at a later check goes through Resum first, or it would stop at
 * kChangedHeader.
 */
#include "history/history_file.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace history {
namespace {

using host::PeriodKind;

// The file's numbers read from a literal offset, as a sysop's od would.
std::uint64_t Number(const std::string& bytes, std::size_t at, int size) {
  // Starts at the highest byte, so the bytes 88 77 of size 2 give 0x7788. The cast matters where
  // char is signed: 0x88 would otherwise widen to a negative number and set the bits above it. The
  // string must hold at + size bytes.
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::uint64_t U64(const std::string& bytes, std::size_t at) { return Number(bytes, at, 8); }
std::uint64_t U32(const std::string& bytes, std::size_t at) { return Number(bytes, at, 4); }

void PutU64(std::string& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The checksum as the file's documentation writes it.
std::uint64_t WordSum(const std::string& bytes) {
  // Each step takes in the sum before it, so the order of the words counts. The length must be a
  // multiple of 8, since U64 reads a whole word each time; no bytes give the starting value.
  std::uint64_t sum = 0xcbf29ce484222325u;
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    sum = (sum ^ U64(bytes, at)) * 0x100000001b3u;
  }
  return sum;
}

// The header's checksum made right again after a change to its bytes.
void Resum(std::string& bytes, std::size_t directory_size) {
  // The sum leaves out its own place, bytes 24 to 31, and joins what stands on either side: for
  // three baselines 24 + 120 bytes, or 18 words. It comes after the last other change.
  PutU64(bytes, 24, WordSum(bytes.substr(0, 24) + bytes.substr(32, directory_size)));
}

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

std::string Encoded(const std::vector<BaselineEntry>& entries) {
  std::string bytes;
  EncodeEntries(entries, &bytes);
  return bytes;
}

BaselineInfo Baseline(PeriodKind kind, bool previous, std::int64_t taken_at,
                      const std::vector<BaselineEntry>& entries) {
  // The offset is passed as 0 because EncodeHeader works out where the data lies; the layout test
  // expects 152, 216 and 248 from these zeros. The checksum covers this baseline's entries alone.
  Checksum checksum;
  AddBytes(checksum, Encoded(entries));
  return BaselineInfo{kind, previous, taken_at, entries.size(), 0, checksum.value, {}, {}, {}};
}

// A small history: today's and yesterday's baselines, and this month's.
// Its directory is 3 x 40 bytes from 32, its data 6 x 32 bytes from 152.
const std::vector<BaselineEntry> kToday = {
    {0x1122334455667788u, 1536.0, -0.0, 7, -2},
    {0xfedcba9876543210u, std::numeric_limits<double>::quiet_NaN(), 1e300, -1, 2147483647},
};
const std::vector<BaselineEntry> kYesterday = {{0x1122334455667788u, 1024.0, 0.0, 6, 0}};
// Two users share the hash 3, which is allowed: hashes may repeat but not fall. Three entries are
// also more than one chunk of two, so ReadHistory has to come back for the last.
const std::vector<BaselineEntry> kThisMonth = {
    {3, 1.0, 2.0, 3, 4},
    {3, 5.0, 6.0, 7, 8},
    {9, 0.5, 0.25, 0, 0},
};

HistoryHeader SmallHeader() {
  return HistoryHeader{{Baseline(PeriodKind::kDay, false, 1798848000, kToday),
                        Baseline(PeriodKind::kDay, true, -86400, kYesterday),
                        Baseline(PeriodKind::kMonth, false, 1796083200, kThisMonth)}};
}

std::string SmallHistory() {
  return EncodeHeader(SmallHeader()) + Encoded(kToday) + Encoded(kYesterday) + Encoded(kThisMonth);
}

// The two vectors run side by side, one element each per baseline in the directory; a refused
// header leaves both empty.
struct ReadBack {
  Fault header_fault = Fault::kNone;
  HistoryHeader header;
  std::vector<std::vector<BaselineEntry>> baselines;
  std::vector<Fault> baseline_faults;
};

// Reads the whole history, each baseline two entries at a time.
ReadBack ReadHistory(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir / "MOLTNRAY.HST", bytes);
  platform::File file;
  EXPECT_TRUE(platform::OpenForReading(dir / "MOLTNRAY.HST", file).ok());
  ReadBack back;
  EXPECT_TRUE(
      ReadHistoryHeader(platform::SystemFileSystem(), file, &back.header, &back.header_fault).ok());
  for (const BaselineInfo& info : back.header.baselines) {
    BaselineReader reader = StartBaseline(info);
    std::vector<BaselineEntry> entries;
    Fault fault = Fault::kNone;
    std::size_t got = 0;
    // The body runs at least once, since even a baseline of no users needs one read for its
    // checksum to be checked. A read that gets 0 entries, or a fault, ends it.
    do {
      BaselineEntry chunk[2];
      EXPECT_TRUE(
          ReadBaselineChunk(platform::SystemFileSystem(), file, reader, chunk, &got, &fault).ok());
      entries.insert(entries.end(), chunk, chunk + got);
      if (fault != Fault::kNone) break;
    } while (got > 0);
    back.baselines.push_back(entries);
    back.baseline_faults.push_back(fault);
  }
  return back;
}

TEST(Checksum, TakesLittleEndianWordsOneByOne) {
  // The lengths are given because a literal with zero bytes would otherwise end at the first one.
  // The second and third cases hold the same byte at either end of a word, so reading in the wrong
  // byte order would swap their sums.
  const struct {
    std::string bytes;
    std::uint64_t sum;
  } cases[] = {
      {"", 0xcbf29ce484222325u},
      // (0xcbf29ce484222325 ^ 1) * 0x100000001b3
      {std::string("\x01\0\0\0\0\0\0\0", 8), 0xaf63bc4c8601b62cu},
      // (0xcbf29ce484222325 ^ 1 << 56) * 0x100000001b3
      {std::string("\0\0\0\0\0\0\0\x01", 8), 0xfc63bd4c8601b7dfu},
      // then (0xaf63bc4c8601b62c ^ 2) * 0x100000001b3
      {std::string("\x01\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0", 16), 0x082f2407b4e8902au},
  };
  for (const auto& c : cases) {
    Checksum whole;
    AddBytes(whole, c.bytes);
    EXPECT_EQ(whole.value, c.sum) << c.bytes.size();
    Checksum pieces;
    // Feeding one word at a time must end at the same value as one call, so a sum may be taken
    // chunk by chunk.
    for (std::size_t at = 0; at < c.bytes.size(); at += 8) AddBytes(pieces, c.bytes.substr(at, 8));
    EXPECT_EQ(pieces.value, c.sum);
  }
}

TEST(HistoryFile, WritesTheLayoutByteForByte) {
  const std::string bytes = SmallHistory();
  ASSERT_EQ(bytes.size(), 344u);  // 32 + 3 x 40 + 6 x 32
  EXPECT_EQ(bytes.substr(0, 8), "\x89MRH\r\n\x1a\n");
  EXPECT_EQ(U32(bytes, 8), 1u);
  EXPECT_EQ(U32(bytes, 12), 3u);
  EXPECT_EQ(U64(bytes, 16), 0u);
  EXPECT_EQ(U64(bytes, 24), WordSum(bytes.substr(0, 24) + bytes.substr(32, 120)));

  const struct {
    std::size_t at;
    unsigned kind;
    unsigned which;
    std::uint64_t taken_at;
    std::uint64_t users;
    std::uint64_t offset;
    std::size_t data_size;
  } directory[] = {
      {32, 1, 0, 1798848000, 2, 152, 64},
      {72, 1, 1, 0xfffffffffffeae80u, 1, 216, 32},  // -86400
      {112, 3, 0, 1796083200, 3, 248, 96},
  };
  for (const auto& d : directory) {
    SCOPED_TRACE(d.at);
    EXPECT_EQ(static_cast<unsigned char>(bytes[d.at]), d.kind);
    EXPECT_EQ(static_cast<unsigned char>(bytes[d.at + 1]), d.which);
    // Kind and place are the entry's two lowest bytes; shifting them out leaves bytes 2 to 7,
    // which must be zero.
    EXPECT_EQ(U64(bytes, d.at) >> 16, 0u) << "reserved";
    EXPECT_EQ(U64(bytes, d.at + 8), d.taken_at);
    EXPECT_EQ(U64(bytes, d.at + 16), d.users);
    EXPECT_EQ(U64(bytes, d.at + 24), d.offset);
    // Each baseline's sum starts afresh over its own data, for today the 64 bytes from 152, so one
    // baseline can be checked without reading the others.
    EXPECT_EQ(U64(bytes, d.at + 32), WordSum(bytes.substr(d.offset, d.data_size)));
  }

  // Today's first and second users.
  EXPECT_EQ(U64(bytes, 152), 0x1122334455667788u);
  EXPECT_EQ(bytes.substr(152, 8), "\x88\x77\x66\x55\x44\x33\x22\x11");
  EXPECT_EQ(U64(bytes, 160), Bits(1536.0));
  EXPECT_EQ(U64(bytes, 168), 0x8000000000000000u);  // -0.0
  EXPECT_EQ(U32(bytes, 176), 7u);
  EXPECT_EQ(U32(bytes, 180), 0xfffffffeu);
  EXPECT_EQ(U64(bytes, 184), 0xfedcba9876543210u);
  EXPECT_EQ(U64(bytes, 192), Bits(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(U64(bytes, 200), Bits(1e300));
  EXPECT_EQ(U32(bytes, 208), 0xffffffffu);
  EXPECT_EQ(U32(bytes, 212), 0x7fffffffu);
  // The month's last user ends the file.
  EXPECT_EQ(U64(bytes, 312), 9u);
  EXPECT_EQ(U64(bytes, 320), Bits(0.5));
  EXPECT_EQ(U64(bytes, 328), Bits(0.25));
}

bool SameEntries(const std::vector<BaselineEntry>& a, const std::vector<BaselineEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name_hash != b[i].name_hash || Bits(a[i].upload_bytes) != Bits(b[i].upload_bytes) ||
        Bits(a[i].download_bytes) != Bits(b[i].download_bytes) || a[i].calls != b[i].calls ||
        a[i].messages != b[i].messages) {
      return false;
    }
  }
  return true;
}

TEST(HistoryFile, ReadsBackWhatWasWritten) {
  ReadBack back = ReadHistory(SmallHistory());
  ASSERT_EQ(back.header_fault, Fault::kNone);
  ASSERT_EQ(back.header.baselines.size(), 3u);
  const HistoryHeader written = SmallHeader();
  // 32 + 3 x 40 = 152, then 152 + 2 x 32 = 216 and 216 + 32 = 248. The header from SmallHeader
  // carries 0 in each, so the offsets are not compared with it.
  const std::uint64_t offsets[] = {152, 216, 248};
  for (std::size_t i = 0; i < 3; ++i) {
    const BaselineInfo& read = back.header.baselines[i];
    EXPECT_EQ(read.kind, written.baselines[i].kind);
    EXPECT_EQ(read.previous, written.baselines[i].previous);
    EXPECT_EQ(read.taken_at, written.baselines[i].taken_at);
    EXPECT_EQ(read.users, written.baselines[i].users);
    EXPECT_EQ(read.checksum, written.baselines[i].checksum);
    EXPECT_EQ(read.offset, offsets[i]);
    EXPECT_EQ(back.baseline_faults[i], Fault::kNone);
  }
  EXPECT_TRUE(SameEntries(back.baselines[0], kToday));
  EXPECT_TRUE(SameEntries(back.baselines[1], kYesterday));
  EXPECT_TRUE(SameEntries(back.baselines[2], kThisMonth));

  // A history with no baselines is its header alone; an empty baseline is
  // checked at its first read.
  EXPECT_EQ(EncodeHeader(HistoryHeader{}).size(), 32u);
  back = ReadHistory(EncodeHeader(HistoryHeader{}));
  EXPECT_EQ(back.header_fault, Fault::kNone);
  EXPECT_TRUE(back.header.baselines.empty());
  // One directory entry and no data, 72 bytes. The first read gets nothing, and the sum of no
  // bytes, the starting value, is already right.
  back = ReadHistory(EncodeHeader(HistoryHeader{{Baseline(PeriodKind::kYear, false, 0, {})}}));
  EXPECT_EQ(back.header_fault, Fault::kNone);
  ASSERT_EQ(back.baseline_faults.size(), 1u);
  EXPECT_EQ(back.baseline_faults[0], Fault::kNone);
  EXPECT_TRUE(back.baselines[0].empty());
}

// The week start of the week baselines, at byte 16: version 2 where it is
// recorded, version 1 (the layout before there was the record) where not.
TEST(HistoryFile, RecordsTheWeekStartInVersionTwo) {
  for (std::uint32_t day : {0u, 1u, 7u}) {
    SCOPED_TRACE(day);
    HistoryHeader header = SmallHeader();
    header.week_start = day;
    const std::string bytes =
        EncodeHeader(header) + Encoded(kToday) + Encoded(kYesterday) + Encoded(kThisMonth);
    // With no week start to record the version stays 1, so such a history has the same bytes as
    // before the record.
    EXPECT_EQ(U32(bytes, 8), day == 0 ? 1u : 2u);
    EXPECT_EQ(U32(bytes, 16), day);
    EXPECT_EQ(U32(bytes, 20), 0u);
    EXPECT_EQ(U64(bytes, 24), WordSum(bytes.substr(0, 24) + bytes.substr(32, 120)));
    // Nothing else moves.
    EXPECT_EQ(bytes.substr(32), SmallHistory().substr(32));
    ReadBack back = ReadHistory(bytes);
    EXPECT_EQ(back.header_fault, Fault::kNone);
    EXPECT_EQ(back.header.week_start, day);
    EXPECT_EQ(back.header.baselines.size(), 3u);
  }
  // The version and the record set by hand, the checksum made right.
  const struct {
    // One write at byte 8 sets two numbers, the version in the low half and the count in the high
    // half: 0x0000000300000002 is version 2 with three baselines.
    std::uint64_t version_and_count;
    // Likewise the week start in the low half and, at byte 20, four bytes that must be zero. The
    // last case has a good week start, 1, and is refused for the 1 at byte 20.
    std::uint64_t reserved;
    Fault fault;
    std::uint32_t week_start;
  } cases[] = {
      {0x0000000300000002u, 0, Fault::kNone, 0},
      {0x0000000300000002u, 7, Fault::kNone, 7},
      {0x0000000300000001u, 1, Fault::kBrokenDirectory, 0},  // a record in version 1
      {0x0000000300000002u, 2, Fault::kBrokenDirectory, 0},  // Tuesday
      {0x0000000300000002u, 8, Fault::kBrokenDirectory, 0},
      {0x0000000300000002u, std::uint64_t{1} << 32 | 1, Fault::kBrokenDirectory, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reserved);
    std::string bytes = SmallHistory();
    PutU64(bytes, 8, c.version_and_count);
    PutU64(bytes, 16, c.reserved);
    // Without this the reader would tell kChangedHeader and not come to the week start; 120 is the
    // directory's 3 x 40 bytes.
    Resum(bytes, 120);
    ReadBack back = ReadHistory(bytes);
    EXPECT_EQ(back.header_fault, c.fault);
    EXPECT_EQ(back.header.week_start, c.week_start);
  }
}

// Where a history with bytes after it ends, told with the fault.
TEST(HistoryFile, TellsWhereAHistoryWithBytesAfterItEnds) {
  for (const std::string& added : {std::string("\n"), std::string("\r\n"), std::string(40, 'x')}) {
    ReadBack back = ReadHistory(SmallHistory() + added);
    EXPECT_EQ(back.header_fault, Fault::kLonger);
    // The end follows from the directory, not from the file's length, and is told even though a
    // fault leaves the baselines empty.
    EXPECT_EQ(back.header.end, 344u);
  }
}

std::string Flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
  return bytes;
}

std::string WithU64(std::string bytes, std::size_t at, std::uint64_t value, bool resum) {
  PutU64(bytes, at, value);
  // The count is read after the write, since a write at byte 8 replaces it too. For a count of 3
  // the directory is 120 bytes.
  if (resum) Resum(bytes, U32(bytes, 12) * 40);
  return bytes;
}

// Histories no run writes, of no users, with their checksums right.
std::string Directory(std::vector<std::pair<unsigned, unsigned>> kinds_and_places) {
  HistoryHeader header;
  for (auto [kind, which] : kinds_and_places) {
    // previous is a bool, so a place such as 2 is lost here and has to be put in by hand below.
    header.baselines.push_back(Baseline(static_cast<PeriodKind>(kind), which != 0, 0, {}));
  }
  std::string bytes = EncodeHeader(header);
  for (std::size_t i = 0; i < kinds_and_places.size(); ++i) {
    // The place is an entry's second byte: 33 for the first entry, 73 for the next.
    bytes[32 + 40 * i + 1] = static_cast<char>(kinds_and_places[i].second);
  }
  Resum(bytes, 40 * kinds_and_places.size());
  return bytes;
}

TEST(HistoryFile, TellsWhatIsWrongWithAFileThatIsNoHistoryOrNotWhole) {
  const std::string good = SmallHistory();
  std::string nine = EncodeHeader(HistoryHeader{});
  // The checksum stays that of a count of 0, yet the case expects kBrokenDirectory: too high a
  // count is refused before the sum is compared. The 9 x 40 bytes added keep the file from being
  // simply too short.
  nine[12] = 9;
  nine += std::string(9 * 40, '\0');
  // Version 4 keeps its old checksum and is still told as newer, so the version is judged first.
  // The broken directories made by WithU64 pass resum as true, since a wrong sum would be told
  // instead. 2^60 users of 32 bytes would take 2^65 bytes, which wraps to 0 in 64 bits, so
  // kCutShort depends on a size check that does not wrap.
  const struct {
    const char* what;
    std::string bytes;
    Fault fault;
  } cases[] = {
      {"empty", "", Fault::kNotAHistory},
      {"text", "name,uploads\nSYSOP,1024\n", Fault::kNotAHistory},
      {"another program's", "\x89PNG\r\n\x1a\n" + good.substr(8), Fault::kNotAHistory},
      {"sent as text", good.substr(0, 4) + "\n" + good.substr(6), Fault::kNotAHistory},
      {"version 4", WithU64(good, 8, 0x0000000300000004u, false), Fault::kNewerVersion},
      {"cut in the mark", good.substr(0, 5), Fault::kCutShort},
      // Cut inside its version: whatever the bytes left say, not a newer one.
      {"cut in a version", std::string("\x89MRH\r\n\x1a\n\x02", 9), Fault::kCutShort},
      {"cut a byte into its version", good.substr(0, 9), Fault::kCutShort},
      {"cut a byte before its count", WithU64(good, 8, 0x0000000300000002u, false).substr(0, 11),
       Fault::kCutShort},
      {"cut in the header", good.substr(0, 20), Fault::kCutShort},
      {"cut in the directory", good.substr(0, 100), Fault::kCutShort},
      {"cut in the data", good.substr(0, 300), Fault::kCutShort},
      {"cut by a byte", good.substr(0, 343), Fault::kCutShort},
      {"a byte longer", good + '\0', Fault::kLonger},
      {"header's reserved byte flipped", Flipped(good, 17), Fault::kChangedHeader},
      {"header's checksum flipped", Flipped(good, 30), Fault::kChangedHeader},
      {"count flipped", Flipped(good, 12), Fault::kChangedHeader},
      {"directory's time flipped", Flipped(good, 41), Fault::kChangedHeader},
      {"directory's checksum flipped", Flipped(good, 150), Fault::kChangedHeader},
      {"version 0", WithU64(good, 8, 0x0000000300000000u, true), Fault::kBrokenDirectory},
      {"reserved not 0", WithU64(good, 16, 1, true), Fault::kBrokenDirectory},
      {"nine baselines", nine, Fault::kBrokenDirectory},
      {"an offset not after the one before", WithU64(good, 96, 248, true), Fault::kBrokenDirectory},
      {"data not right after the directory", WithU64(good, 56, 160, true), Fault::kBrokenDirectory},
      {"more users than any file holds", WithU64(good, 128, std::uint64_t{1} << 60, true),
       Fault::kCutShort},
      {"no kind", Directory({{0, 0}}), Fault::kBrokenDirectory},
      {"kind 5", Directory({{5, 0}}), Fault::kBrokenDirectory},
      {"place 2", Directory({{1, 2}}), Fault::kBrokenDirectory},
      {"two currents of a kind", Directory({{2, 0}, {2, 0}}), Fault::kBrokenDirectory},
      {"two previous of a kind", Directory({{2, 0}, {2, 1}, {2, 1}}), Fault::kBrokenDirectory},
      {"a previous without a current", Directory({{2, 1}}), Fault::kBrokenDirectory},
      {"a previous after another kind's current", Directory({{1, 0}, {2, 1}}),
       Fault::kBrokenDirectory},
      {"a previous before its current", Directory({{2, 1}, {2, 0}}), Fault::kBrokenDirectory},
      {"kinds out of order", Directory({{3, 0}, {1, 0}}), Fault::kBrokenDirectory},
      {"every kind and place",
       Directory({{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}}), Fault::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadBack back = ReadHistory(c.bytes);
    EXPECT_EQ(back.header_fault, c.fault);
    // No half-read directory may come back with a fault, or ReadHistory would go on to read data
    // by it.
    if (c.fault != Fault::kNone) {
      EXPECT_TRUE(back.header.baselines.empty());
      EXPECT_NE(FaultWords(c.fault), "");
    }
  }
}

// A changed entry is found when its baseline has been read through; the
// other baselines read as written.
TEST(HistoryFile, TellsAChangedOrUnsortedBaselineOnceItIsReadThrough) {
  const std::string good = SmallHistory();
  // Byte 153 is in the first hash, which becomes 0x1122334455667688 and still sorts before the
  // second, so only the checksum can tell. Byte 240 is 24 into yesterday's entry at 216, its
  // calls.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Fault> faults;
  } cases[] = {
      {"today's hash", Flipped(good, 153), {Fault::kChangedBaseline, Fault::kNone, Fault::kNone}},
      {"yesterday's calls",
       Flipped(good, 240),
       {Fault::kNone, Fault::kChangedBaseline, Fault::kNone}},
      {"the month's last byte",
       Flipped(good, 343),
       {Fault::kNone, Fault::kNone, Fault::kChangedBaseline}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReadBack back = ReadHistory(c.bytes);
    // The header's checksum covers the header and directory but no entries, so changed data still
    // leaves a good header.
    ASSERT_EQ(back.header_fault, Fault::kNone);
    EXPECT_EQ(back.baseline_faults, c.faults);
  }

  // The equal fives are allowed; the 3 after them is the fault. Read two at a time, the fives fill
  // the first chunk and the 3 begins the second, so the last hash must be remembered between
  // chunks. The checksum is right, so only the order can be told.
  const std::vector<BaselineEntry> unsorted = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {3, 0, 0, 0, 0}};
  ReadBack back =
      ReadHistory(EncodeHeader(HistoryHeader{{Baseline(PeriodKind::kWeek, false, 0, unsorted)}}) +
                  Encoded(unsorted));
  ASSERT_EQ(back.header_fault, Fault::kNone);
  EXPECT_EQ(back.baseline_faults, std::vector<Fault>{Fault::kUnsortedBaseline});
}

}  // namespace
}  // namespace history
