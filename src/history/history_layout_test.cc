// The history of version 3: its file a directory of its baselines, each
// baseline a file of its own beside it (docs/history-file.md), checked
// against literal offsets; where its files are found, named and removed.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "history/history_file.h"
#include "history/history_store.h"
#include "support/memory_disk.h"

namespace history {
namespace {

using host::PeriodKind;

std::uint64_t Number(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::uint64_t U64(const std::string& bytes, std::size_t at) { return Number(bytes, at, 8); }
std::uint64_t U32(const std::string& bytes, std::size_t at) { return Number(bytes, at, 4); }

void PutU64(std::string& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The directory's checksum as the documentation writes it: FNV-1a of
// 64-bit words, of bytes 0 to 31 and the directory from 40.
std::uint64_t DirectorySum(const std::string& bytes) {
  std::uint64_t sum = 0xcbf29ce484222325u;
  for (std::size_t at = 0; at < bytes.size(); at += 8) {
    // The word at 32 is the checksum itself and is passed over, so the sum is the same whatever
    // stands there. The string must be the directory and nothing more, in whole words, because the
    // loop runs to its end.
    if (at == 32) continue;
    sum = (sum ^ U64(bytes, at)) * 0x100000001b3u;
  }
  return sum;
}

void Resum(std::string& bytes) { PutU64(bytes, 32, DirectorySum(bytes)); }

std::string Entries(const std::vector<BaselineEntry>& entries) {
  std::string bytes;
  EncodeEntries(entries, &bytes);
  return bytes;
}

// Written in the directory at byte 24 and in a baseline's file at byte 16. A baseline file with
// another number is told as foreign, and is not removed as a leftover.
const std::uint64_t kIdentity = 0x0123456789abcdefu;

const std::vector<BaselineEntry> kWeek = {
    {0x1122334455667788u, 1536.0, -0.0, 7, -2},
    {0xfedcba9876543210u, 10.0, 1e300, -1, 2147483647},
};
const std::vector<BaselineEntry> kLastWeek = {{0x1122334455667788u, 1024.0, 0.0, 6, 0}};

BaselineInfo Info(PeriodKind kind, bool previous, std::int64_t taken_at,
                  const std::vector<BaselineEntry>& entries, const std::string& file) {
  // path and id stay unset: the directory holds only the file's name, so a test sets path before
  // CheckBaselineFiles, which fills in id. The offset is the size of the file's header, 48, as the
  // entries come right after it. The checksum counts places from the first entry, so it does not
  // cover that header.
  BaselineInfo info;
  info.kind = kind;
  info.previous = previous;
  info.taken_at = taken_at;
  info.users = entries.size();
  info.offset = kBaselineHeaderSize;
  info.checksum = PositionSum(Entries(entries), 0);
  info.file = file;
  return info;
}

HistoryHeader SmallHeader() {
  HistoryHeader header;
  header.baselines = {Info(PeriodKind::kWeek, false, 1797222600, kWeek, "MOLTNRAY.W01"),
                      Info(PeriodKind::kWeek, true, -86400, kLastWeek, "MOLTNRAY.W00")};
  header.week_start = kWeekStartSunday;
  header.identity = kIdentity;
  return header;
}

TEST(HistoryLayout, WritesTheDirectoryAndEachBaselineFileByteForByte) {
  const std::string bytes = EncodeDirectory(SmallHeader());
  ASSERT_EQ(bytes.size(), 136u);  // 40 + 2 x 48
  EXPECT_EQ(bytes.substr(0, 8), "\x89MRH\r\n\x1a\n");
  EXPECT_EQ(U32(bytes, 8), 3u);
  EXPECT_EQ(U32(bytes, 12), 2u);
  EXPECT_EQ(U32(bytes, 16), 7u);
  EXPECT_EQ(U32(bytes, 20), 0u);
  EXPECT_EQ(U64(bytes, 24), kIdentity);
  EXPECT_EQ(U64(bytes, 32), DirectorySum(bytes));
  const struct {
    std::size_t at;
    unsigned kind;
    unsigned which;
    std::uint64_t taken_at;
    std::uint64_t users;
    std::string entries;
    const char* file;
  } directory[] = {
      {40, 2, 0, 1797222600, 2, Entries(kWeek), "MOLTNRAY.W01"},
      {88, 2, 1, 0xfffffffffffeae80u, 1, Entries(kLastWeek), "MOLTNRAY.W00"},  // -86400
  };
  for (const auto& d : directory) {
    SCOPED_TRACE(d.at);
    EXPECT_EQ(static_cast<unsigned char>(bytes[d.at]), d.kind);
    EXPECT_EQ(static_cast<unsigned char>(bytes[d.at + 1]), d.which);
    EXPECT_EQ(U64(bytes, d.at) >> 16, 0u) << "reserved";
    EXPECT_EQ(U64(bytes, d.at + 8), d.taken_at);
    EXPECT_EQ(U64(bytes, d.at + 16), d.users);
    EXPECT_EQ(U64(bytes, d.at + 24), PositionSum(d.entries, 0));
    // The name's field is 16 bytes, filled up with zeros; these names have 12 characters, so four
    // zeros follow.
    EXPECT_EQ(bytes.substr(d.at + 32, 16), std::string(d.file) + std::string(4, '\0'));
  }

  // The week's file: its header, then its users as version 2 kept them.
  const BaselineInfo week = SmallHeader().baselines[0];
  // The file's header repeats the kind, time, user count and checksum of its directory entry and
  // adds the history's identity, so the two can be matched without reading the users.
  const std::string file = EncodeBaselineHeader(week, kIdentity) + Entries(kWeek);
  ASSERT_EQ(file.size(), 48u + 2 * 32u);
  EXPECT_EQ(file.substr(0, 8), "\x89MRB\r\n\x1a\n");
  EXPECT_EQ(U32(file, 8), 3u);
  EXPECT_EQ(static_cast<unsigned char>(file[12]), 2u);
  EXPECT_EQ(Number(file, 13, 3), 0u);
  EXPECT_EQ(U64(file, 16), kIdentity);
  EXPECT_EQ(U64(file, 24), 1797222600u);
  EXPECT_EQ(U64(file, 32), 2u);
  EXPECT_EQ(U64(file, 40), week.checksum);
  EXPECT_EQ(U64(file, 48), 0x1122334455667788u);
  EXPECT_EQ(U64(file, 56), std::bit_cast<std::uint64_t>(1536.0));
  EXPECT_EQ(U64(file, 64), 0x8000000000000000u);  // -0.0
  EXPECT_EQ(U32(file, 72), 7u);
  EXPECT_EQ(U32(file, 76), 0xfffffffeu);
  EXPECT_EQ(U64(file, 80), 0xfedcba9876543210u);
  EXPECT_EQ(U32(file, 108), 0x7fffffffu);
}

// The position sum: SplitMix64's finisher of each word plus (place + 1)
// x 0x9e3779b97f4a7c15, summed. Of zero words these are SplitMix64's own
// first outputs from 0.
TEST(HistoryLayout, ThePositionSumFindsAnyChangedWordAndAnySwap) {
  EXPECT_EQ(PositionSum("", 0), 0u);
  EXPECT_EQ(PositionSum(std::string(8, '\0'), 0), 0xe220a8397b1dcdafu);
  EXPECT_EQ(PositionSum(std::string(8, '\0'), 1), 0x6e789e6aa1b965f4u);
  // The two words' sums added and cut to 64 bits: 0xe220a8397b1dcdaf + 0x6e789e6aa1b965f4 carries
  // out of the top and leaves 0x509946a41cd733a3.
  EXPECT_EQ(PositionSum(std::string(16, '\0'), 0), 0x509946a41cd733a3u);
  EXPECT_EQ(PositionSum(std::string("\x01\0\0\0\0\0\0\0", 8), 0), 0x910a2dec89025cc1u);

  // A small baseline: entries alike but for one number, so that a swap
  // moves only that number's word.
  std::vector<BaselineEntry> entries;
  // Hash, downloads and calls are alike throughout; only uploads and messages differ. A sum that
  // took no account of places would miss the swaps below, since the words stay the same and only
  // move.
  for (int i = 0; i < 6; ++i) entries.push_back({7, 100.0 + i, 50.0, 3, i % 2});
  entries.push_back({7, 100.0, 50.0, 3, 0});  // the same as the first
  const std::string bytes = Entries(entries);
  const std::uint64_t sum = PositionSum(bytes, 0);
  // In pieces, each summed on its own from its first word's place.
  for (std::size_t cut = 0; cut <= bytes.size(); cut += 8) {
    // cut / 8 is the place of the second piece's first word. As the parts are simply added, pieces
    // may be summed in any order; at either end of the loop one piece is empty and adds 0.
    EXPECT_EQ(PositionSum(bytes.substr(0, cut), 0) + PositionSum(bytes.substr(cut), cut / 8), sum);
  }
  // Any one bit of any word changed.
  for (std::size_t bit = 0; bit < 8 * bytes.size(); ++bit) {
    std::string changed = bytes;
    changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (1 << (bit % 8)));
    EXPECT_NE(PositionSum(changed, 0), sum) << "bit " << bit;
  }
  // Any word made any other's (its value moved); any two entries swapped,
  // but where they are alike.
  for (std::size_t a = 0; a < bytes.size() / 8; ++a) {
    for (std::size_t b = a + 1; b < bytes.size() / 8; ++b) {
      std::string swapped = bytes;
      for (std::size_t i = 0; i < 8; ++i) std::swap(swapped[8 * a + i], swapped[8 * b + i]);
      // Equal words, such as the hash 7 of two entries, leave the string as it was and the sum
      // with it.
      if (swapped == bytes) continue;
      EXPECT_NE(PositionSum(swapped, 0), sum) << "words " << a << " and " << b;
    }
  }
  for (std::size_t a = 0; a < entries.size(); ++a) {
    for (std::size_t b = a + 1; b < entries.size(); ++b) {
      std::vector<BaselineEntry> swapped = entries;
      std::swap(swapped[a], swapped[b]);
      // The first and last entries are alike, so swapping them changes nothing that a sum could
      // find.
      if (Entries(swapped) == bytes) continue;
      EXPECT_NE(PositionSum(Entries(swapped), 0), sum) << "entries " << a << " and " << b;
    }
  }
}

struct ReadBack {
  Fault fault = Fault::kNone;
  HistoryHeader header;
};

ReadBack ReadDirectory(const std::string& bytes) {
  // Only the directory is on this disk, not the files it names, so a good result shows that
  // ReadHistoryHeader goes by the directory's bytes; the files are left to CheckBaselineFiles.
  MemoryDisk disk;
  disk.AddDirectory("/bbs");
  disk.AddFile("/bbs/MOLTNRAY.HST", bytes);
  platform::File file;
  EXPECT_TRUE(disk.OpenForReading("/bbs/MOLTNRAY.HST", file).ok());
  ReadBack back;
  EXPECT_TRUE(ReadHistoryHeader(disk, file, &back.header, &back.fault).ok());
  return back;
}

std::string WithName(std::string bytes, std::size_t entry, const std::string& name) {
  // The name lies 32 bytes into a 48-byte entry: at 72 for entry 0, at 120 for entry 1. Filling it
  // to 16 bytes keeps what follows in place, and the checksum is made right so that the name is
  // what gets judged.
  std::string padded = name;
  padded.resize(16, '\0');
  bytes.replace(40 + 48 * entry + 32, 16, padded);
  Resum(bytes);
  return bytes;
}

TEST(HistoryLayout, ReadsTheDirectoryAndTellsWhatIsWrongWithIt) {
  const std::string good = EncodeDirectory(SmallHeader());
  ReadBack back = ReadDirectory(good);
  ASSERT_EQ(back.fault, Fault::kNone);
  EXPECT_EQ(back.header.version, 3u);
  EXPECT_EQ(back.header.identity, kIdentity);
  EXPECT_EQ(back.header.week_start, kWeekStartSunday);
  EXPECT_EQ(back.header.end, 136u);
  ASSERT_EQ(back.header.baselines.size(), 2u);
  EXPECT_EQ(back.header.baselines[0].file, "MOLTNRAY.W01");
  EXPECT_EQ(back.header.baselines[1].file, "MOLTNRAY.W00");
  EXPECT_EQ(back.header.baselines[1].taken_at, -86400);
  EXPECT_EQ(back.header.baselines[0].checksum, SmallHeader().baselines[0].checksum);
  // Not read from the directory, whose entries have no field for an offset; it is the size of a
  // baseline file's header.
  EXPECT_EQ(back.header.baselines[0].offset, 48u);

  std::string flipped = good;
  // Left without Resum, so that the checksum tells the change. The next two are summed again to
  // get past that check.
  flipped[60] = static_cast<char>(flipped[60] ^ 1);
  std::string reserved = good;
  reserved[44] = 1;
  Resum(reserved);
  std::string nine = good;
  // The bytes still hold only two entries, yet the case expects kBrokenDirectory and not
  // kCutShort: the count is judged before the size it would ask for.
  nine[12] = 9;
  Resum(nine);
  // "moltnray.w00" clashes with the second entry's MOLTNRAY.W00, as case does not tell names
  // apart. A name of 15 bytes leaves one zero to end it; 16 leave none and are refused. Version 4
  // keeps its old checksum, so the version is judged first.
  const struct {
    const char* what;
    std::string bytes;
    Fault fault;
  } cases[] = {
      {"cut in its header", good.substr(0, 39), Fault::kCutShort},
      {"cut in its directory", good.substr(0, 135), Fault::kCutShort},
      {"a byte longer", good + "\n", Fault::kLonger},
      {"a time changed", flipped, Fault::kChangedHeader},
      {"version 4",
       [&] {
         std::string b = good;
         b[8] = 4;
         return b;
       }(),
       Fault::kNewerVersion},
      {"reserved not 0", reserved, Fault::kBrokenDirectory},
      {"nine baselines", nine, Fault::kBrokenDirectory},
      {"no file name", WithName(good, 0, ""), Fault::kBrokenDirectory},
      {"a file in another directory", WithName(good, 0, "../W01"), Fault::kBrokenDirectory},
      {"a name with a space", WithName(good, 0, "MOLTNRAY W01"), Fault::kBrokenDirectory},
      {"two of one name", WithName(good, 0, "moltnray.w00"), Fault::kBrokenDirectory},
      {"a name of 16 bytes", WithName(good, 0, "ABCDEFGHIJKLMNOP"), Fault::kBrokenDirectory},
      {"a name of 15 bytes", WithName(good, 0, "ABCDEFGHIJK.MNO"), Fault::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    back = ReadDirectory(c.bytes);
    EXPECT_EQ(back.fault, c.fault);
    if (c.fault != Fault::kNone) {
      EXPECT_TRUE(back.header.baselines.empty());
    }
  }
}

// Each baseline file the directory names is found and checked before any
// run uses it; a fault leaves every file as it is.
TEST(HistoryLayout, ABaselineFileMustBeThisHistorysOwnAndWhole) {
  const HistoryHeader header = SmallHeader();
  const std::string week = EncodeBaselineHeader(header.baselines[0], kIdentity) + Entries(kWeek);
  const std::string last =
      EncodeBaselineHeader(header.baselines[1], kIdentity) + Entries(kLastWeek);
  std::string other = week;
  other[16] = static_cast<char>(other[16] ^ 1);  // another history's identity
  std::string later = week;
  later[24] = static_cast<char>(later[24] ^ 1);  // another time
  // end is the size the directory asks for, 48 + 2 x 32 = 112, told even where the file is shorter
  // or is no baseline; 0 means that it is not compared. The files with another identity or time
  // have whole users, so it is their headers that give them away.
  const struct {
    const char* what;
    std::string bytes;  // of the week's file; "-" none, "/" a directory
    Fault fault;
    std::uint64_t end;
  } cases[] = {
      {"whole", week, Fault::kNone, 112},
      {"missing", "-", Fault::kMissingBaseline, 0},
      {"a directory", "/", Fault::kForeignBaseline, 0},
      {"a text file", "name,uploads\n", Fault::kForeignBaseline, 112},
      {"empty", "", Fault::kCutShort, 112},
      {"another history's", other, Fault::kForeignBaseline, 112},
      {"taken at another time", later, Fault::kForeignBaseline, 112},
      {"cut in its header", week.substr(0, 30), Fault::kCutShort, 112},
      {"cut in its users", week.substr(0, 100), Fault::kCutShort, 112},
      {"a line end added", week + "\r\n", Fault::kLonger, 112},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    disk.AddDirectory("/bbs");
    if (c.bytes == "/") {
      disk.AddDirectory("/bbs/MOLTNRAY.W01");
    } else if (c.bytes != "-") {
      disk.AddFile("/bbs/MOLTNRAY.W01", c.bytes);
    }
    // The other baseline is whole each time, so a fault must be told of index 0.
    disk.AddFile("/bbs/MOLTNRAY.W00", last);
    // A copy, because paths and ids are written into it. The paths must be set before the check,
    // which finds the files by them.
    HistoryHeader read = header;
    for (BaselineInfo& info : read.baselines)
      info.path = BesideHistory("/bbs/MOLTNRAY.HST", info.file);
    Fault fault = Fault::kNone;
    // 9 is no index here, so the 0 expected after a fault must have been written by the check.
    std::size_t at = 9;
    std::uint64_t end = 0;
    ASSERT_TRUE(CheckBaselineFiles(disk, read, &fault, &at, &end).ok());
    EXPECT_EQ(fault, c.fault);
    if (c.fault == Fault::kNone) {
      EXPECT_TRUE(read.baselines[0].id.known);
      EXPECT_TRUE(read.baselines[1].id.known);
      continue;
    }
    EXPECT_EQ(at, 0u);
    if (c.end != 0) {
      EXPECT_EQ(end, c.end);
    }
  }

  // Whole, its users are read from it; a changed user is found once they
  // are read through, and a file put in its place since it was checked is
  // not read.
  for (int change = 0; change < 3; ++change) {
    // 0 leaves the file alone, 1 puts a changed one in its place, and 2 puts the same bytes back
    // as a new file.
    SCOPED_TRACE(change);
    MemoryDisk disk;
    disk.AddDirectory("/bbs");
    disk.AddFile("/bbs/MOLTNRAY.W01", week);
    HistoryHeader read = header;
    read.baselines.resize(1);
    read.baselines[0].path = "/bbs/MOLTNRAY.W01";
    Fault fault = Fault::kNone;
    std::size_t at = 0;
    std::uint64_t end = 0;
    ASSERT_TRUE(CheckBaselineFiles(disk, read, &fault, &at, &end).ok());
    ASSERT_EQ(fault, Fault::kNone);
    if (change == 1) {
      std::string changed = week;
      // Byte 90 is in the second user's uploads, 88 to 95, so the hashes stay in order and only
      // the checksum can tell it.
      changed[90] = static_cast<char>(changed[90] ^ 1);
      platform::FileId id;
      disk.PathIdentity("/bbs/MOLTNRAY.W01", &id);
      disk.RemoveIfSame("/bbs/MOLTNRAY.W01", id);
      disk.AddFile("/bbs/MOLTNRAY.W01", changed);
      // The new file's id is taken over as though it had been checked. With the old id the reader
      // would stop at kForeignBaseline, as for change 2, and the changed user would not be what is
      // found.
      read.baselines[0].id = {};
      disk.PathIdentity("/bbs/MOLTNRAY.W01", &read.baselines[0].id);
    }
    if (change == 2) {
      platform::FileId id;
      disk.PathIdentity("/bbs/MOLTNRAY.W01", &id);
      disk.RemoveIfSame("/bbs/MOLTNRAY.W01", id);
      // The bytes are those that were checked, but read still holds the old file's id. It is the
      // file that must be the same, not only its contents.
      disk.AddFile("/bbs/MOLTNRAY.W01", week);
    }
    BaselineReader reader = StartBaseline(read.baselines[0]);
    // Not opened: a baseline with a path is read from its own file, so the history's file is not
    // needed.
    platform::File unused;
    std::vector<BaselineEntry> got_entries;
    std::size_t got = 0;
    do {
      BaselineEntry chunk[1];
      ASSERT_TRUE(ReadBaselineRange(disk, unused, reader, chunk, &got, &fault).ok());
      got_entries.insert(got_entries.end(), chunk, chunk + got);
    } while (got > 0 && fault == Fault::kNone);
    const Fault expected[] = {Fault::kNone, Fault::kChangedBaseline, Fault::kForeignBaseline};
    EXPECT_EQ(fault, expected[change]);
    if (change == 0) {
      ASSERT_EQ(got_entries.size(), 2u);
      EXPECT_EQ(got_entries[1].name_hash, 0xfedcba9876543210u);
      EXPECT_EQ(got_entries[1].messages, 2147483647);
    }
  }
}

TEST(HistoryLayout, NamesANewBaselineFileFor83AndWindows) {
  HistoryHeader header;
  // The week's 00 is named here but is not on the disk, so W01 in the second case shows that the
  // directory's names count as taken.
  header.baselines = {Info(PeriodKind::kWeek, false, 0, {}, "MOLTNRAY.W00")};
  // The number is the lowest for the kind's letter that is free on the disk, in the directory and
  // in this run's own list. The stem is cut to eight characters with a space made an underscore,
  // so "every kind.hst" gives "every_ki.d00". The letter is lower case where the history's name
  // has no capitals.
  const struct {
    const char* what;
    std::string history;
    PeriodKind kind;
    std::vector<std::string> there;  // beside it
    std::vector<std::string> taken;  // by this run already
    const char* name;
  } cases[] = {
      {"the first of a kind", "/bbs/MOLTNRAY.HST", PeriodKind::kDay, {}, {}, "MOLTNRAY.D00"},
      {"past the directory's", "/bbs/MOLTNRAY.HST", PeriodKind::kWeek, {}, {}, "MOLTNRAY.W01"},
      {"past a file there in any case",
       "/bbs/MOLTNRAY.HST",
       PeriodKind::kMonth,
       {"moltnray.m00", "MOLTNRAY.M01"},
       {},
       "MOLTNRAY.M02"},
      {"past this run's",
       "/bbs/MOLTNRAY.HST",
       PeriodKind::kYear,
       {},
       {"MOLTNRAY.Y00"},
       "MOLTNRAY.Y01"},
      {"a long name cut to 8",
       "/bbs/history-of-node1.dat",
       PeriodKind::kYear,
       {},
       {},
       "history-.y00"},
      {"lower case", "/bbs/moltnray.hst", PeriodKind::kDay, {}, {}, "moltnray.d00"},
      {"mixed case", "/bbs/MoltnRay.hst", PeriodKind::kDay, {}, {}, "MoltnRay.D00"},
      {"a space", "/bbs/every kind.hst", PeriodKind::kDay, {}, {}, "every_ki.d00"},
      {"no stem", "/bbs/.hst", PeriodKind::kDay, {}, {}, "MRH.D00"},
      {"a name alone", "H", PeriodKind::kDay, {}, {}, "H.D00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryDisk disk;
    disk.AddDirectory("/bbs");
    for (const std::string& name : c.there) disk.AddFile("/bbs/" + name, "x");
    EXPECT_EQ(NewBaselineName(disk, c.history, c.kind, header, c.taken), c.name);
  }
  // All 100 taken: none.
  MemoryDisk disk;
  disk.AddDirectory("/bbs");
  for (int n = 0; n < 100; ++n) {
    disk.AddFile("/bbs/H.D" + std::string(1, static_cast<char>('0' + n / 10)) +
                     static_cast<char>('0' + n % 10),
                 "x");
  }
  // No third digit is tried. An empty name says that none is free, so a caller must look for it
  // before it makes a file.
  EXPECT_EQ(NewBaselineName(disk, "/bbs/H", PeriodKind::kDay, HistoryHeader{}, {}), "");
}

// A run stopped between its baseline's file and the directory that names
// it leaves the file; the next run removes it, and nothing else.
TEST(HistoryLayout, RemovesOnlyThisHistorysBaselineFilesNoDirectoryNames) {
  const HistoryHeader header = SmallHeader();
  // A baseline file's header does not hold the file's own name, so the same bytes can stand under
  // each name below.
  BaselineInfo left = header.baselines[0];
  left.file = "MOLTNRAY.W02";
  const std::string mine = EncodeBaselineHeader(left, kIdentity) + Entries(kWeek);
  // Differs from mine in the identity alone, so where it is kept, the name did not decide.
  const std::string others = EncodeBaselineHeader(left, kIdentity + 1) + Entries(kWeek);
  MemoryDisk disk;
  disk.AddDirectory("/bbs");
  // A file goes only if its name has the right form, the directory does not name it in any case of
  // letters, and its header carries this identity. MOLTNRAY.Y99 holds a week's header and still
  // goes, so the letter need not match the kind inside.
  const struct {
    const char* name;
    std::string bytes;
    bool removed;
  } files[] = {
      {"MOLTNRAY.W01", mine, false},  // named by the directory
      {"moltnray.w00", mine, false},  // named, in another case
      {"MOLTNRAY.W02", mine, true},
      {"MOLTNRAY.Y99", mine, true},
      {".MOLTNRAY.HST.moltnray-Ab12Cd", mine, true},  // its temporary
      {"MOLTNRAY.W03", others, false},                // another history's
      {".MOLTNRAY.HST.moltnray-Ef34Gh", others, false},
      {"MOLTNRAY.W04", "MOLTNRAY.W04 is a note\n", false},
      {"MOLTNRAY.X05", mine, false},  // no kind's letter
      {"MOLTNRAY.W5", mine, false},   // one digit
      {"OTHER.W06", mine, false},     // another stem
      {"MOLTNRAY.HST", mine, false},
  };
  for (const auto& file : files) disk.AddFile("/bbs/" + std::string(file.name), file.bytes);
  disk.AddFile("/bbs/target", mine);
  // The link has a leftover's name and leads to bytes that would be removed under it, yet it must
  // stay.
  disk.AddLink("/bbs/MOLTNRAY.W07", "/bbs/target");
  RemoveLeftoverBaselines(disk, "/bbs/MOLTNRAY.HST", header);
  for (const auto& file : files) {
    EXPECT_EQ(disk.BytesOf("/bbs/" + std::string(file.name)).has_value(), !file.removed)
        << file.name;
  }
  EXPECT_TRUE(disk.Find("/bbs/MOLTNRAY.W07") != nullptr);
}

}  // namespace
}  // namespace history
